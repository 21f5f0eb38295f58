/*
 * Decides whether a time range can join a list of reservations, sorts such a list by start, and
 * converts between SYSTEMTIME and seconds since 1970. Stored times are local clock times, and the
 * conversions let the C library decide whether daylight saving applies. The range is checked by
 * itself before it is compared with the list, so the first rule broken sets the code.
 */
#include "ReservationChecks.h"

#include <algorithm>
#include <vector>

int DaysInMonth(int year, int month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      // Century years are leap years only when 400 divides them: 2000 has 29 days, 1900 has 28.
      return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
      return 31;
  }
}

namespace {

// Local times with the daylight-saving rule left to the C library.
CTime LocalTime(const SYSTEMTIME& time) { return CTime(time, -1); }

bool Within(const CTime& t, const CTime& from, const CTime& to) { return from <= t && t <= to; }

}  // namespace

BOOL ValidateReservation(CList<CChannelItem>* list, BOOL checkPast, const CTime* start, const CTime* end, int skipIndex,
                         int* code) {
  if (checkPast == 1 && *start < CTime::GetCurrentTime()) {
    *code = kReservationStartPassed;
    return FALSE;
  }
  if (*start == *end) {
    *code = kReservationEmptyRange;
    return FALSE;
  }
  if (*start > *end) {
    *code = kReservationStartAfterEnd;
    return FALSE;
  }
  // Beyond this point the code is set to overlap before anything is compared. It can hold that
  // after a TRUE as well, so callers must look at the result first.
  if (list == nullptr || list->IsEmpty()) return TRUE;
  *code = kReservationOverlap;
  int index = 0;
  for (POSITION pos = list->GetHeadPosition(); pos != nullptr; ++index) {
    const CChannelItem& item = list->GetNext(pos);
    // Lets a reservation already in the list be checked without overlapping itself. The loop
    // header counts index, so skipping does not upset it; -1 skips nothing.
    if (index == skipIndex) continue;
    // The first two tests below find a bound of the new range inside the old one. The third is
    // needed when the new range encloses the old, as 9:00 to 12:00 does 10:00 to 11:00.
    const CTime s = LocalTime(item.start);
    const CTime e = LocalTime(item.end);
    // Bounds are inclusive: a range that starts the second another ends overlaps it.
    if (Within(*start, s, e) || Within(*end, s, e) || Within(s, *start, *end)) return FALSE;
  }
  return TRUE;
}

int CompareReservationStartAsc(const void* a, const void* b) {
  const CTime left = LocalTime(static_cast<const CChannelItem*>(a)->start);
  const CTime right = LocalTime(static_cast<const CChannelItem*>(b)->start);
  return left < right ? -1 : (left > right ? 1 : 0);
}

int CompareReservationStartDesc(const void* a, const void* b) { return CompareReservationStartAsc(b, a); }

SYSTEMTIME LocalSystemTimeOf(__time64_t moment) {
  struct tm parts{};
  // A moment that cannot be converted gives a SYSTEMTIME of zeros, whose month 0 is no real date.
  if (_localtime64_s(&parts, &moment) != 0) return SYSTEMTIME{};
  SYSTEMTIME time{};
  // struct tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
  time.wYear = static_cast<WORD>(parts.tm_year + 1900);
  time.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  time.wDay = static_cast<WORD>(parts.tm_mday);
  time.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  time.wHour = static_cast<WORD>(parts.tm_hour);
  time.wMinute = static_cast<WORD>(parts.tm_min);
  time.wSecond = static_cast<WORD>(parts.tm_sec);
  return time;
}

__time64_t LocalTimeOf(const SYSTEMTIME& time) {
  struct tm parts{};
  parts.tm_year = time.wYear - 1900;
  parts.tm_mon = time.wMonth - 1;
  parts.tm_mday = time.wDay;
  parts.tm_hour = time.wHour;
  parts.tm_min = time.wMinute;
  parts.tm_sec = time.wSecond;
  // -1 asks the library to find out whether daylight saving holds on that date; 0 would put summer
  // times an hour off.
  parts.tm_isdst = -1;
  // Gives -1 for a time that cannot be represented.
  return _mktime64(&parts);
}

void SortReservations(CList<CChannelItem>* list, BOOL descending) {
  if (list == nullptr || list->GetCount() < 2) return;
  std::vector<CChannelItem> entries;
  entries.reserve((size_t)list->GetCount());
  for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) entries.push_back(list->GetNext(pos));
  // The list is refilled with copies, so a POSITION taken before the sort is no longer valid.
  list->RemoveAll();
  // The entries hold strings, so they are sorted as objects rather than moved bytewise.
  auto compare = descending ? CompareReservationStartDesc : CompareReservationStartAsc;
  // Reservations with the same start keep their order, in both directions.
  std::stable_sort(entries.begin(), entries.end(),
                   [compare](const CChannelItem& a, const CChannelItem& b) { return compare(&a, &b) < 0; });
  for (const CChannelItem& item : entries) list->AddTail(item);
}
