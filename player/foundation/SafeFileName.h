// A name from outside (a station name from the broadcast, a file title) made
// fit to be one file or folder name inside a chosen folder: it can neither
// climb out of that folder nor name a device or a hidden file.
#pragma once

#include <afx.h>

// "\", "/", ":", control characters and every run of two or more dots become
// "_"; leading dots and trailing dots and blanks go; an empty result is "_".
CString MakeFileNameSafe(const WCHAR* name);
