/*
 * Builds a reservation from two grid texts. Both are parsed into numbers first, then the start
 * becomes a moment in time, to which the duration is added in seconds. The item is written only
 * after each of these steps has succeeded.
 */
#include "GridReservation.h"

#include "ReservationChecks.h"

bool ParseStartTimeText(LPCWSTR text, SYSTEMTIME* start) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (text == nullptr || swscanf(text, u"%d/%d/%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
    return false;
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59)
    return false;
  *start = SYSTEMTIME{(WORD)year, (WORD)month, 0, (WORD)day, (WORD)hour, (WORD)minute, (WORD)second, 0};
  return true;
}

bool ParseDurationText(LPCWSTR text, long long* seconds) {
  int hours = 0, minutes = 0, secs = 0;
  if (text == nullptr || swscanf(text, u"%d:%d:%d", &hours, &minutes, &secs) != 3) return false;
  // Minutes and seconds have no upper limit here: "00:90:00" is 5400 seconds.
  if (hours < 0 || minutes < 0 || secs < 0) return false;
  *seconds = hours * 3600LL + minutes * 60LL + secs;
  return true;
}

bool ReservationFromRowTexts(LPCWSTR startText, LPCWSTR durationText, CChannelItem* item) {
  SYSTEMTIME start{};
  long long duration = 0;
  if (item == nullptr || !ParseStartTimeText(startText, &start) || !ParseDurationText(durationText, &duration))
    return false;
  const __time64_t begin = LocalTimeOf(start);
  if (begin == -1) return false;
  item->kind = u"Video";
  // Read back from the moment, so that the start is normalised as the end is.
  item->start = LocalSystemTimeOf(begin);
  // A start of 2026/12/15 23:30:00 with 3600 seconds ends at 2026/12/16 00:30:00.
  item->end = LocalSystemTimeOf(begin + duration);
  return true;
}
