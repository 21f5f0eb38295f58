// The Windows C library's 64-bit time calls. _time64 reads the layer's clock
// (the one tests can speed up); local time follows TZ, daylight saving
// included, as the C library decides it.
#pragma once

#include <ctime>
#include <cstdint>

#include "base/wstring.h"

typedef int64_t __time64_t;

PELKO_API __time64_t _time64(__time64_t* destTime);
// Normalises the fields and answers the calendar time; -1 when it cannot be represented.
PELKO_API __time64_t _mktime64(struct tm* timeptr);
// A per-thread record, or NULL for a time before 1970 or past the year 3000.
PELKO_API struct tm* _localtime64(const __time64_t* sourceTime);
PELKO_API errno_t _localtime64_s(struct tm* tmDest, const __time64_t* sourceTime);
PELKO_API struct tm* _gmtime64(const __time64_t* sourceTime);
