// The callback that opens the shell's folder browser at a given folder.
#pragma once

#include <shlobj.h>
#include <windows.h>

// On BFFM_INITIALIZED selects the folder whose path is data; 0.
int CALLBACK BrowseFolderCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data);
