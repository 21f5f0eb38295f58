/*
 * Converts between calendar times, a count of JST seconds and the broadcast's date coding. The
 * seconds count is the common form: parsing produces it, while formatting and coding split it into
 * days and time of day again. No time zone is applied anywhere.
 */
#include "jst_time.h"

#include <cstdio>
#include <stdexcept>

namespace broadcast {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day at the end: January and February belong
  // to the year before. 1 April gets day-of-year (153 * 1 + 2) / 5 + 1 - 1 = 31.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // `mp` counts months from March = 0, so 9 is December and 10 is January, which belongs to the
  // next calendar year.
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

// Holds for 0 to 99: 59 becomes 0x59.
uint8_t Bcd(int v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }

constexpr int64_t kMjdOf1970 = 40587;

}  // namespace

JstSeconds ToJstSeconds(const CivilTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

CivilTime ToCivil(JstSeconds s) {
  // Rounds down for times before 1970 as well, so `rest` stays within 0 to 86399: -1 gives day -1
  // and 23:59:59.
  int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
  int rest = static_cast<int>(s - days * 86400);
  CivilTime t{};
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = rest / 3600;
  t.minute = rest / 60 % 60;
  t.second = rest % 60;
  return t;
}

JstSeconds ParseJst(const std::string& text) {
  CivilTime t{};
  char sep = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d%c%d:%d:%d", &t.year, &t.month, &t.day, &sep, &t.hour, &t.minute, &t.second) != 7 ||
      (sep != 'T' && sep != ' ') || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 59)
    throw std::invalid_argument("not a time of the form YYYY-MM-DDTHH:MM:SS: " + text);
  return ToJstSeconds(t);
}

std::string FormatJst(JstSeconds s) {
  CivilTime t = ToCivil(s);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

Bytes MjdBcd(JstSeconds s) {
  CivilTime t = ToCivil(s);
  int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
  // 1970-01-01 gives 40587, stored as 0x9E 0x8B. The two bytes reach up to day 65535, in 2038.
  unsigned mjd = static_cast<unsigned>(days + kMjdOf1970);
  return {static_cast<uint8_t>(mjd >> 8), static_cast<uint8_t>(mjd), Bcd(t.hour), Bcd(t.minute), Bcd(t.second)};
}

Bytes BcdDuration(int seconds) {
  // 5400 seconds become 0x01 0x30 0x00; two digits limit the hours to 99.
  return {Bcd(seconds / 3600), Bcd(seconds / 60 % 60), Bcd(seconds % 60)};
}

}  // namespace broadcast
