// The printf family with the Windows C library's rules: in wide functions %s
// is a wide string and %S a narrow one (and the reverse in narrow functions),
// %hs/%ls/%ws name the width explicitly, %ld is 32-bit, %I64d and %lld 64-bit.
// Narrow text is converted through the ANSI code page.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <type_traits>

#include "base/wintypes.h"

// The engine under the whole family: writes at most `capacity` characters of
// the result (no terminator) and returns the result's full length, or -1 when
// the format is malformed (an unknown conversion, a lone % at the end).
PELKO_API int PelkoFormatV(WCHAR* buffer, size_t capacity, const WCHAR* format, va_list args);
PELKO_API int PelkoFormatV(char* buffer, size_t capacity, const char* format, va_list args);

// With a count: -1 when the text does not fit, the truncated text still terminated.
PELKO_API int vswprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
// The old bounded form: when the text fills the buffer exactly it is not
// terminated; when it does not fit, -1 and no terminator. With no buffer and a
// count of 0 they answer the length the text needs.
PELKO_API int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
// The length the text needs, without the terminator.
PELKO_API int _vscwprintf(const WCHAR* format, va_list args);
// Narrow counterparts, same rules (%s narrow, %S wide).
PELKO_API int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
PELKO_API int _vscprintf(const char* format, va_list args);
extern "C" {
// The window manager's formatter: at most 1024 characters with the terminator.
PELKO_API int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
}

// The safe-string formatter: always terminated; truncation is reported.
#define STRSAFE_MAX_CCH 2147483647
#define STRSAFE_E_INSUFFICIENT_BUFFER ((HRESULT)0x8007007A)
#define STRSAFE_E_INVALID_PARAMETER ((HRESULT)0x80070057)
extern "C" PELKO_API HRESULT StringCchVPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, va_list args);

// The variadic entry points behind the checked templates below.
PELKO_API int PelkoSwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
PELKO_API int PelkoSnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
PELKO_API int PelkoScwprintf(const WCHAR* format, ...);
PELKO_API int PelkoSnprintf(char* buffer, size_t count, const char* format, ...);
PELKO_API int PelkoScprintf(const char* format, ...);
PELKO_API int PelkoWsprintfW(LPWSTR buffer, LPCWSTR format, ...);
PELKO_API HRESULT PelkoStringCchPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, ...);

// g++ accepts an object such as a CString or std::u16string through '...' and
// passes its address, which %s then prints as garbage; these templates refuse it.
template <typename... Args>
inline constexpr bool kPelkoPrintfArgumentsArePlain = (std::is_trivially_copyable_v<Args> && ...);
#define PELKO_PRINTF_ARGUMENTS_CHECK                                       \
  static_assert(kPelkoPrintfArgumentsArePlain<Args...>,                    \
                "an object passed to a printf function: pass its text as " \
                "a pointer (GetString(), c_str())")

template <typename... Args>
int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, Args... args) {
  PELKO_PRINTF_ARGUMENTS_CHECK;
  return PelkoSwprintf(buffer, count, format, args...);
}
template <typename... Args>
int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, Args... args) {
  PELKO_PRINTF_ARGUMENTS_CHECK;
  return PelkoSnwprintf(buffer, count, format, args...);
}
template <typename... Args>
int _scwprintf(const WCHAR* format, Args... args) {
  PELKO_PRINTF_ARGUMENTS_CHECK;
  return PelkoScwprintf(format, args...);
}
template <typename... Args>
int _snprintf(char* buffer, size_t count, const char* format, Args... args) {
  PELKO_PRINTF_ARGUMENTS_CHECK;
  return PelkoSnprintf(buffer, count, format, args...);
}
template <typename... Args>
int _scprintf(const char* format, Args... args) {
  PELKO_PRINTF_ARGUMENTS_CHECK;
  return PelkoScprintf(format, args...);
}
template <typename... Args>
int wsprintfW(LPWSTR buffer, LPCWSTR format, Args... args) {
  PELKO_PRINTF_ARGUMENTS_CHECK;
  return PelkoWsprintfW(buffer, format, args...);
}
template <typename... Args>
HRESULT StringCchPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, Args... args) {
  PELKO_PRINTF_ARGUMENTS_CHECK;
  return PelkoStringCchPrintfW(dest, cchDest, format, args...);
}

#define wsprintf wsprintfW
#define wvsprintf wvsprintfW
#define StringCchPrintf StringCchPrintfW
#define StringCchVPrintf StringCchVPrintfW
