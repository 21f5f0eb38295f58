/*
 * Checks which time ranges ValidateReservation accepts and how reservations are sorted. At and
 * Reservation build the input, and Check converts a range to local time and boils the answer down
 * to one code, so that most cases fit on a line. Reservations hold calendar fields without a zone,
 * so results near a clock change depend on the process's time zone, which TimeZone sets for one
 * test. The remaining tests cover the month lengths and the setters of CChannelItem.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "ReservationChecks.h"

namespace {

// Seconds and milliseconds stay 0. The fields are not checked, so a date that does not exist, such
// as 29 February 2030, can be passed on purpose.
SYSTEMTIME At(int year, int month, int day, int hour, int minute) {
  SYSTEMTIME t{};
  t.wYear = (WORD)year;
  t.wMonth = (WORD)month;
  t.wDay = (WORD)day;
  t.wHour = (WORD)hour;
  t.wMinute = (WORD)minute;
  return t;
}

CChannelItem Reservation(const SYSTEMTIME& start, const SYSTEMTIME& end, const WCHAR* station = u"局") {
  CChannelItem item;
  item.kind = u"Video";
  item.station = station;
  item.start = start;
  item.end = end;
  return item;
}

// The code of a check, or 0 when the range may be reserved.
int Check(CList<CChannelItem>& list, const SYSTEMTIME& start, const SYSTEMTIME& end, int skipIndex = -1) {
  // With -1 the C library works out from the time zone whether daylight saving applies.
  const CTime s(start, -1), e(end, -1);
  // Starts at -1, so a refusal that sets no code is not mistaken for 0, which means accepted.
  int code = -1;
  // FALSE turns off the comparison with the clock, so the fixed dates keep working once they have
  // passed.
  return ValidateReservation(&list, FALSE, &s, &e, skipIndex, &code) ? 0 : code;
}

// Sets the process's time zone for one test and restores it afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = getenv("TZ");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    saved_ = old ? old : "";
    // Tells an unset TZ from an empty one, so that the destructor can remove the variable instead
    // of leaving it empty.
    hadOld_ = old != nullptr;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new zone; the destructor needs the same after restoring the
    // variable.
    tzset();
  }
  ~TimeZone() {
    if (hadOld_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string saved_;
  bool hadOld_;
};

TEST(DaysInMonth, GregorianCalendar) {
  // The century rule shows in two rows: 2100 is divisible by 100 but not by 400 and has 28 days,
  // while 2000 has 29.
  const int cases[][3] = {{2008, 2, 29}, {2100, 2, 28}, {2000, 2, 29}, {2009, 2, 28}, {2009, 12, 31}, {2009, 1, 31},
                          {2009, 4, 30}, {2009, 6, 30}, {2009, 7, 31}, {2009, 8, 31}, {2009, 9, 30}, {2009, 11, 30}};
  for (const auto& c : cases) EXPECT_EQ(DaysInMonth(c[0], c[1]), c[2]) << c[0] << "-" << c[1];
}

TEST(ValidateReservation, OrderOfTheChecks) {
  CList<CChannelItem> list;
  list.AddTail(Reservation(At(2030, 5, 1, 20, 0), At(2030, 5, 1, 21, 0)));

  const CTime now = CTime::GetCurrentTime();
  const CTime minuteAgo = now - CTimeSpan(60);
  const CTime hourAhead = now + CTimeSpan(3600);
  int code = 0;
  // The same range is refused with TRUE and accepted with FALSE: a start 60 seconds ago matters
  // only when the clock is consulted.
  EXPECT_FALSE(ValidateReservation(&list, TRUE, &minuteAgo, &hourAhead, -1, &code));
  EXPECT_EQ(code, kReservationStartPassed);
  EXPECT_TRUE(ValidateReservation(&list, FALSE, &minuteAgo, &hourAhead, -1, &code));

  // Equal ends and reversed ends are refused before the past is looked at.
  const CTime t(At(2030, 5, 1, 22, 0), -1);
  EXPECT_FALSE(ValidateReservation(&list, FALSE, &t, &t, -1, &code));
  EXPECT_EQ(code, kReservationEmptyRange);
  EXPECT_FALSE(ValidateReservation(&list, TRUE, &hourAhead, &minuteAgo, -1, &code));
  EXPECT_EQ(code, kReservationStartAfterEnd);

  CList<CChannelItem> empty;
  // The very range that the list above holds is free in an empty list.
  EXPECT_EQ(Check(empty, At(2030, 5, 1, 20, 0), At(2030, 5, 1, 21, 0)), 0);
}

TEST(ValidateReservation, OverlapsWithInclusiveBounds) {
  CList<CChannelItem> list;
  list.AddTail(Reservation(At(2030, 5, 1, 20, 0), At(2030, 5, 1, 21, 0)));
  list.AddTail(Reservation(At(2030, 5, 2, 20, 0), At(2030, 5, 2, 21, 0)));
  struct Case {
    SYSTEMTIME start, end;
    int code;
  };
  // Both ends belong to a reservation, so the entry from 20:00 to 21:00 blocks a range that ends
  // at 20:00 or starts at 21:00. The nearest free times are 19:59 and 21:01.
  const Case cases[] = {
      {At(2030, 5, 1, 19, 0), At(2030, 5, 1, 20, 0), kReservationOverlap},   // ends as the other starts
      {At(2030, 5, 1, 21, 0), At(2030, 5, 1, 22, 0), kReservationOverlap},   // starts as the other ends
      {At(2030, 5, 1, 19, 0), At(2030, 5, 1, 22, 0), kReservationOverlap},   // encloses it
      {At(2030, 5, 1, 20, 10), At(2030, 5, 1, 20, 20), kReservationOverlap}, // inside it
      {At(2030, 5, 1, 21, 1), At(2030, 5, 2, 19, 59), 0},                    // between the two
      {At(2030, 5, 1, 18, 0), At(2030, 5, 1, 19, 59), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(list, c.start, c.end), c.code) << c.start.wHour << ":" << c.start.wMinute;

  // Editing entry 1 does not collide with its own old range, but still with entry 0.
  EXPECT_EQ(Check(list, At(2030, 5, 2, 20, 30), At(2030, 5, 2, 22, 0), 1), 0);
  EXPECT_EQ(Check(list, At(2030, 5, 1, 20, 30), At(2030, 5, 2, 22, 0), 1), kReservationOverlap);
  // Index 7 is no entry of this list, so nothing is skipped and the range collides with entry 1.
  EXPECT_EQ(Check(list, At(2030, 5, 2, 20, 30), At(2030, 5, 2, 22, 0), 7), kReservationOverlap);
}

TEST(ValidateReservation, AcrossMonthAndYearEnds) {
  CList<CChannelItem> list;
  list.AddTail(Reservation(At(2030, 12, 31, 23, 30), At(2031, 1, 1, 0, 30)));
  list.AddTail(Reservation(At(2028, 2, 28, 23, 0), At(2028, 2, 29, 1, 0)));  // a leap day
  // Day, month and year all change within this entry, so the overlap shows only when whole dates
  // are compared.
  EXPECT_EQ(Check(list, At(2031, 1, 1, 0, 0), At(2031, 1, 1, 1, 0)), kReservationOverlap);
  EXPECT_EQ(Check(list, At(2031, 1, 1, 0, 31), At(2031, 1, 1, 1, 0)), 0);
  EXPECT_EQ(Check(list, At(2030, 12, 31, 22, 0), At(2030, 12, 31, 23, 29)), 0);
  EXPECT_EQ(Check(list, At(2028, 2, 29, 0, 59), At(2028, 3, 1, 0, 0)), kReservationOverlap);
  EXPECT_EQ(Check(list, At(2028, 2, 29, 1, 1), At(2028, 3, 1, 0, 0)), 0);
  // 2030 has no 29 February: the C library carries the day into March.
  EXPECT_EQ(Check(list, At(2030, 2, 29, 12, 0), At(2030, 3, 1, 11, 0)), kReservationStartAfterEnd);
}

TEST(ValidateReservation, AcrossDaylightSavingChanges) {
  // Must come before the first CTime: the zone in force at the conversion decides the result.
  TimeZone berlin("Europe/Berlin");
  CList<CChannelItem> list;
  // 2030-03-31: clocks go from 02:00 to 03:00; 2030-10-27: from 03:00 back to 02:00.
  list.AddTail(Reservation(At(2030, 3, 31, 1, 0), At(2030, 3, 31, 4, 0)));
  list.AddTail(Reservation(At(2030, 10, 27, 0, 30), At(2030, 10, 27, 1, 45)));
  // In UTC the spring entry runs from 00:00 to 02:00, as 04:00 is already summer time. The bounds
  // still behave as on any other day: 04:00 collides and 04:01 is free.
  EXPECT_EQ(Check(list, At(2030, 3, 31, 3, 59), At(2030, 3, 31, 5, 0)), kReservationOverlap);
  EXPECT_EQ(Check(list, At(2030, 3, 31, 4, 0), At(2030, 3, 31, 5, 0)), kReservationOverlap);
  EXPECT_EQ(Check(list, At(2030, 3, 31, 4, 1), At(2030, 3, 31, 5, 0)), 0);
  EXPECT_EQ(Check(list, At(2030, 3, 31, 0, 0), At(2030, 3, 31, 0, 59)), 0);
  // The spring night is an hour short: 01:00 to 04:00 lasts two hours.
  EXPECT_EQ(CTime(At(2030, 3, 31, 4, 0), -1) - CTime(At(2030, 3, 31, 1, 0), -1), CTimeSpan(2 * 3600));
  // The autumn night is an hour long: 01:00 to 04:00 lasts four hours.
  EXPECT_EQ(CTime(At(2030, 10, 27, 4, 0), -1) - CTime(At(2030, 10, 27, 1, 0), -1), CTimeSpan(4 * 3600));
  EXPECT_EQ(Check(list, At(2030, 10, 27, 1, 45), At(2030, 10, 27, 4, 0)), kReservationOverlap);
  EXPECT_EQ(Check(list, At(2030, 10, 27, 1, 46), At(2030, 10, 27, 4, 0)), 0);

  CList<CChannelItem> sorted;
  // Added in the wrong order, so the sort has to swap them; their starts lie on either side of the
  // change.
  sorted.AddTail(Reservation(At(2030, 10, 27, 4, 0), At(2030, 10, 27, 5, 0), u"later"));
  sorted.AddTail(Reservation(At(2030, 10, 27, 1, 59), At(2030, 10, 27, 3, 0), u"earlier"));
  SortReservations(&sorted, FALSE);
  EXPECT_EQ(sorted.GetHead().station, CString(u"earlier"));
}

TEST(SortReservations, AscendingAndDescending) {
  CList<CChannelItem> list;
  // The order needs the whole date: by day or by month alone, 31 January or 31 December would land
  // in the wrong place.
  list.AddTail(Reservation(At(2031, 1, 1, 0, 0), At(2031, 1, 1, 1, 0), u"new year"));
  list.AddTail(Reservation(At(2030, 12, 31, 23, 0), At(2030, 12, 31, 23, 30), u"new year's eve"));
  list.AddTail(Reservation(At(2030, 2, 1, 9, 0), At(2030, 2, 1, 10, 0), u"february"));
  list.AddTail(Reservation(At(2030, 1, 31, 9, 0), At(2030, 1, 31, 10, 0), u"january"));
  // A new item has channel 0 and state 1. These other values show that the fields travel with the
  // entry as it moves from the tail to the head.
  list.GetTail().channel = 5;
  list.GetTail().state = 0;

  SortReservations(&list, FALSE);
  const WCHAR* ascending[] = {u"january", u"february", u"new year's eve", u"new year"};
  POSITION pos = list.GetHeadPosition();
  for (const WCHAR* name : ascending) EXPECT_EQ(list.GetNext(pos).station, CString(name));
  // Entries move whole.
  EXPECT_EQ(list.GetHead().channel, 5);
  EXPECT_EQ(list.GetHead().state, 0);
  EXPECT_EQ(list.GetHead().kind, CString(u"Video"));
  EXPECT_EQ(list.GetHead().end.wHour, 10);

  SortReservations(&list, TRUE);
  EXPECT_EQ(list.GetHead().station, CString(u"new year"));
  EXPECT_EQ(list.GetTail().station, CString(u"january"));

  CList<CChannelItem> one;
  one.AddTail(Reservation(At(2030, 1, 1, 0, 0), At(2030, 1, 1, 1, 0)));
  SortReservations(&one, TRUE);
  EXPECT_EQ(one.GetCount(), 1);

  // The two differ only in their end, which takes no part in the comparison.
  CChannelItem a = Reservation(At(2030, 1, 1, 0, 0), At(2030, 1, 1, 1, 0));
  CChannelItem b = Reservation(At(2030, 1, 1, 0, 0), At(2030, 1, 2, 1, 0));
  EXPECT_EQ(CompareReservationStartAsc(&a, &b), 0);
  // One minute later is enough to put b behind a in ascending order and before it in descending
  // order.
  b.start.wMinute = 1;
  EXPECT_LT(CompareReservationStartAsc(&a, &b), 0);
  EXPECT_GT(CompareReservationStartDesc(&a, &b), 0);
}

TEST(ChannelItem, DefaultsAndSetters) {
  CChannelItem item;
  EXPECT_EQ(item.state, 1);
  EXPECT_EQ(item.channel, 0);
  // Leftover values show what the setters touch: the seconds are reset to 0, while the
  // milliseconds keep their 7.
  item.end.wSecond = 30;
  item.end.wMilliseconds = 7;
  item.SetEnd(2030, 1, 2, 3, 4);
  item.start.wSecond = 59;
  item.SetStart(2030, 1, 1, 23, 5);
  EXPECT_EQ(item.end.wDay, 2);
  EXPECT_EQ(item.end.wHour, 3);
  EXPECT_EQ(item.end.wSecond, 0);
  EXPECT_EQ(item.end.wMilliseconds, 7);
  EXPECT_EQ(item.start.wSecond, 0);
  EXPECT_EQ(item.start.wMinute, 5);
}

}  // namespace
