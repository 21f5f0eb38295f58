// The panel widgets' arithmetic: the marquee's strip and ticks, the time
// display's glyph places, the skinned sliders' positions, fills and thumbs.
#include <gtest/gtest.h>

#include <vector>

#include "DigitLayout.h"
#include "MarqueeLayout.h"
#include "SkinSliderGeometry.h"

namespace {

TEST(Marquee, TextsThatFitStandSideBySide) {
  const MarqueeLayout fits = LayOutMarquee(200, 90, 100);
  EXPECT_FALSE(fits.scrolls);
  EXPECT_EQ(fits.secondLeft, 100);
  EXPECT_TRUE(LayOutMarquee(200, 90, 101).scrolls);  // one pixel too wide
}

TEST(Marquee, StripSlidesFromTheWindowsWidthToTheWrapAndStartsAgain) {
  const MarqueeLayout strip = LayOutMarquee(200, 120, 150);
  ASSERT_TRUE(strip.scrolls);
  EXPECT_EQ(strip.stripWidth, 680);
  EXPECT_EQ(strip.firstLeft, 200);
  EXPECT_EQ(strip.secondLeft, 330);
  EXPECT_EQ(strip.startOffset, 200);
  EXPECT_EQ(strip.wrapLimit, 480);
  int offset = strip.startOffset;
  int ticks = 0;
  while (offset != 0) {
    offset = NextMarqueeOffset(offset, strip.wrapLimit);
    ++ticks;
    if (offset != 0) {
      EXPECT_LE(offset, 480);
    }
  }
  EXPECT_EQ(ticks, 141);  // 140 steps of 2 reach 480, the next starts again
  EXPECT_EQ(NextMarqueeOffset(0, 480), 2);
}

struct SameRow {
  LPCWSTR shownFirst, shownSecond, first, second;
  bool same;
  int line;
};

TEST(Marquee, ACaseOnlyChangeIsNoChange) {
  const SameRow rows[] = {
      {u"NHK", u"News 7", u"nhk", u"NEWS 7", true, __LINE__},
      {u"NHK", u"News 7", u"NHK", u"News 8", false, __LINE__},
      {u"NHK", u"", u"NHK", u"", true, __LINE__},
      {u"NHK", u"News", u"NHK", u"News 7", false, __LINE__},
      {nullptr, nullptr, u"", u"", false, __LINE__},  // nothing shown yet
  };
  for (const SameRow& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(SameMarqueeTexts(row.shownFirst, row.shownSecond, row.first, row.second), row.same);
  }
}

struct DigitRow {
  LPCWSTR text;
  std::vector<std::pair<int, int>> places;  // glyph, x
  int line;
};

TEST(Digits, GlyphsFromTheLeftUntilALetter) {
  // Digits 7 wide, ":" and "/" 3 wide; "9" never set.
  int widths[kDigitGlyphs];
  for (int& w : widths) w = 7;
  widths[10] = widths[11] = 3;
  widths[9] = -1;
  const DigitRow rows[] = {
      {u"12:34", {{1, 3}, {2, 12}, {10, 21}, {3, 26}, {4, 35}}, __LINE__},
      {u"1 2", {{1, 3}, {2, 16}}, __LINE__},  // a space: 4 more
      {u"01:2a:45", {{0, 3}, {1, 12}, {10, 21}, {2, 26}}, __LINE__},
      {u"/", {{11, 3}}, __LINE__},
      {u"191", {{1, 3}, {1, 12}}, __LINE__},  // an unset glyph takes no room
      {u"", {}, __LINE__},
      {u"x1", {}, __LINE__},
  };
  for (const DigitRow& row : rows) {
    SCOPED_TRACE(row.line);
    std::vector<std::pair<int, int>> places;
    for (const DigitPlace& p : LayOutDigits(row.text, widths)) places.push_back({p.glyph, p.x});
    EXPECT_EQ(places, row.places);
  }
}

struct PointRow {
  int range, width, bottom, thumb;
  bool horizontal;
  POINT point;
  int expected;
  int line;
};

TEST(SkinSliders, PositionFromThePointer) {
  const PointRow rows[] = {
      {200, 210, 10, 10, true, {105, 5}, 100, __LINE__},
      {200, 210, 10, 10, true, {0, 5}, 0, __LINE__},      // left of the travel: 0
      {200, 210, 10, 10, true, {400, 5}, 395, __LINE__},  // the trackbar keeps it in range
      {50, 70, 10, 10, true, {35, 5}, 25, __LINE__},
      {50, 20, 110, 10, false, {5, 5}, 500, __LINE__},    // vertical: from the bottom, over the width
      {50, 10, 10, 10, true, {5, 5}, 0, __LINE__},        // no room for the thumb
      {50, 8, 10, 10, true, {5, 5}, 0, __LINE__},
  };
  for (const PointRow& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(SkinSliderPosFromPoint(row.range, row.width, row.bottom, row.thumb, row.horizontal, row.point),
              row.expected);
  }
}

TEST(SkinSliders, VolumeFillAndThumb) {
  // Track 70, margins 0 and 5, thumb 10, 25 of 50.
  const int fill = VolumeFillEnd(70, 0, 5, 10, 25, 50);
  EXPECT_EQ(fill, 33);
  const POINT thumb = VolumeThumbPlace(fill, 10, 7, 70, 11, 0);
  EXPECT_EQ(thumb.x, 28);
  EXPECT_EQ(thumb.y, 1);
  EXPECT_EQ(VolumeFillEnd(70, 0, 5, 10, 0, 50), 5);
  EXPECT_EQ(VolumeFillEnd(70, 0, 5, 10, 50, 50), 60);
  EXPECT_EQ(VolumeFillEnd(70, 0, 5, 10, 25, 0), 0);        // no range: no fill
  EXPECT_EQ(VolumeThumbPlace(68, 10, 7, 70, 11, 0).x, 60);  // kept on the track
  EXPECT_EQ(VolumeThumbPlace(2, 10, 7, 70, 11, 0).x, 0);
  EXPECT_EQ(VolumeThumbPlace(30, 10, 20, 70, 11, 0).y, 0);
}

TEST(SkinSliders, SeekFillBufferAndVerticalFill) {
  EXPECT_EQ(SeekFillEnd(300, 8, 100, 200), 4 + 146);
  EXPECT_EQ(SeekFillEnd(300, 8, 0, 200), 4);
  EXPECT_EQ(SeekFillEnd(300, 8, 100, 0), 0);
  EXPECT_EQ(SeekBufferEnd(100, 200, 300), 150);
  EXPECT_EQ(SeekBufferEnd(100, 0, 300), 0);
  EXPECT_EQ(SeekFillHeight(9, 100, 200), 5);
  EXPECT_EQ(SeekFillHeight(9, 100, 0), 0);
}

}  // namespace
