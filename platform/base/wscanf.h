// swscanf with the Windows C library's rules: %s, %c and %[ store wide text
// (%S, %hs, %hc narrow text in the ANSI code page), %ld stores 32 bits, %I64d
// and %lld 64 bits, %f a float and %lf a double.
#pragma once

#include <cstdarg>

#include "base/wintypes.h"

// The number of fields stored, or EOF (-1) when the input ends before the first conversion.
PELKO_API int vswscanf(const WCHAR* input, const WCHAR* format, va_list args);
PELKO_API int swscanf(const WCHAR* input, const WCHAR* format, ...);
