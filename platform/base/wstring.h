// UTF-16 string functions with the Windows C library's names and meanings.
// glibc's wcs* work on its 32-bit wchar_t; these overloads take WCHAR.
#pragma once

#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "base/wintypes.h"

typedef int errno_t;
#ifndef _TRUNCATE
#define _TRUNCATE ((size_t)-1)
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif

// Case mapping of one UTF-16 unit: ASCII, Latin-1 and the full-width Latin letters.
PELKO_API WCHAR towupper(WCHAR c);
PELKO_API WCHAR towlower(WCHAR c);

PELKO_API size_t wcslen(const WCHAR* s);
PELKO_API size_t wcsnlen(const WCHAR* s, size_t max);
PELKO_API WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
PELKO_API WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count);
PELKO_API WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
PELKO_API WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t count);
PELKO_API int wcscmp(const WCHAR* a, const WCHAR* b);
PELKO_API int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
PELKO_API int _wcsicmp(const WCHAR* a, const WCHAR* b);
PELKO_API int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
PELKO_API const WCHAR* wcschr(const WCHAR* s, WCHAR c);
PELKO_API const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
PELKO_API const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find);
PELKO_API const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set);
PELKO_API size_t wcsspn(const WCHAR* s, const WCHAR* set);
PELKO_API size_t wcscspn(const WCHAR* s, const WCHAR* set);
inline WCHAR* wcschr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c)); }
inline WCHAR* wcsrchr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c)); }
inline WCHAR* wcsstr(WCHAR* s, const WCHAR* find) { return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(s), find)); }
inline WCHAR* wcspbrk(WCHAR* s, const WCHAR* set) { return const_cast<WCHAR*>(wcspbrk(static_cast<const WCHAR*>(s), set)); }
// The reentrant tokenizer; *context carries the position between calls.
PELKO_API WCHAR* wcstok_s(WCHAR* s, const WCHAR* delim, WCHAR** context);
// Allocated with malloc: the caller frees it with free().
PELKO_API WCHAR* _wcsdup(const WCHAR* s);
PELKO_API WCHAR* _wcslwr(WCHAR* s);
PELKO_API WCHAR* _wcsupr(WCHAR* s);

// Numbers. LONG/ULONG results are 32-bit as on Windows and clamp with errno ERANGE.
PELKO_API LONG wcstol(const WCHAR* s, WCHAR** end, int base);
PELKO_API ULONG wcstoul(const WCHAR* s, WCHAR** end, int base);
PELKO_API __int64 _wcstoi64(const WCHAR* s, WCHAR** end, int base);
PELKO_API double wcstod(const WCHAR* s, WCHAR** end);
PELKO_API int _wtoi(const WCHAR* s);
PELKO_API LONG _wtol(const WCHAR* s);
PELKO_API __int64 _wtoi64(const WCHAR* s);
PELKO_API double _wtof(const WCHAR* s);
PELKO_API WCHAR* _itow(int value, WCHAR* buffer, int radix);
PELKO_API WCHAR* _ltow(LONG value, WCHAR* buffer, int radix);
PELKO_API WCHAR* _ultow(ULONG value, WCHAR* buffer, int radix);
PELKO_API WCHAR* _i64tow(__int64 value, WCHAR* buffer, int radix);
PELKO_API WCHAR* _ui64tow(UINT64 value, WCHAR* buffer, int radix);

// Bounded copies: 0, or EINVAL / ERANGE with the destination emptied.
PELKO_API errno_t wcscpy_s(WCHAR* dst, size_t size, const WCHAR* src);
PELKO_API errno_t wcsncpy_s(WCHAR* dst, size_t size, const WCHAR* src, size_t count);
PELKO_API errno_t wcscat_s(WCHAR* dst, size_t size, const WCHAR* src);
template <size_t N>
errno_t wcscpy_s(WCHAR (&dst)[N], const WCHAR* src) { return wcscpy_s(dst, N, src); }
template <size_t N>
errno_t wcsncpy_s(WCHAR (&dst)[N], const WCHAR* src, size_t count) { return wcsncpy_s(dst, N, src, count); }
template <size_t N>
errno_t wcscat_s(WCHAR (&dst)[N], const WCHAR* src) { return wcscat_s(dst, N, src); }

// Narrow helpers of the Windows C library (ASCII case folding).
PELKO_API int _stricmp(const char* a, const char* b);
PELKO_API int _strnicmp(const char* a, const char* b, size_t count);
PELKO_API char* _strdup(const char* s);
PELKO_API char* _itoa(int value, char* buffer, int radix);

// The kernel's string functions: ordinal comparisons, NULL taken as an empty string.
extern "C" {
PELKO_API int WINAPI lstrlenW(LPCWSTR s);
PELKO_API LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src);
PELKO_API LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int maxLength);
PELKO_API LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src);
PELKO_API int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
PELKO_API int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);
}
#define lstrlen lstrlenW
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrcat lstrcatW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW
