// The pieces of a path as the C library splits it: drive, folder, name, extension.
#pragma once

#include <afx.h>

// Drive followed by folder ("C:" and "\music\" give "C:\music\").
CString GetFolderOfPath(const WCHAR* path);
// The name without folder and extension.
CString GetFileTitleOfPath(const WCHAR* path);
// The extension with its dot, empty when there is none.
CString GetFileExtOfPath(const WCHAR* path);
// 1 for an http:, mms: or mmst: address or a path from the root ("/..."),
// else the length of the drive part (2 for "C:..."); 0 means a path relative
// to a list's folder.
int IsUrlOrAbsolutePath(const WCHAR* path);
