// Window regions of skin bitmaps against a per-pixel model, and the copy that
// leaves key-coloured pixels out.
#include <gtest/gtest.h>

#include "DrawTransparent.h"
#include "SkinRegions.h"
#include "skin_test_bitmaps.h"

namespace {

using foundation_test::BitmapPixel;
using foundation_test::MakeBitmap;
using foundation_test::PixelColour;

constexpr COLORREF kMagenta = RGB(255, 0, 255);

// The width is that of the whole strip, with its frames side by side. With excludeKey TRUE the
// region holds the pixels that differ from the key, with FALSE those that match it.
struct RegionRow {
  const char* name;
  int width, height;
  PixelColour colour;
  COLORREF key;
  int frames;
  BOOL excludeKey;
  int line;
};

// Mostly magenta with a few shapes of other colours.
COLORREF Shapes(int x, int y) {
  // A disc around (10, 8): five pixels from the centre along an axis is inside (25), six is
  // outside (36).
  if ((x - 10) * (x - 10) + (y - 8) * (y - 8) < 30) return RGB(200, 30, 30);
  if (x >= 18 && x < 25 && y % 3 == 0) return RGB(255, 0, 254);  // one step from the key
  // This black line is what the row with a black key must cut out.
  if (y == 14) return RGB(0, 0, 0);
  return kMagenta;
}

TEST(SkinRegions, RegionsHoldExactlyTheQualifyingPixelsOfTheFirstFrame) {
  // In the 101 x 60 checkerboards no two neighbours in a row match, so either colour makes 3030
  // runs of one pixel.
  const RegionRow rows[] = {
      {"shapes", 30, 16, Shapes, kMagenta, 1, TRUE, __LINE__},
      {"key colour black", 30, 16, Shapes, RGB(0, 0, 0), 1, TRUE, __LINE__},
      {"key pixels only", 30, 16, Shapes, kMagenta, 1, FALSE, __LINE__},
      {"first of three frames", 30, 16, Shapes, kMagenta, 3, TRUE, __LINE__},
      {"width not a multiple of the frames", 31, 16, Shapes, kMagenta, 4, TRUE, __LINE__},
      {"all-key frame", 12, 12, [](int, int) { return kMagenta; }, kMagenta, 1, TRUE, __LINE__},
      {"high byte of the key ignored", 30, 16, Shapes, kMagenta | 0x01000000, 1, TRUE, __LINE__},
      {"more than 2000 runs", 101, 60, [](int x, int y) { return (x + y) % 2 ? kMagenta : RGB(9, 9, 9); }, kMagenta,
       1, TRUE, __LINE__},
      {"more than 2000 runs, key pixels", 101, 60,
       [](int x, int y) { return (x + y) % 2 ? kMagenta : RGB(9, 9, 9); }, kMagenta, 1, FALSE, __LINE__},
  };
  for (const RegionRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " (line " << row.line << ")");
    HBITMAP bitmap = MakeBitmap(row.width, row.height, row.colour);
    HRGN region = BitmapToRegion(bitmap, row.key, row.frames, row.excludeKey);
    // A frame of nothing but key pixels must still give a region, though an empty one; null is the
    // answer for a missing bitmap.
    ASSERT_NE(region, nullptr);
    // Rounds down: 31 pixels in 4 frames give a frame of 7, and the columns from 7 on must stay
    // outside the region.
    const int frameWidth = row.width / row.frames;
    int wrong = 0;
    // The scan goes one pixel beyond the bitmap on each side, to catch a region that spills over
    // its edges.
    for (int y = -1; y <= row.height; ++y)
      for (int x = -1; x <= row.width; ++x) {
        bool expected = false;
        if (x >= 0 && x < frameWidth && y >= 0 && y < row.height) {
          const COLORREF c = row.colour(x, y);
          // The inequality works as an exclusive or: with excludeKey set, a pixel counts when it
          // does not match the key. Only the low 24 bits are compared, so 0x01FF00FF matches
          // 0x00FF00FF.
          expected = ((c & 0xFFFFFF) == (row.key & 0xFFFFFF)) != static_cast<bool>(row.excludeKey);
        }
        wrong += (PtInRegion(region, x, y) != FALSE) != expected;
      }
    EXPECT_EQ(wrong, 0);
    DeleteObject(region);
    DeleteObject(bitmap);
  }
}

TEST(SkinRegions, KeyZeroOrNoBitmap) {
  HBITMAP bitmap = MakeBitmap(30, 16, Shapes);
  // Key 0 means no key here: the black line in Shapes stays in, and the result is the full
  // rectangle. BitmapToRegion, in contrast, takes 0 as the colour black.
  HRGN skin = CreateSkinRegion(bitmap, 0);
  HRGN rect = CreateRectRgn(0, 0, 30, 16);
  EXPECT_TRUE(EqualRgn(skin, rect));
  HRGN shaped = CreateSkinRegion(bitmap, kMagenta);
  HRGN model = BitmapToRegion(bitmap, kMagenta, 1, TRUE);
  EXPECT_TRUE(EqualRgn(shaped, model));
  HRGN whole = CreateBitmapRectRegion(bitmap);
  EXPECT_TRUE(EqualRgn(whole, rect));
  for (HRGN r : {skin, rect, shaped, model, whole}) DeleteObject(r);
  DeleteObject(bitmap);
  EXPECT_EQ(CreateSkinRegion(nullptr, kMagenta), nullptr);
  EXPECT_EQ(CreateSkinRegion(nullptr, 0), nullptr);
  EXPECT_EQ(CreateBitmapRectRegion(nullptr), nullptr);
  EXPECT_EQ(BitmapToRegion(nullptr, kMagenta, 1, TRUE), nullptr);
}

TEST(DrawTransparentCopy, KeyPixelsLeaveTheDestinationAlone) {
  // Each pixel gets a colour of its own, so a block copied from or to the wrong place shows up.
  const PixelColour background = [](int x, int y) { return RGB(x * 8, y * 8, 100); };
  for (const bool allKey : {false, true}) {
    SCOPED_TRACE(allKey);
    HBITMAP source = MakeBitmap(20, 10, [&](int x, int y) { return allKey || (x + y) % 3 ? kMagenta : RGB(1, 2, 3); });
    HBITMAP target = MakeBitmap(30, 20, background);
    HDC sourceDC = CreateCompatibleDC(nullptr);
    HDC targetDC = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(sourceDC, source);
    HGDIOBJ oldTarget = SelectObject(targetDC, target);
    // The block at (4, 2) of the source, 10 x 6, goes to (5, 7).
    EXPECT_TRUE(DrawTransparent(targetDC, 5, 7, 10, 6, sourceDC, 4, 2, 0, 0, kMagenta));
    // White and black are what a new DC starts with; the copy must leave them so.
    EXPECT_EQ(GetBkColor(targetDC), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(targetDC), RGB(0, 0, 0));
    // A bitmap can be selected into only one DC at a time, and BitmapPixel selects the target into
    // its own.
    SelectObject(sourceDC, oldSource);
    SelectObject(targetDC, oldTarget);
    int wrong = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        // Maps a target pixel back to its source: (5, 7) comes from (4, 2), whose sum 6 divides by
        // 3, so it is copied.
        const int sx = x - 5 + 4, sy = y - 7 + 2;
        const bool inside = x >= 5 && x < 15 && y >= 7 && y < 13;
        const bool copied = inside && !allKey && (sx + sy) % 3 == 0;
        wrong += BitmapPixel(target, x, y) != (copied ? RGB(1, 2, 3) : background(x, y));
      }
    EXPECT_EQ(wrong, 0);
    DeleteDC(sourceDC);
    DeleteDC(targetDC);
    DeleteObject(source);
    DeleteObject(target);
  }
}

}  // namespace
