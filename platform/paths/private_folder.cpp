#include "paths/private_folder.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void MakeFolders(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') mkdir(path.substr(0, pos).c_str(), 0700);
  }
}

// A group of this user alone (the user-private groups of many systems,
// whose umask 002 makes folders group-writable): its write bit lets no one in.
bool IsOwnPrivateGroup(gid_t gid) {
  if (gid != getegid()) return false;
  std::vector<char> groupText(16384), userText(16384);
  group g{};
  passwd user{};
  group* foundGroup = nullptr;
  passwd* foundUser = nullptr;
  if (getgrgid_r(gid, &g, groupText.data(), groupText.size(), &foundGroup) != 0 || foundGroup == nullptr) return false;
  if (getpwuid_r(geteuid(), &user, userText.data(), userText.size(), &foundUser) != 0 || foundUser == nullptr) {
    return false;
  }
  return std::strcmp(g.gr_name, user.pw_name) == 0 && (g.gr_mem == nullptr || g.gr_mem[0] == nullptr);
}

// Those of the bits in mask that let someone other than this user in. The
// group is looked up only when its bits matter.
mode_t OthersBits(const struct stat& st, mode_t mask) {
  mode_t bits = st.st_mode & mask & 0077;
  if ((bits & 0070) != 0 && IsOwnPrivateGroup(st.st_gid)) bits &= 0007;
  return bits;
}

}  // namespace

std::string PelkoPrivateFolderProblem(const std::string& path, mode_t forbidden, bool make) {
  if (make) MakeFolders(path);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return std::string("it cannot be used (") + std::strerror(errno) + ")";
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != geteuid()) return "it belongs to another user";
  if (OthersBits(st, forbidden) != 0) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("other users have access to it (mode ") + mode + ")";
  }
  // Whoever may write the folder it is in could swap it for another.
  const size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
  struct stat up {};
  if (!parent.empty() && stat(parent.c_str(), &up) == 0 && (up.st_mode & S_ISVTX) == 0 && OthersBits(up, 0022) != 0) {
    return "other users may write the folder it is in";
  }
  return std::string();
}
