/*
 * Finds the user's home, config, data, cache and documents folders from the environment, with
 * fixed names below the home folder as the last resort. The documents folder has one more source,
 * the user-dirs.dirs file in the config folder. Nothing is cached or created.
 */
#include "paths/xdg.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace {

std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  // A relative value counts as unset, so callers need to test just for an empty string.
  if (value == nullptr || value[0] != '/') return std::string();
  return value;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a quoted path,
// absolute or starting with "$HOME/".
std::string DocumentsFromUserDirs(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  // The first usable line wins, and a malformed one is passed over. A file that cannot be opened
  // yields no lines and so an empty result.
  while (std::getline(in, line)) {
    std::string_view text(line);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.starts_with(kKey)) continue;
    text.remove_prefix(kKey.size());
    if (text.size() < 2 || text.front() != '"') continue;
    size_t close = text.find('"', 1);
    if (close == std::string_view::npos) continue;
    std::string_view path = text.substr(1, close - 1);
    // Cutting 5 characters keeps the slash: "$HOME/Docs" becomes the home folder plus "/Docs".
    if (path.starts_with("$HOME/")) return PelkoHomeFolder() + std::string(path.substr(5));
    if (path == "$HOME") return PelkoHomeFolder();
    if (path.starts_with("/")) return std::string(path);
  }
  return std::string();
}

}  // namespace

std::string PelkoHomeFolder() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  // The password entry lies in storage that a later lookup may overwrite; returning a std::string
  // copies the path out.
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "/";
}

std::string PelkoXdgConfigHome() {
  std::string dir = AbsoluteEnv("XDG_CONFIG_HOME");
  return dir.empty() ? PelkoHomeFolder() + "/.config" : dir;
}

std::string PelkoXdgDataHome() {
  std::string dir = AbsoluteEnv("XDG_DATA_HOME");
  return dir.empty() ? PelkoHomeFolder() + "/.local/share" : dir;
}

std::string PelkoXdgDocumentsFolder() {
  std::string dir = AbsoluteEnv("XDG_DOCUMENTS_DIR");
  if (!dir.empty()) return dir;
  dir = DocumentsFromUserDirs(PelkoXdgConfigHome() + "/user-dirs.dirs");
  if (!dir.empty()) return dir;
  return PelkoHomeFolder() + "/Documents";
}

std::string PelkoXdgCacheHome() {
  std::string dir = AbsoluteEnv("XDG_CACHE_HOME");
  return dir.empty() ? PelkoHomeFolder() + "/.cache" : dir;
}
