// Handles to kernel objects, shared by every module of the process.
#pragma once

#include "base/wintypes.h"

#define DUPLICATE_CLOSE_SOURCE 0x00000001
// With this flag DuplicateHandle ignores desiredAccess and copies the source handle's rights.
#define DUPLICATE_SAME_ACCESS 0x00000002

// Access rights.
#define DELETE 0x00010000L
#define READ_CONTROL 0x00020000L
#define SYNCHRONIZE 0x00100000L
// Bits 16 to 19, which include DELETE and READ_CONTROL; SYNCHRONIZE is bit 20 and must be added
// separately.
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define GENERIC_EXECUTE 0x20000000L
#define GENERIC_ALL 0x10000000L

extern "C" {
PELKO_API BOOL WINAPI CloseHandle(HANDLE handle);
PELKO_API BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target,
                                      DWORD desiredAccess, BOOL inheritHandle, DWORD options);
PELKO_API HANDLE WINAPI GetCurrentProcess(void);
PELKO_API HANDLE WINAPI GetCurrentThread(void);
}
