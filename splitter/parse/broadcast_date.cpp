// Dates and times of the service-information tables: a 16-bit Modified
// Julian Date and BCD hours, minutes and seconds.
#include "parse/ts_demux.h"

int MjdToDate(const BYTE* mjd, int* year, int* month, int* day) {
  if (!mjd) return -1;
  MjdDayToDate(long((mjd[0] << 8) | mjd[1]), year, month, day);
  return 0;
}

void MjdDayToDate(long mjd, int* year, int* month, int* day) {
  // Civil date in the proleptic Gregorian calendar, exact for any day (the
  // approximation of ETSI EN 300 468 Annex C is off before 1900-03-01 and
  // after 2100-02-28).
  long z = mjd - 40587 + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  *year = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
  *month = int(m);
  *day = int(d);
}

int BcdToTime(const BYTE* bcd, int* hour, int* minute, int* second) {
  if (!bcd) return -1;
  *hour = (bcd[0] >> 4) * 10 + (bcd[0] & 15);
  *minute = (bcd[1] >> 4) * 10 + (bcd[1] & 15);
  *second = (bcd[2] >> 4) * 10 + (bcd[2] & 15);
  return 0;
}
