// CTime and CTimeSpan: calendar time in seconds since 1970 (UTC), shown in
// local time. Times before 1970 or past the year 3000, and field values out
// of range, throw CInvalidArgException*.
#pragma once

#include <compare>

#include "crt/time64.h"
#include "mfc/exception.h"

class PELKO_API CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(__time64_t seconds) : m_timeSpan(seconds) {}
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
      : m_timeSpan(((__time64_t)lDays * 24 * 3600) + nHours * 3600LL + nMins * 60LL + nSecs) {}

  __time64_t GetTimeSpan() const { return m_timeSpan; }
  LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
  LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
  LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
  LONGLONG GetTotalSeconds() const { return m_timeSpan; }
  LONG GetHours() const { return (LONG)(GetTotalHours() - GetDays() * 24); }
  LONG GetMinutes() const { return (LONG)(GetTotalMinutes() - GetTotalHours() * 60); }
  LONG GetSeconds() const { return (LONG)(GetTotalSeconds() - GetTotalMinutes() * 60); }

  friend auto operator<=>(const CTimeSpan&, const CTimeSpan&) = default;
  CTimeSpan operator+(CTimeSpan span) const { return m_timeSpan + span.m_timeSpan; }
  CTimeSpan operator-(CTimeSpan span) const { return m_timeSpan - span.m_timeSpan; }

 private:
  __time64_t m_timeSpan = 0;
};

class PELKO_API CTime {
 public:
  CTime() = default;
  CTime(__time64_t time) : m_time(time) {}
  // Local time; nDST -1 lets the C library decide daylight saving.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  CTime(const SYSTEMTIME& st, int nDST = -1);
  // A file time is UTC.
  CTime(const FILETIME& ft, int nDST = -1);

  static CTime GetCurrentTime();

  __time64_t GetTime() const { return m_time; }
  // Fields in local time.
  int GetYear() const { return Local().tm_year + 1900; }
  int GetMonth() const { return Local().tm_mon + 1; }
  int GetDay() const { return Local().tm_mday; }
  int GetHour() const { return Local().tm_hour; }
  int GetMinute() const { return Local().tm_min; }
  int GetSecond() const { return Local().tm_sec; }
  int GetDayOfWeek() const { return Local().tm_wday + 1; }  // 1 = Sunday
  BOOL GetAsSystemTime(SYSTEMTIME& st) const;

  friend auto operator<=>(const CTime&, const CTime&) = default;
  CTimeSpan operator-(CTime time) const { return m_time - time.m_time; }
  CTime operator+(CTimeSpan span) const { return m_time + span.GetTimeSpan(); }
  CTime operator-(CTimeSpan span) const { return m_time - span.GetTimeSpan(); }

 private:
  struct tm Local() const;

  __time64_t m_time = 0;
};
