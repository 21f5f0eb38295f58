// The user's runtime folder for the layer's cross-process state. Whoever can
// enter it can take the single-instance names and reach the message socket,
// so a folder is used only when it is this user's own and closed to others;
// a folder someone else took first is passed over with a report, and so is
// one too deep for the message sockets made in it.
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "user/window_directory.h"

namespace {

// Why a folder cannot be trusted; nullptr when it is a private folder of this user.
const char* PrivateFolderFault(const std::string& path) {
  mkdir(path.c_str(), 0700);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "it cannot be made";
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != getuid()) return "it belongs to another user";
  if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0) return "others may enter it";
  return nullptr;
}

// A folder under which a private folder stays ours: nobody else may rename
// or replace what we make in it.
bool SafeParent(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != getuid() && st.st_uid != 0) return false;
  return (st.st_mode & 0022) == 0 || (st.st_mode & S_ISVTX) != 0;
}

// Whether "<folder>/<pid>.sock" fits a socket address for every process id.
bool HoldsSocketPaths(const std::string& path) {
  const size_t longest = path.size() + 1 + std::to_string(INT_MAX).size() + std::strlen(".sock");
  return longest < sizeof(sockaddr_un::sun_path);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : "";
}

// $XDG_CACHE_HOME (or ~/.cache): the user's own files, where no other user
// can come first.
std::string CacheFolder() {
  const std::string cache = Environment("XDG_CACHE_HOME");
  if (!cache.empty()) return cache;
  const std::string home = Environment("HOME");
  return home.empty() ? "" : home + "/.cache";
}

std::string ChooseFolder() {
  std::vector<std::string> candidates;
  const std::string runtime = Environment("XDG_RUNTIME_DIR");
  if (!runtime.empty()) candidates.push_back(runtime + "/pelko");
  const std::string temp = Environment("TMPDIR");
  candidates.push_back((temp.empty() ? "/tmp" : temp) + "/pelko-" + std::to_string(getuid()));
  const std::string cache = CacheFolder();
  const std::string fallback = cache.empty() ? "" : cache + "/pelko/runtime";
  if (!fallback.empty()) candidates.push_back(fallback);

  std::string passedOver;
  for (const std::string& path : candidates) {
    const std::string parent = path.substr(0, path.rfind('/'));
    const bool fits = HoldsSocketPaths(path);
    if (fits && path == fallback) {
      mkdir(cache.c_str(), 0700);
      mkdir(parent.c_str(), 0700);
    }
    const char* fault = !fits                ? "the message sockets' paths in it would be too long"
                        : SafeParent(parent) ? PrivateFolderFault(path)
                                             : "others may write the folder it is in";
    if (fault == nullptr) {
      if (!passedOver.empty())
        std::fprintf(stderr, "pelko: %s; using %s as the runtime folder instead\n", passedOver.c_str(), path.c_str());
      return path;
    }
    passedOver += (passedOver.empty() ? "" : "; ") + path + " cannot be used (" + fault + ")";
  }
  std::fprintf(stderr,
               "pelko: %s; other processes' windows, messages and single-instance names cannot be reached\n",
               passedOver.c_str());
  return "";
}

}  // namespace

std::string PelkoRuntimeFolder() {
  // Never destroyed: the message listener still asks for it while the
  // process exits.
  static const std::string& folder = *new std::string(ChooseFolder());
  return folder;
}
