/*
 * Takes Windows paths, turns them into native ones with PelkoToNativePath and hands them to the
 * matching POSIX call. Null arguments are refused with EINVAL before any conversion. A failing
 * system call leaves its own errno, with EISDIR from unlink and EEXIST from renameat2 changed to
 * EACCES. _wstat64 and _wstat share one template, which touches the caller's record after its
 * checks have passed.
 */
#include "crt/wfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "paths/pathmap.h"

namespace {

bool IsProgramExtension(const std::string& path) {
  size_t dot = path.rfind('.');
  // A slash after the last dot means that the dot belongs to a folder: "/a.d/tool" has no
  // extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (auto& c : ext) c = (char)tolower((unsigned char)c);
  return ext == "exe" || ext == "com" || ext == "bat" || ext == "cmd";
}

template <class Record>
int FillStat(const WCHAR* path, Record* buffer, bool narrowSize) {
  if (path == nullptr || buffer == nullptr) {
    errno = EINVAL;
    return -1;
  }
  std::string native = PelkoToNativePath(path);
  struct stat64 st;
  if (stat64(native.c_str(), &st) != 0) return -1;
  // The 32-bit st_size of _stat ends at 2147483647; a file one byte larger fails here, as its size
  // would not fit the field.
  if (narrowSize && st.st_size > INT32_MAX) {
    errno = EOVERFLOW;
    return -1;
  }
  // Windows knows a read-only flag, not owners: one set of bits for everybody.
  unsigned short mode = S_ISDIR(st.st_mode) ? _S_IFDIR : (S_ISCHR(st.st_mode) ? _S_IFCHR : _S_IFREG);
  unsigned short user = _S_IREAD;
  if (st.st_mode & S_IWUSR) user |= _S_IWRITE;
  if (S_ISDIR(st.st_mode) || IsProgramExtension(native)) user |= _S_IEXEC;
  // Repeats the owner's bits for group and others: read and write, 0x0180, add 0x0030 and 0x0006,
  // so a plain writable file reports 0x81B6.
  mode |= user | (user >> 3) | (user >> 6);
  *buffer = Record{};
  buffer->st_dev = buffer->st_rdev = 2;  // drive C:, where the layer maps the root
  buffer->st_mode = mode;
  buffer->st_nlink = 1;
  buffer->st_size = st.st_size;
  buffer->st_atim.tv_sec = st.st_atim.tv_sec;
  buffer->st_mtim.tv_sec = st.st_mtim.tv_sec;
  buffer->st_ctim.tv_sec = st.st_ctim.tv_sec;
  return 0;
}

}  // namespace

int _wremove(const WCHAR* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (unlink(PelkoToNativePath(path).c_str()) == 0) return 0;
  if (errno == EISDIR) errno = EACCES;
  return -1;
}

int _wrename(const WCHAR* oldName, const WCHAR* newName) {
  if (oldName == nullptr || newName == nullptr) {
    errno = EINVAL;
    return -1;
  }
  // Windows never replaces an existing file here.
  if (renameat2(AT_FDCWD, PelkoToNativePath(oldName).c_str(), AT_FDCWD, PelkoToNativePath(newName).c_str(),
                RENAME_NOREPLACE) == 0) {
    return 0;
  }
  // RENAME_NOREPLACE makes the test for an existing target and the move one step, so no file can
  // appear between them.
  if (errno == EEXIST) errno = EACCES;
  return -1;
}

int _wstat64(const WCHAR* path, struct _stat64* buffer) { return FillStat(path, buffer, false); }

int _wstat(const WCHAR* path, struct _stat* buffer) { return FillStat(path, buffer, true); }

int _wmkdir(const WCHAR* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return mkdir(PelkoToNativePath(path).c_str(), 0777);
}

int _wrmdir(const WCHAR* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return rmdir(PelkoToNativePath(path).c_str());
}

int _waccess(const WCHAR* path, int mode) {
  if (path == nullptr || (mode & ~6) != 0) {
    errno = EINVAL;
    return -1;
  }
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  return access(PelkoToNativePath(path).c_str(), how);
}
