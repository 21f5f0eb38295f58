// The programme grid's scrolling steps and the reservation a row gives.
#include <gtest/gtest.h>

#include "GridReservation.h"
#include "GridScrolling.h"

namespace {

// `position` matters to the thumb codes only, and `line` names the failing row in the trace.
struct ScrollRow {
  int code, position, step, steps, expected, line;
};

TEST(GridScrolling, StepsFromRequestsAndTheWheel) {
  // The expected counts follow (value - 10) / 12 rounded down: 214 and 225 both give 17, and a
  // value below 10 gives 0 instead of a negative count.
  EXPECT_EQ(GridScrollSteps(10 + 12 * 17), 17);
  EXPECT_EQ(GridScrollSteps(10 + 12 * 17 + 11), 17);
  EXPECT_EQ(GridScrollSteps(5), 0);
  // With 17 steps the last valid one is 16. A page moves two steps and is held at both ends: from
  // 5 it goes to 3 or 7, but from 15 to 16. SB_ENDSCROLL keeps step 3 and ignores position 9.
  const ScrollRow rows[] = {
      {SB_THUMBPOSITION, 5, 0, 17, 5, __LINE__},   {SB_THUMBTRACK, 17, 0, 17, 16, __LINE__},  // at or past the end
      {SB_THUMBTRACK, 40, 0, 17, 16, __LINE__},    {SB_THUMBTRACK, -3, 4, 17, 0, __LINE__},
      {SB_PAGEUP, 0, 1, 17, 0, __LINE__},          {SB_PAGEUP, 0, 5, 17, 3, __LINE__},
      {SB_PAGEDOWN, 0, 5, 17, 7, __LINE__},        {SB_PAGEDOWN, 0, 15, 17, 16, __LINE__},
      {SB_LINEUP, 0, 0, 17, 0, __LINE__},          {SB_LINEDOWN, 0, 16, 17, 16, __LINE__},
      {SB_LINEDOWN, 0, 3, 17, 4, __LINE__},        {SB_ENDSCROLL, 9, 3, 17, 3, __LINE__},
      {SB_PAGEDOWN, 0, 0, 0, 0, __LINE__},         {SB_THUMBTRACK, 3, 0, 0, 0, __LINE__},  // nothing to scroll
  };
  for (const ScrollRow& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(GridStepAfterScroll(row.code, row.position, row.step, row.steps), row.expected);
  }
  // A negative delta moves forward and a positive one back. -960 is eight notches of 120 and still
  // goes only from 3 to 4.
  EXPECT_EQ(GridStepAfterWheel(-120, 3, 17), 4);
  EXPECT_EQ(GridStepAfterWheel(-960, 3, 17), 4);  // one step whatever the delta
  EXPECT_EQ(GridStepAfterWheel(120, 3, 17), 2);
}

TEST(GridReservation, ARowAcrossMidnightEndsTheNextDay) {
  // The tests run in Japan's zone.
  CChannelItem item;
  // 23:30 plus one hour is 00:30, so the day must carry from 15 to 16 while the start keeps its
  // own date.
  ASSERT_TRUE(ReservationFromRowTexts(u"2026/12/15 23:30:00", u"01:00:00", &item));
  EXPECT_EQ(item.kind, CString(u"Video"));
  EXPECT_EQ(item.start.wDay, 15);
  EXPECT_EQ(item.start.wHour, 23);
  EXPECT_EQ(item.start.wMinute, 30);
  EXPECT_EQ(item.end.wYear, 2026);
  EXPECT_EQ(item.end.wMonth, 12);
  EXPECT_EQ(item.end.wDay, 16);
  EXPECT_EQ(item.end.wHour, 0);
  EXPECT_EQ(item.end.wMinute, 30);
  // The same item is filled again. 23:45 plus 30 minutes carries through day, month and year at
  // once.
  ASSERT_TRUE(ReservationFromRowTexts(u"2026/12/31 23:45:00", u"00:30:00", &item));
  EXPECT_EQ(item.end.wYear, 2027);
  EXPECT_EQ(item.end.wMonth, 1);
  EXPECT_EQ(item.end.wDay, 1);
  EXPECT_EQ(item.end.wHour, 0);
  EXPECT_EQ(item.end.wMinute, 15);
}

TEST(GridReservation, TextsThatDoNotParseGiveNone) {
  struct Row {
    LPCWSTR start, duration;
    int line;
  };
  // Both texts need hours, minutes and seconds. Month 13 and a negative duration have the right
  // shape or nearly so, but must be refused too.
  const Row rows[] = {
      {u"2026/12/15 **:**:**", u"01:00:00", __LINE__},  // what the page writes for unknown times
      {u"2026/12/15 23:30:00", u"**:**:**", __LINE__},
      {u"2026/12/15 23:30", u"01:00:00", __LINE__},
      {u"2026/12/15 23:30:00", u"01:00", __LINE__},
      {u"", u"", __LINE__},
      {u"2026/13/15 23:30:00", u"01:00:00", __LINE__},
      {u"2026/12/15 23:30:00", u"-1:00:00", __LINE__},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // A new item for each row, so that an empty kind shows this call left it alone.
    CChannelItem item;
    EXPECT_FALSE(ReservationFromRowTexts(row.start, row.duration, &item));
    EXPECT_TRUE(item.kind.IsEmpty());
  }
}

}  // namespace
