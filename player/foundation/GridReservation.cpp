#include "GridReservation.h"

#include <ctime>

namespace {

SYSTEMTIME ToSystemTime(const std::tm& local) {
  SYSTEMTIME time{};
  time.wYear = (WORD)(local.tm_year + 1900);
  time.wMonth = (WORD)(local.tm_mon + 1);
  time.wDay = (WORD)local.tm_mday;
  time.wDayOfWeek = (WORD)local.tm_wday;
  time.wHour = (WORD)local.tm_hour;
  time.wMinute = (WORD)local.tm_min;
  time.wSecond = (WORD)local.tm_sec;
  return time;
}

}  // namespace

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
  if (hours < 0 || minutes < 0 || secs < 0) return false;
  *seconds = hours * 3600LL + minutes * 60LL + secs;
  return true;
}

bool ReservationFromRowTexts(LPCWSTR startText, LPCWSTR durationText, CChannelItem* item) {
  SYSTEMTIME start{};
  long long duration = 0;
  if (item == nullptr || !ParseStartTimeText(startText, &start) || !ParseDurationText(durationText, &duration))
    return false;
  std::tm local{};
  local.tm_year = start.wYear - 1900;
  local.tm_mon = start.wMonth - 1;
  local.tm_mday = start.wDay;
  local.tm_hour = start.wHour;
  local.tm_min = start.wMinute;
  local.tm_sec = start.wSecond;
  local.tm_isdst = -1;  // standard or daylight time, as the system knows it
  const long long begin = static_cast<long long>(std::mktime(&local));
  if (begin == -1) return false;
  const std::time_t finish = static_cast<std::time_t>(begin + duration);
  std::tm ending{};
  if (localtime_r(&finish, &ending) == nullptr) return false;
  item->kind = u"Video";
  item->start = ToSystemTime(local);
  item->end = ToSystemTime(ending);
  return true;
}
