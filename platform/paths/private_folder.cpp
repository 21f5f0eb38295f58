#include "paths/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void MakeFolders(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') mkdir(path.substr(0, pos).c_str(), 0700);
  }
}

}  // namespace

std::string PelkoPrivateFolderProblem(const std::string& path, mode_t forbidden, bool make) {
  if (make) MakeFolders(path);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return std::string("it cannot be used (") + std::strerror(errno) + ")";
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != geteuid()) return "it belongs to another user";
  if ((st.st_mode & forbidden) != 0) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("other users have access to it (mode ") + mode + ")";
  }
  return std::string();
}
