// The Win32 error for a failed file-system call on a path.
#pragma once

#include <string>

#include "base/wintypes.h"

// ENOENT becomes ERROR_FILE_NOT_FOUND when the folder exists and
// ERROR_PATH_NOT_FOUND when it does not, as Windows tells them apart.
DWORD PelkoFileError(int err, const std::string& nativePath);
// Sets the last error from errno for the path; returns FALSE for convenience.
BOOL PelkoFailPath(int err, const std::string& nativePath);
