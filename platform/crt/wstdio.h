// The Windows C library's wide stream calls for WCHAR text. A stream opened
// in binary mode reads and writes one UTF-16LE unit per wide character; text
// mode reads and writes one byte per wide character (no code-page
// conversion) with CR LF translation; "ccs=UNICODE" and "ccs=UTF-16LE" give
// UTF-16LE text with the translation and the byte-order mark handled.
// The narrow calls (fread, fwrite, fseek, ftell, fclose...) work on the same
// streams. glibc's own wide calls take wchar_t and stay reachable by overload.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cwchar>

#include "base/wprintf.h"
#include "base/wstring.h"

// Sharing flags of _wfsopen.
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
#define _SH_SECURE 0x80

// Mode: r, w or a, then any of + t b c n N S R T D x, then optionally
// ", ccs=UNICODE" or ", ccs=UTF-16LE". NULL with errno set on failure.
PELKO_API FILE* _wfopen(const WCHAR* filename, const WCHAR* mode);
PELKO_API errno_t _wfopen_s(FILE** pFile, const WCHAR* filename, const WCHAR* mode);
// The file is opened with CreateFileW, so the sharing flag works as for any
// other handle of the process.
PELKO_API FILE* _wfsopen(const WCHAR* filename, const WCHAR* mode, int shflag);

// Reads up to n - 1 characters, stopping after a line feed; NULL when nothing was read.
PELKO_API WCHAR* fgetws(WCHAR* str, int n, FILE* stream);
// 0 on success, WEOF on failure (a character above 0xFF in a text-mode stream is EILSEQ).
PELKO_API int fputws(const WCHAR* str, FILE* stream);
// The next character, or WEOF at the end of the file or on an error.
PELKO_API wint_t PelkoFgetwc(FILE* stream);
#define fgetwc(stream) PelkoFgetwc(stream)
PELKO_API wint_t fputwc(WCHAR c, FILE* stream);

// Formats with the layer's printf rules and writes as fputws does; the
// number of characters written, or -1.
PELKO_API int vfwprintf(FILE* stream, const WCHAR* format, va_list args);
PELKO_API int PelkoFwprintf(FILE* stream, const WCHAR* format, ...);
template <typename... Args>
int fwprintf(FILE* stream, const WCHAR* format, Args... args) {
  PELKO_PRINTF_ARGUMENTS_CHECK;
  return PelkoFwprintf(stream, format, args...);
}

PELKO_API int _fseeki64(FILE* stream, __int64 offset, int origin);
PELKO_API __int64 _ftelli64(FILE* stream);
