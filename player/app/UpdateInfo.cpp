#include "UpdateInfo.h"

#include "ReservationChecks.h"

VersionNumbers ParseOfferedVersion(const CString& text) {
  VersionNumbers version;
  int* p = version.part;
  swscanf(text, u"%d.%d.%d.%d", &p[0], &p[1], &p[2], &p[3]);
  return version;
}

bool IsNewerVersion(const VersionNumbers& offered, const VersionNumbers& own) {
  for (int i = 0; i < 4; ++i) {
    if (offered.part[i] != own.part[i]) return offered.part[i] > own.part[i];
  }
  return false;
}

bool IsUpdatePostponed(const CString& dateText, const SYSTEMTIME& now) {
  int year = 0, month = 0, day = 0, rest = 0;
  // Four digits, two digits, then the rest of the digits as the day.
  if (swscanf(dateText, u"%04d%02d%d02%d", &year, &month, &day, &rest) < 3) return false;
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  if (now.wYear != year) return now.wYear < year;
  if (now.wMonth != month) return now.wMonth < month;
  return now.wDay < day;
}

CString AsOneArgument(const CString& text) {
  if (text.Find(u'"') >= 0) return CString();
  // Backslashes before the closing quote would escape it: doubled, they stay backslashes.
  int trailing = 0;
  while (trailing < text.GetLength() && text[text.GetLength() - 1 - trailing] == u'\\') ++trailing;
  CString argument = u"\"" + text;
  for (int i = 0; i < trailing; ++i) argument += u'\\';
  return argument + u"\"";
}
