// Deleting, moving and copying files; folders; attributes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/codepage.h"
#include "base/errors.h"
#include "kernel/file_errors.h"
#include "kernel/file_object.h"
#include "kernel/handles.h"
#include "kernel/files.h"
#include "kernel/timeconv.h"
#include "paths/pathmap.h"

namespace {

// Fills st only on success. It uses lstat, so a dangling link counts as existing, and DeleteFileW
// sees the link itself instead of what it points to.
bool Exists(const std::string& path, struct stat* st = nullptr) {
  struct stat local;
  return lstat(path.c_str(), st ? st : &local) == 0;
}

// Callers pass the result of stat, so folder and read-only come from a link's target, while the
// reparse and hidden bits come from the path itself.
DWORD AttributesOf(const std::string& path, const struct stat& st) {
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  // A symbolic link is what Windows calls a reparse point; walkers use it to stay out of linked folders.
  struct stat own;
  if (lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  const size_t slash = path.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Hidden means a last element that starts with a dot but is neither "." nor "..". For "/a/.b"
  // nameStart is 3 and the size 5 exceeds 4, so it is hidden; "/a/." has size 4 and is not.
  if (path.size() > nameStart + 1 && path[nameStart] == '.' && path != "." && path.substr(nameStart) != "..") {
    attributes |= FILE_ATTRIBUTE_HIDDEN;
  }
  return attributes;
}

// Copies contents, permissions and the last-write time; the target is replaced.
BOOL CopyContents(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return PelkoFailPath(errno, from);
  struct stat st;
  fstat(in, &st);
  // Linux lets a folder be opened read-only, so it has to be turned away here, before the target
  // is created or truncated.
  if (S_ISDIR(st.st_mode)) {
    close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    // Saved first, because close may overwrite errno.
    const int err = errno;
    close(in);
    return PelkoFailPath(err, to);
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    // A write may take less than it was given. If 65536 bytes were read and 40000 written, the
    // next round writes 25536 from buffer + 40000. A failed read skips the loop.
    ssize_t written = 0;
    while (n > 0 && written < n) {
      const ssize_t w = write(out, buffer + written, static_cast<size_t>(n - written));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) break;
      written += w;
    }
    // Read and write failures both end here. The error is kept before the cleanup calls can change
    // it, and the partial target is removed.
    if (n < 0 || written < n) {
      const int err = errno;
      close(in);
      close(out);
      unlink(to.c_str());
      SetLastError(PelkoErrorFromErrno(err));
      return FALSE;
    }
  }
  // Set after the last write, since each write would move the modification time to now.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(out, times);
  close(in);
  close(out);
  return TRUE;
}

// The length of -1 makes the count include the terminator. If the conversion yields 0, the result
// still holds one null, so c_str() gives an empty name.
std::u16string WideFromAnsi(LPCSTR text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::u16string wide(n > 0 ? n : 1, u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  return wide;
}

}  // namespace

extern "C" BOOL WINAPI DeleteFileW(LPCWSTR fileName) {
  const std::string path = PelkoToNativePath(fileName);
  struct stat st;
  if (!Exists(path, &st)) return PelkoFailPath(ENOENT, path);
  // The type is that of the path itself, so a link to a folder passes this test and only the link
  // is removed.
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Refused while this process holds the same file open without FILE_SHARE_DELETE. Device and
  // inode identify it, so another hard link to the file is caught too.
  if (!PelkoOpenFilesAllow(st.st_dev, st.st_ino, DELETE)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) return PelkoFailPath(errno, path);
  return TRUE;
}

// Tries rename first, which swaps the name in one step, and falls back to copying only when the
// two paths lie on different file systems.
extern "C" BOOL WINAPI MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
  const std::string from = PelkoToNativePath(existingFileName);
  const std::string to = PelkoToNativePath(newFileName);
  struct stat st;
  if (!Exists(from, &st)) return PelkoFailPath(ENOENT, from);
  if (Exists(to) && !(flags & MOVEFILE_REPLACE_EXISTING)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
  // EXDEV is rename's answer for two file systems. Folders stop here even with
  // MOVEFILE_COPY_ALLOWED, because CopyContents handles a single file.
  if (errno != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(st.st_mode)) return PelkoFailPath(errno, to);
  // Another file system: copy, then remove the original.
  if (!CopyContents(from, to)) return FALSE;
  unlink(from.c_str());
  return TRUE;
}

extern "C" BOOL WINAPI MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName) {
  // Without MOVEFILE_REPLACE_EXISTING, an existing target makes the move fail with
  // ERROR_ALREADY_EXISTS.
  return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

extern "C" BOOL WINAPI CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
  const std::string from = PelkoToNativePath(existingFileName);
  const std::string to = PelkoToNativePath(newFileName);
  struct stat source, target;
  // stat follows links, so the identity test below compares the real files, even when one path is
  // a link to the other.
  if (stat(from.c_str(), &source) != 0) return PelkoFailPath(errno, from);
  const bool targetExists = stat(to.c_str(), &target) == 0;
  if (failIfExists && targetExists) {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  // Copying a file onto itself would truncate it before reading it.
  if (targetExists && source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  return CopyContents(from, to);
}

extern "C" BOOL WINAPI CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
  const std::string path = PelkoToNativePath(pathName);
  // The process umask takes bits away from 0777; with a umask of 022 the folder gets 0755.
  if (mkdir(path.c_str(), 0777) == 0) return TRUE;
  if (errno == EEXIST) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // A missing parent is a missing path, whatever the last element.
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : PelkoFileError(errno, path));
  return FALSE;
}

extern "C" BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES attributes) {
  if (pathName == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return CreateDirectoryW(WideFromAnsi(pathName).c_str(), attributes);
}

extern "C" BOOL WINAPI RemoveDirectoryW(LPCWSTR pathName) {
  const std::string path = PelkoToNativePath(pathName);
  if (rmdir(path.c_str()) == 0) return TRUE;
  // ENOTDIR means the path names something other than a folder, which has its own Windows error.
  SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : PelkoFileError(errno, path));
  return FALSE;
}

extern "C" DWORD WINAPI GetFileAttributesW(LPCWSTR fileName) {
  const std::string path = PelkoToNativePath(fileName);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // Called for the last error it sets; its BOOL result cannot stand for a failure in a DWORD of
    // attributes.
    PelkoFailPath(errno, path);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(path, st);
}

extern "C" BOOL WINAPI GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS infoLevel, LPVOID information) {
  if (infoLevel != GetFileExInfoStandard || information == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string path = PelkoToNativePath(fileName);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return PelkoFailPath(errno, path);
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
  data->dwFileAttributes = AttributesOf(path, st);
  data->ftCreationTime = PelkoFileTimeFromTimespec(st.st_ctim);
  data->ftLastAccessTime = PelkoFileTimeFromTimespec(st.st_atim);
  data->ftLastWriteTime = PelkoFileTimeFromTimespec(st.st_mtim);
  // Folders report size 0. Other sizes are split in two: 5 GiB is 0x140000000, giving high 1 and
  // low 0x40000000.
  const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  return TRUE;
}

extern "C" BOOL WINAPI SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes) {
  const std::string path = PelkoToNativePath(fileName);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return PelkoFailPath(errno, path);
  // Only the read-only attribute has a Linux meaning; the others are accepted.
  mode_t mode = st.st_mode & 07777;
  // Setting read-only takes write permission from everyone, but clearing it gives it back to the
  // owner alone: 0664 becomes 0444, then 0644. The owner's bit is the one AttributesOf tests.
  if (fileAttributes & FILE_ATTRIBUTE_READONLY) mode &= ~static_cast<mode_t>(0222);
  else mode |= S_IWUSR;
  if (chmod(path.c_str(), mode) != 0) return PelkoFailPath(errno, path);
  return TRUE;
}
