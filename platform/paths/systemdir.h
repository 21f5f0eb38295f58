// The system folder: the program folder, where the system's own programs
// (regsvr32 and the like) are installed beside the deliverables.
#pragma once

#include "base/wintypes.h"

extern "C" {
// Characters written without the terminator; when the buffer is too small,
// the size needed with the terminator and nothing written.
PELKO_API UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size);
}

#define GetSystemDirectory GetSystemDirectoryW
