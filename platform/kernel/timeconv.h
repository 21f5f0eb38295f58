// SYSTEMTIME, FILETIME and time-zone conversions. Local time follows TZ,
// daylight saving included.
#pragma once

#include <cstdint>
#include <ctime>

#include "base/wintypes.h"

typedef struct _TIME_ZONE_INFORMATION {
  LONG Bias;  // minutes: UTC = local time + Bias
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;  // when daylight saving ends (local daylight time)
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;  // when daylight saving begins (local standard time)
  LONG DaylightBias;
} TIME_ZONE_INFORMATION, *PTIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;

#define TIME_ZONE_ID_INVALID ((DWORD)0xFFFFFFFF)
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

// FILETIME counts 100 ns units since 1601-01-01 UTC.
PELKO_API FILETIME PelkoFileTimeFromUnixNs(int64_t unixNs);
PELKO_API int64_t PelkoUnixNsFromFileTime(const FILETIME& time);
PELKO_API FILETIME PelkoFileTimeFromTimespec(const struct timespec& ts);

extern "C" {
PELKO_API BOOL WINAPI FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
PELKO_API BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
PELKO_API BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
PELKO_API BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime);
PELKO_API BOOL WINAPI SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone,
                                                      const SYSTEMTIME* universalTime, SYSTEMTIME* localTime);
PELKO_API BOOL WINAPI TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone,
                                                      const SYSTEMTIME* localTime, SYSTEMTIME* universalTime);
PELKO_API DWORD WINAPI GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone);
PELKO_API LONG WINAPI CompareFileTime(const FILETIME* first, const FILETIME* second);
}
