/*
 * Picks a temp folder that belongs to this user alone. The per-user folder under TMPDIR or /tmp is
 * tried first, then one in the cache folder; each is made and checked by
 * PelkoPrivateFolderProblem, whose text goes into the message when it refuses.
 */
#include "paths/temp_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "paths/private_folder.h"
#include "paths/xdg.h"

namespace {

// Each problem is told once, not at every call.
void TellOnce(const std::string& text) {
  static std::mutex lock;
  // The string is never destroyed, so a call made while the process exits still finds it.
  static std::string& told = *new std::string();
  std::lock_guard<std::mutex> guard(lock);
  if (told == text) return;
  told = text;
  std::fprintf(stderr, "pelko: %s\n", text.c_str());
}

}  // namespace

std::string PelkoPrivateTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored, since its meaning would change with the working directory.
  std::string shared = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  while (shared.size() > 1 && shared.back() == '/') shared.pop_back();
  const std::string preferred = shared + "/pelko-temp-" + std::to_string(geteuid());
  const std::string problem = PelkoPrivateFolderProblem(preferred, 077, true);
  if (problem.empty()) return preferred;

  const std::string fallback = PelkoXdgCacheHome() + "/pelko/temp";
  const std::string fallbackProblem = PelkoPrivateFolderProblem(fallback, 077, true);
  if (fallbackProblem.empty()) {
    TellOnce("the temp folder " + preferred + " is not used: " + problem + ". Temporary files go to " + fallback +
             ".");
    return fallback;
  }
  TellOnce("no private temp folder: " + preferred + ": " + problem + "; " + fallback + ": " + fallbackProblem + ".");
  return std::string();
}
