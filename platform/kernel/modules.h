// Modules: LoadLibrary over dlopen, with the Windows module names the system
// uses resolved to the built modules in the program folder.
#pragma once

#include <string>

#include "base/wintypes.h"

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

extern "C" {
PELKO_API HMODULE WINAPI LoadLibraryW(LPCWSTR fileName);
PELKO_API HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
PELKO_API HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
PELKO_API HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
PELKO_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
PELKO_API BOOL WINAPI FreeLibrary(HMODULE module);
PELKO_API DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
}

// The built module file a Windows module name stands for ("Darv_1Seg.dll" ->
// "<program folder>/libDarv_1Seg.so"); empty when there is none.
PELKO_API std::string PelkoFindModuleFile(const WCHAR* windowsName);
// The native file of a module; empty for an unknown handle.
PELKO_API std::string PelkoModulePath(HMODULE module);
// The module that holds an address (code or data), or null.
PELKO_API HMODULE PelkoModuleFromAddress(const void* address);

#define LoadLibrary LoadLibraryW
#define LoadLibraryEx LoadLibraryExW
#define GetModuleHandle GetModuleHandleW
#define GetModuleFileName GetModuleFileNameW
