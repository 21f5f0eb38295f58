// Path splitting and joining of the Windows C library, on Windows paths
// (either separator, an optional "X:" drive).
#pragma once

#include <cstddef>

#include "base/wstring.h"

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Drive ("C:"), folder with its trailing separator, name, and extension with
// its dot; a NULL output is skipped. Parts longer than the _MAX_ sizes are cut.
PELKO_API void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext);
// As _wsplitpath with buffer sizes; a part that does not fit empties every
// output and gives ERANGE.
PELKO_API errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveSize, WCHAR* dir, size_t dirSize,
                                WCHAR* fname, size_t fnameSize, WCHAR* ext, size_t extSize);
PELKO_API void _wmakepath(WCHAR* path, const WCHAR* drive, const WCHAR* dir, const WCHAR* fname, const WCHAR* ext);
// The absolute, normalised form of a path (relative to the current folder);
// NULL with errno ERANGE when it does not fit. absPath NULL: a malloc'ed buffer.
PELKO_API WCHAR* _wfullpath(WCHAR* absPath, const WCHAR* relPath, size_t maxLength);
