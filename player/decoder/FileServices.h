// File services of the video decoder.
#pragma once

#include <afx.h>

#include <cstdint>

// True for a path whose file attributes can be read.
bool fileExists(const WCHAR* path);
// The drive and folder of a path, with its last backslash.
CString folderOfPath(const WCHAR* path);
// Major and minor in the high 32 bits, build and revision in the low 32
// bits of the file's version resource; 0 without one.
uint64_t fileVersion(const WCHAR* fileName);
