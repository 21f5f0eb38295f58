// Windows paths written by the system's code, mapped onto Linux paths at the layer's boundary.
#pragma once

#include <string>

#include "base/wintypes.h"

// "\" becomes "/"; a drive letter "X:\" names the file-system root, so
// "C:\data\a.ts" is "/data/a.ts"; a relative path stays relative.
PELKO_API std::string PelkoToNativePath(const WCHAR* windowsPath);
// The Windows form of a native path: "/" becomes "\" and an absolute path gains "C:".
PELKO_API std::u16string PelkoFromNativePath(const std::string& nativePath);
