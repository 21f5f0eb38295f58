// Windows paths written by the system's code, mapped onto Linux paths at the
// layer's boundary. The one rule for drives: every drive letter names the
// file-system root, so "C:\data\a.ts" and "D:\data\a.ts" are both
// "/data/a.ts". In full:
//   - "\" and "/" both separate names; the result uses "/".
//   - "X:\rest" and "X:rest" (any letter, either case) are "/rest"; "X:" alone is "/".
//   - "\rest" (rooted on the current drive) is "/rest".
//   - A relative path stays relative to the current folder.
//   - "\\?\" before a path is dropped ("\\?\C:\a" is "/a"; "\\?\UNC\..." is a network path).
//   - Network ("\\server\share\...") and device ("\\.\...") paths name no
//     file here: the result is empty, which no file call accepts.
#pragma once

#include <string>

#include "base/wintypes.h"

PELKO_API std::string PelkoToNativePath(const WCHAR* windowsPath);
// The Windows form of a native path: "/" becomes "\" and an absolute path gains "C:".
PELKO_API std::u16string PelkoFromNativePath(const std::string& nativePath);
