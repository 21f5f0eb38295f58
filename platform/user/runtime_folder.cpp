// The user's runtime folder for the layer's cross-process state.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "user/window_directory.h"

namespace {

// Creates the folder 0700 and trusts it only when it is ours and private.
bool MakePrivateFolder(const std::string& path) {
  mkdir(path.c_str(), 0700);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::string PelkoRuntimeFolder() {
  // Never destroyed: detached watcher threads still ask for it while the
  // process exits.
  static const std::string& folder = *new std::string([] {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
      std::string path = std::string(runtime) + "/pelko";
      if (MakePrivateFolder(path)) return path;
    }
    std::string path = "/tmp/pelko-" + std::to_string(getuid());
    return MakePrivateFolder(path) ? path : std::string();
  }());
  return folder;
}
