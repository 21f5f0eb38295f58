// Finding and loading resources, string tables and bitmaps.
#pragma once

#include "base/wintypes.h"

#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

extern "C" {
PELKO_API HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
PELKO_API HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
PELKO_API HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
PELKO_API LPVOID WINAPI LockResource(HGLOBAL data);
PELKO_API DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
PELKO_API BOOL WINAPI FreeResource(HGLOBAL data);
PELKO_API int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
PELKO_API HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name);
}

// Called by the code the build generates for each program or module that
// carries resources: the compiled .res image, registered before main runs.
extern "C" PELKO_API void PelkoRegisterResources(const void* image, size_t size);

#define FindResource FindResourceW
#define FindResourceEx FindResourceExW
#define LoadString LoadStringW
#define LoadBitmap LoadBitmapW
