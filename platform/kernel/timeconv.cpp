/*
 * Converts between calendar fields, 100 ns tick counts and Unix time, and shifts times between UTC
 * and local time. Conversions go through a signed 64-bit tick count from 1601: inputs are turned
 * into ticks, offsets are added there, and the result is split into fields or DWORD halves again.
 * Local time comes from one of two sources, the C library's view of TZ or the rules in a caller's
 * TIME_ZONE_INFORMATION. GetTimeZoneInformation links the two by probing TZ through the current
 * year and writing the switches it finds as such rules.
 */
#include "kernel/timeconv.h"

#include <algorithm>
#include <string>

#include "base/errors.h"
#include "base/unicode.h"
#include "kernel/clock.h"

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr int64_t kTicksPerDay = 24 * 3600 * kTicksPerSecond;
// 100 ns units from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 134774;

int64_t Ticks(const FILETIME& t) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined. A
  // FILETIME with its top bit set comes out negative, which FileTimeToSystemTime uses to reject
  // it.
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

FILETIME FromTicks(int64_t ticks) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
  t.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return t;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as months 11 and 12 of the previous year, so a leap day is the last
  // day of its year and shifts no later month.
  y -= m <= 2;
  // Rounds down for negative years too, which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Months from March on repeat in runs of five with 153 days, which this integer formula
  // reproduces. January is month 10 of the shifted year: (153 * 10 + 2) / 5 = 306 days after 1
  // March.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 1970-01-01, era is 4 and doe is 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Undoes DaysFromCivil step by step, so the two must keep the same era length, March-based year
// and 719468 shift.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of doe so that dividing by 365 gives the year. For day 0, doe is
  // 135080 and (135080 - 92 + 3 - 0) / 365 = 369, which with era 4 is the shifted year 1969.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // The shifted year began in March, so January and February belong to the next calendar year:
  // 1969 becomes 1970.
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table directly.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool TicksFromSystemTime(const SYSTEMTIME& st, int64_t& ticks) {
  // The month is checked before DaysInMonth uses it. The year limits keep the tick count
  // non-negative and within a signed 64-bit integer, which runs out during the year 30828.
  // wDayOfWeek is ignored.
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999) {
    return false;
  }
  const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kUnixEpochDays;
  ticks = days * kTicksPerDay + ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * kTicksPerSecond +
          st.wMilliseconds * 10000LL;
  return true;
}

// Expects ticks of zero or more: division truncates toward zero, so a negative count would give a
// negative time of day.
SYSTEMTIME SystemTimeFromTicks(int64_t ticks) {
  SYSTEMTIME st{};
  const int64_t days = ticks / kTicksPerDay;
  int64_t rest = ticks % kTicksPerDay;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days - kUnixEpochDays, y, m, d);
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  rest %= 3600 * kTicksPerSecond;
  st.wMinute = static_cast<WORD>(rest / kTicksPerMinute);
  rest %= kTicksPerMinute;
  st.wSecond = static_cast<WORD>(rest / kTicksPerSecond);
  rest %= kTicksPerSecond;
  st.wMilliseconds = static_cast<WORD>(rest / 10000);
  return st;
}

// Offset of local time from UTC (seconds) at a UTC instant, per TZ.
long LocalOffsetAt(time_t utc, bool* isDst = nullptr) {
  struct tm tm;
  localtime_r(&utc, &tm);
  // tm_isdst is negative when the library cannot tell; that counts as standard time.
  if (isDst) *isDst = tm.tm_isdst > 0;
  return tm.tm_gmtoff;
}

// UTC ticks of a local-time tick count, per TZ (a skipped or repeated hour is
// resolved as the C library does).
int64_t UtcFromLocalTicks(int64_t localTicks) {
  const int64_t localSeconds = (localTicks - kUnixEpochTicks) / kTicksPerSecond;
  // The part below one second is set aside, because the library works in whole seconds, and is
  // added back at the end.
  const int64_t fraction = (localTicks - kUnixEpochTicks) - localSeconds * kTicksPerSecond;
  // Start from the offset at the local time read as UTC, then correct once.
  long offset = LocalOffsetAt(static_cast<time_t>(localSeconds));
  // The first offset was looked up at an instant wrong by the offset itself, which matters near a
  // switch. This lookup uses the nearly correct UTC time.
  offset = LocalOffsetAt(static_cast<time_t>(localSeconds - offset));
  return (localSeconds - offset) * kTicksPerSecond + fraction + kUnixEpochTicks;
}

// The moment a zone rule names in a year, as local ticks: either an absolute
// date (wYear set) or the wDay-th (5 = last) wDayOfWeek of wMonth.
int64_t RuleLocalTicks(const SYSTEMTIME& rule, int year) {
  SYSTEMTIME st = rule;
  // The year asked for replaces the rule's own, so an absolute date also yields a moment in that
  // year.
  st.wYear = static_cast<WORD>(year);
  if (rule.wYear == 0) {
    const int64_t first = DaysFromCivil(year, rule.wMonth, 1);
    const int firstDow = static_cast<int>((first % 7 + 11) % 7);  // 1970-01-01 was a Thursday
    // Finds the first matching weekday, then adds whole weeks. For the second Sunday of March
    // 2024, which begins on a Friday (5), this is 1 + 2 + 7 = 10. A fifth Sunday in October 2024
    // gives 34, and the loop below steps back to 27.
    int day = 1 + (rule.wDayOfWeek - firstDow + 7) % 7 + 7 * (rule.wDay - 1);
    while (day > DaysInMonth(year, rule.wMonth)) day -= 7;
    st.wDay = static_cast<WORD>(day);
  }
  st.wMilliseconds = 0;
  int64_t ticks = 0;
  TicksFromSystemTime(st, ticks);
  return ticks;
}

// Whether daylight time applies at a moment given in zone standard time.
bool InDaylight(const TIME_ZONE_INFORMATION& zone, int64_t standardTicks) {
  // A month of 0 means the zone has no such rule, and RuleLocalTicks needs a real month.
  if (zone.DaylightDate.wMonth == 0 || zone.StandardDate.wMonth == 0) return false;
  const int year = SystemTimeFromTicks(standardTicks).wYear;
  const int64_t begin = RuleLocalTicks(zone.DaylightDate, year);
  // The end is given in daylight time; move it to standard time.
  const int64_t end = RuleLocalTicks(zone.StandardDate, year) +
                      (zone.DaylightBias - zone.StandardBias) * kTicksPerMinute;
  // In the northern hemisphere daylight time lies inside one year. In the southern it runs over
  // New Year, so begin comes after end and daylight time is everything outside the gap between
  // them.
  if (begin < end) return standardTicks >= begin && standardTicks < end;
  return !(standardTicks >= end && standardTicks < begin);
}

void CopyName(WCHAR* out, const char* name) {
  const std::u16string w = PelkoUtf8ToUtf16(name ? name : "");
  // The name fields hold 32 characters, one of them for the terminator.
  const size_t n = std::min<size_t>(w.size(), 31);
  std::copy(w.begin(), w.begin() + n, out);
  out[n] = 0;
}

// The transition of TZ within [from, to) where daylight time switches, found by bisection.
time_t FindTransition(time_t from, time_t to) {
  bool startDst;
  LocalOffsetAt(from, &startDst);
  // At each step daylight time at from equals startDst and at to differs, so the caller must pass
  // such a pair. The loop ends with adjacent seconds, and to is the first second of the new state.
  // One day takes at most 17 steps.
  while (to - from > 1) {
    const time_t mid = from + (to - from) / 2;
    bool dst;
    LocalOffsetAt(mid, &dst);
    if (dst == startDst) from = mid; else to = mid;
  }
  return to;
}

// A zone rule for the transition at `utc`, in the local time in force before it.
SYSTEMTIME RuleFromTransition(time_t utc, long offsetBefore) {
  FILETIME ft = PelkoFileTimeFromUnixNs((static_cast<int64_t>(utc) + offsetBefore) * 1000000000LL);
  SYSTEMTIME st = SystemTimeFromTicks(Ticks(ft));
  const int occurrence = (st.wDay - 1) / 7 + 1;
  // A day with no same weekday after it in the month becomes 5, meaning last. 27 October becomes
  // 5, while 10 March stays the second occurrence.
  st.wDay = static_cast<WORD>(st.wDay + 7 > DaysInMonth(st.wYear, st.wMonth) ? 5 : occurrence);
  // A zero year marks the rule as a recurring weekday, the form RuleLocalTicks expands.
  st.wYear = 0;
  st.wSecond = 0;
  st.wMilliseconds = 0;
  return st;
}

}  // namespace

FILETIME PelkoFileTimeFromUnixNs(int64_t unixNs) {
  return FromTicks(unixNs / 100 + kUnixEpochTicks);
}

// Nanoseconds in 64 bits reach about 292 years either side of 1970, so the time must lie within
// that span.
int64_t PelkoUnixNsFromFileTime(const FILETIME& time) { return (Ticks(time) - kUnixEpochTicks) * 100; }

FILETIME PelkoFileTimeFromTimespec(const struct timespec& ts) {
  // Adds ticks directly without going through nanoseconds, which would narrow the range of dates.
  return FromTicks(static_cast<int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100 + kUnixEpochTicks);
}

extern "C" BOOL WINAPI FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
  if (fileTime == nullptr || systemTime == nullptr || Ticks(*fileTime) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *systemTime = SystemTimeFromTicks(Ticks(*fileTime));
  return TRUE;
}

extern "C" BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime) {
  int64_t ticks;
  if (systemTime == nullptr || fileTime == nullptr || !TicksFromSystemTime(*systemTime, ticks)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *fileTime = FromTicks(ticks);
  return TRUE;
}

extern "C" BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
  if (fileTime == nullptr || localFileTime == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t ticks = Ticks(*fileTime);
  const time_t seconds = static_cast<time_t>((ticks - kUnixEpochTicks) / kTicksPerSecond);
  *localFileTime = FromTicks(ticks + LocalOffsetAt(seconds) * kTicksPerSecond);
  return TRUE;
}

extern "C" BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime) {
  if (fileTime == nullptr || localFileTime == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *fileTime = FromTicks(UtcFromLocalTicks(Ticks(*localFileTime)));
  return TRUE;
}

extern "C" BOOL WINAPI SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone,
                                                       const SYSTEMTIME* universalTime, SYSTEMTIME* localTime) {
  int64_t utc;
  if (universalTime == nullptr || localTime == nullptr || !TicksFromSystemTime(*universalTime, utc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (zone == nullptr) {
    FILETIME u = FromTicks(utc), l;
    FileTimeToLocalFileTime(&u, &l);
    *localTime = SystemTimeFromTicks(Ticks(l));
    return TRUE;
  }
  // InDaylight compares in standard time, so the zone's standard offset is applied first, whatever
  // the season.
  const int64_t standard = utc - zone->Bias * kTicksPerMinute - zone->StandardBias * kTicksPerMinute;
  const LONG extra = InDaylight(*zone, standard) ? zone->DaylightBias : zone->StandardBias;
  *localTime = SystemTimeFromTicks(utc - (zone->Bias + extra) * kTicksPerMinute);
  return TRUE;
}

extern "C" BOOL WINAPI TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone,
                                                       const SYSTEMTIME* localTime, SYSTEMTIME* universalTime) {
  int64_t local;
  if (universalTime == nullptr || localTime == nullptr || !TicksFromSystemTime(*localTime, local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (zone == nullptr) {
    *universalTime = SystemTimeFromTicks(UtcFromLocalTicks(local));
    return TRUE;
  }
  // When daylight time ends at 2:00 with a bias of -60, InDaylight puts the end at 1:00, so the
  // repeated hour from 1:00 to 2:00 is read as standard time.
  const LONG extra = InDaylight(*zone, local) ? zone->DaylightBias : zone->StandardBias;
  *universalTime = SystemTimeFromTicks(local + (zone->Bias + extra) * kTicksPerMinute);
  return TRUE;
}

extern "C" DWORD WINAPI GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone) {
  if (zone == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  // localtime_r need not reread TZ, and tzname below is filled in by tzset.
  tzset();
  *zone = TIME_ZONE_INFORMATION{};
  const time_t now = static_cast<time_t>(PelkoWallClockNs() / 1000000000);
  bool nowDst;
  LocalOffsetAt(now, &nowDst);
  struct tm tm;
  localtime_r(&now, &tm);
  // Find this year's switches of daylight time, if the zone has any.
  struct tm jan{};
  jan.tm_year = tm.tm_year;
  jan.tm_mday = 1;
  jan.tm_isdst = -1;
  const time_t yearStart = timegm(&jan);
  const time_t yearEnd = yearStart + 366 * 86400;
  time_t transitions[2];
  int count = 0;
  bool previous;
  LocalOffsetAt(yearStart, &previous);
  // Compares daylight time day by day, so a change is narrowed to one day before FindTransition
  // searches for its second.
  for (time_t t = yearStart + 86400; t <= yearEnd && count < 2; t += 86400) {
    bool dst;
    LocalOffsetAt(t, &dst);
    if (dst != previous) transitions[count++] = FindTransition(t - 86400, t);
    previous = dst;
  }
  long standardOffset = LocalOffsetAt(yearStart), daylightOffset = standardOffset;
  if (count == 2) {
    bool firstIsDst;
    const long afterFirst = LocalOffsetAt(transitions[0], &firstIsDst);
    const long afterSecond = LocalOffsetAt(transitions[1]);
    // The year may open in daylight time, so the first switch can be the end of it. The state
    // after that switch decides which is which.
    const time_t begin = firstIsDst ? transitions[0] : transitions[1];
    const time_t end = firstIsDst ? transitions[1] : transitions[0];
    daylightOffset = firstIsDst ? afterFirst : afterSecond;
    standardOffset = firstIsDst ? afterSecond : afterFirst;
    zone->DaylightDate = RuleFromTransition(begin, standardOffset);
    zone->StandardDate = RuleFromTransition(end, daylightOffset);
    // Offsets count seconds east of UTC and biases count minutes the other way: one hour of
    // daylight time gives -60, and UTC+9 gives a Bias of -540.
    zone->DaylightBias = static_cast<LONG>(-(daylightOffset - standardOffset) / 60);
  }
  zone->Bias = static_cast<LONG>(-standardOffset / 60);
  CopyName(zone->StandardName, tzname[0]);
  CopyName(zone->DaylightName, tzname[1]);
  // Without two switches the rule dates stay zero, so InDaylight reports no daylight time for this
  // zone.
  if (count != 2) return TIME_ZONE_ID_UNKNOWN;
  return nowDst ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

extern "C" LONG WINAPI CompareFileTime(const FILETIME* first, const FILETIME* second) {
  // The comparison is unsigned, unlike Ticks, so values with the top bit set sort last. Neither
  // pointer may be null.
  const uint64_t a = (static_cast<uint64_t>(first->dwHighDateTime) << 32) | first->dwLowDateTime;
  const uint64_t b = (static_cast<uint64_t>(second->dwHighDateTime) << 32) | second->dwLowDateTime;
  return a < b ? -1 : (a > b ? 1 : 0);
}
