/*
 * Converts between local calendar fields and the seconds held in m_time. The SYSTEMTIME and
 * FILETIME constructors end in the field constructor, so its range checks and _mktime64 call serve
 * all three. For reading, Local throws when the conversion fails, while GetAsSystemTime answers
 * FALSE and leaves st untouched.
 */
#include "mfc/datetime.h"

#include "kernel/kernel.h"

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  ENSURE(nYear >= 1900 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= 31 && nHour >= 0 && nHour <= 23 &&
         nMin >= 0 && nMin <= 59 && nSec >= 0 && nSec <= 59);
  struct tm fields = {};
  // struct tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
  fields.tm_year = nYear - 1900;
  fields.tm_mon = nMonth - 1;
  fields.tm_mday = nDay;
  fields.tm_hour = nHour;
  fields.tm_min = nMin;
  fields.tm_sec = nSec;
  fields.tm_isdst = nDST;
  m_time = _mktime64(&fields);
  ENSURE(m_time != -1);
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

CTime::CTime(const FILETIME& ft, int nDST) {
  FILETIME local;
  SYSTEMTIME st;
  // The field constructor expects local time, so UTC is shifted first.
  ENSURE(FileTimeToLocalFileTime(&ft, &local) && FileTimeToSystemTime(&local, &st));
  *this = CTime(st, nDST);
}

CTime CTime::GetCurrentTime() { return CTime(_time64(nullptr)); }

struct tm CTime::Local() const {
  struct tm fields;
  ENSURE(_localtime64_s(&fields, &m_time) == 0);
  return fields;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm fields;
  if (_localtime64_s(&fields, &m_time) != 0) return FALSE;
  st.wYear = (WORD)(fields.tm_year + 1900);
  st.wMonth = (WORD)(fields.tm_mon + 1);
  st.wDayOfWeek = (WORD)fields.tm_wday;
  st.wDay = (WORD)fields.tm_mday;
  st.wHour = (WORD)fields.tm_hour;
  st.wMinute = (WORD)fields.tm_min;
  st.wSecond = (WORD)fields.tm_sec;
  st.wMilliseconds = 0;
  return TRUE;
}
