/*
 * Converts between 64-bit second counts and calendar fields by way of mktime, localtime_r and
 * gmtime_r, and adds a range check from 0 up to the end of the year 3000. _localtime64 works
 * through _localtime64_s. It shares one record per thread with _gmtime64, so a later call to
 * either overwrites what an earlier one returned on that thread.
 */
#include "crt/time64.h"

#include <cerrno>

#include "kernel/kernel.h"

namespace {

// FILETIME counts 100 ns steps from 1601; calendar time seconds from 1970.
constexpr int64_t kEpochDifference = 11644473600LL;
// The Windows library's limit: 23:59:59, December 31, 3000, UTC.
constexpr __time64_t kLastTime = 32535215999LL;

bool InRange(const __time64_t* t) { return t != nullptr && *t >= 0 && *t <= kLastTime; }

thread_local struct tm t_record;

}  // namespace

__time64_t _time64(__time64_t* destTime) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  int64_t ticks = (int64_t)(((uint64_t)now.dwHighDateTime << 32) | now.dwLowDateTime);
  // Dividing first drops the part below a second: 116444736000000000 ticks make 11644473600
  // seconds, which gives 0, the start of 1970.
  __time64_t seconds = ticks / 10000000 - kEpochDifference;
  if (destTime != nullptr) *destTime = seconds;
  return seconds;
}

__time64_t _mktime64(struct tm* timeptr) {
  if (timeptr == nullptr) {
    errno = EINVAL;
    return -1;
  }
  // mktime rewrites the fields it is given, so it works on a copy and the caller's record stays as
  // it was when the result is refused.
  struct tm copy = *timeptr;
  time_t result = mktime(&copy);
  if (result == (time_t)-1 || !InRange(&result)) {
    errno = EINVAL;
    return -1;
  }
  *timeptr = copy;
  return result;
}

errno_t _localtime64_s(struct tm* tmDest, const __time64_t* sourceTime) {
  if (tmDest == nullptr) return EINVAL;
  if (!InRange(sourceTime)) {
    *tmDest = tm{};
    tmDest->tm_mday = tmDest->tm_mon = tmDest->tm_year = -1;  // the Windows library's marking of a failed conversion
    tmDest->tm_hour = tmDest->tm_min = tmDest->tm_sec = tmDest->tm_wday = tmDest->tm_yday = tmDest->tm_isdst = -1;
    return EINVAL;
  }
  time_t t = *sourceTime;
  return localtime_r(&t, tmDest) != nullptr ? 0 : EINVAL;
}

struct tm* _localtime64(const __time64_t* sourceTime) {
  errno_t err = _localtime64_s(&t_record, sourceTime);
  if (err != 0) {
    errno = err;
    return nullptr;
  }
  return &t_record;
}

struct tm* _gmtime64(const __time64_t* sourceTime) {
  if (!InRange(sourceTime)) {
    errno = EINVAL;
    return nullptr;
  }
  time_t t = *sourceTime;
  return gmtime_r(&t, &t_record);
}
