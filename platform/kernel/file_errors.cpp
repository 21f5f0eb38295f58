/*
 * Turns an errno value into a Win32 error, checking the parent folder on disk when the errno alone
 * cannot tell a missing file from a missing folder.
 */
#include "kernel/file_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/errors.h"

DWORD PelkoFileError(int err, const std::string& nativePath) {
  if (err == ENOENT) {
    const size_t slash = nativePath.find_last_of('/');
    // Without a slash the path is relative to the current folder, so no parent is checked.
    if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
    const std::string folder = nativePath.substr(0, slash == 0 ? 1 : slash);  // "/" for a file in the root
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  }
  if (err == ENOTDIR) return ERROR_PATH_NOT_FOUND;
  if (err == EEXIST) return ERROR_FILE_EXISTS;
  return PelkoErrorFromErrno(err);
}

BOOL PelkoFailPath(int err, const std::string& nativePath) {
  SetLastError(PelkoFileError(err, nativePath));
  return FALSE;
}
