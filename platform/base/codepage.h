// Code pages: conversion between UTF-16 and the multi-byte texts the system
// reads and writes (Shift_JIS as the ANSI code page, UTF-8, EUC-JP).
#pragma once

#include "base/wintypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001
// Shift_JIS with the JIS X 0213 planes (the iEPG files); a code page number of our own.
#define CP_SHIFT_JISX0213 60213

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

extern "C" {
// The ANSI and OEM code page: 932 unless the environment variable PELKO_ACP names another.
PELKO_API UINT WINAPI GetACP(void);
PELKO_API UINT WINAPI GetOEMCP(void);
PELKO_API BOOL WINAPI IsValidCodePage(UINT codePage);

PELKO_API int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte,
                                         LPWSTR wideChar, int cchWideChar);
PELKO_API int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar,
                                         LPSTR multiByte, int cbMultiByte, LPCSTR defaultChar,
                                         LPBOOL usedDefaultChar);

PELKO_API BOOL WINAPI IsDBCSLeadByte(BYTE testChar);
PELKO_API BOOL WINAPI IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

PELKO_API LPWSTR WINAPI CharNextW(LPCWSTR current);
PELKO_API LPWSTR WINAPI CharPrevW(LPCWSTR start, LPCWSTR current);
// A pointer whose upper bits are zero is one character, converted and returned in place of the pointer.
PELKO_API LPWSTR WINAPI CharUpperW(LPWSTR text);
PELKO_API LPWSTR WINAPI CharLowerW(LPWSTR text);
PELKO_API DWORD WINAPI CharUpperBuffW(LPWSTR text, DWORD length);
PELKO_API DWORD WINAPI CharLowerBuffW(LPWSTR text, DWORD length);
}
#define CharNext CharNextW
#define CharPrev CharPrevW
#define CharUpper CharUpperW
#define CharLower CharLowerW
#define CharUpperBuff CharUpperBuffW
#define CharLowerBuff CharLowerBuffW
