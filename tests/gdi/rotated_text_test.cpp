// Text of a turned font (the record manager's menu side bar: escapement 900,
// reading upwards): its ink, background cell and outlines turn about the
// reference point.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "canvas.h"

namespace {

// Escapement counts tenths of a degree anticlockwise, so 900 is a quarter turn. Orientation gets
// the same value so that the glyphs turn together with their line.
HFONT SideBarFont(LONG escapement) {
  return CreateFontW(16, 0, escapement, escapement, 600, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, u"Arial");
}

// The box starts inside out, so the first pixel found sets all four edges. Without ink it stays
// that way and count is 0.
struct Ink {
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  int count = 0;
};

// A pixel counts as ink from half brightness in its blue byte, which suits white text on black and
// drops faint smoothed edges. Right and bottom are exclusive: a lone pixel at (3, 5) gives the box
// 3, 5, 4, 6.
Ink InkOf(const Canvas& c) {
  Ink ink;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if ((c.At(x, y) & 0xFF) >= 128) {
        ++ink.count;
        ink.box.left = std::min<LONG>(ink.box.left, x);
        ink.box.top = std::min<LONG>(ink.box.top, y);
        ink.box.right = std::max<LONG>(ink.box.right, x + 1);
        ink.box.bottom = std::max<LONG>(ink.box.bottom, y + 1);
      }
  return ink;
}

TEST(RotatedText, ReadsUpwardsFromTheReferencePoint) {
  // The canvases have swapped sides, because the turned text starts near the bottom at (10, 90)
  // and runs up.
  Canvas flat(100, 40), turned(40, 100);
  for (Canvas* c : {&flat, &turned}) {
    c->Fill(0);
    SetBkMode(c->dc(), TRANSPARENT);
    SetTextColor(c->dc(), RGB(255, 255, 255));
  }
  HFONT level = SideBarFont(0), up = SideBarFont(900);
  HGDIOBJ oldFlat = SelectObject(flat.dc(), level);
  HGDIOBJ oldTurned = SelectObject(turned.dc(), up);
  ASSERT_TRUE(TextOutW(flat.dc(), 10, 10, u"Menu", 4));
  ASSERT_TRUE(TextOutW(turned.dc(), 10, 90, u"Menu", 4));
  SIZE extent{};
  GetTextExtentPoint32W(turned.dc(), u"Menu", 4, &extent);  // measured along the line, as unturned
  TEXTMETRICW m{};
  GetTextMetricsW(turned.dc(), &m);

  const Ink a = InkOf(flat), b = InkOf(turned);
  // Without enough ink the boxes would say nothing, so the test stops here.
  ASSERT_GT(a.count, 20);
  // The turned ink is the level ink turned a quarter: (x, y) -> (y, -x) about the reference points.
  EXPECT_NEAR(b.box.left - 10, a.box.top - 10, 1);
  // A level pixel at (15, 13), 5 right and 3 down from its reference point, lands near (13, 85).
  // One pixel of tolerance allows for rounding.
  EXPECT_NEAR(b.box.right - 10, a.box.bottom - 10, 1);
  EXPECT_NEAR(90 - b.box.bottom, a.box.left - 10, 1);
  EXPECT_NEAR(90 - b.box.top, a.box.right - 10, 1);
  // The extent runs along the line, so its width limits the ink's vertical run and the font height
  // its horizontal one.
  EXPECT_LE(b.box.bottom - b.box.top, extent.cx);
  EXPECT_LE(b.box.right - b.box.left, m.tmHeight);
  // Smoothing differs between the two directions, so the counts may differ by an eighth.
  EXPECT_NEAR(b.count, a.count, a.count / 8);
  SelectObject(flat.dc(), oldFlat);
  SelectObject(turned.dc(), oldTurned);
  DeleteObject(level);
  DeleteObject(up);
}

TEST(RotatedText, OpaqueBackgroundFillsTheTurnedCell) {
  Canvas c(40, 60);
  c.Fill(0);
  HFONT up = SideBarFont(900);
  HGDIOBJ old = SelectObject(c.dc(), up);
  SetBkMode(c.dc(), OPAQUE);
  SetBkColor(c.dc(), RGB(0, 0, 255));
  SIZE extent{};
  // Blanks leave no ink, so the blue found below can only be background.
  GetTextExtentPoint32W(c.dc(), u"  ", 2, &extent);
  ASSERT_TRUE(TextOutW(c.dc(), 10, 50, u"  ", 2));
  // The cell runs right by its height and up by its width from (10, 50).
  EXPECT_EQ(c.At(10 + extent.cy / 2, 50 - extent.cx / 2) & 0xFFFFFF, 0x0000FFu);
  // These three points lie just below, left and right of the cell and must stay black.
  EXPECT_EQ(c.At(10 + extent.cy / 2, 52) & 0xFFFFFF, 0u);
  EXPECT_EQ(c.At(8, 50 - extent.cx / 2) & 0xFFFFFF, 0u);
  EXPECT_EQ(c.At(10 + extent.cy + 2, 50 - extent.cx / 2) & 0xFFFFFF, 0u);
  SelectObject(c.dc(), old);
  DeleteObject(up);
}

// Between BeginPath and EndPath the text is recorded as outlines and not drawn. The first GetPath
// asks only for the number of points, the second fills the arrays.
std::vector<POINT> OutlineOf(HDC dc, int x, int y) {
  BeginPath(dc);
  TextOutW(dc, x, y, u"Ab", 2);
  EndPath(dc);
  std::vector<POINT> points(GetPath(dc, nullptr, nullptr, 0));
  std::vector<BYTE> types(points.size());
  GetPath(dc, points.data(), types.data(), static_cast<int>(points.size()));
  return points;
}

TEST(RotatedText, OutlinesTurnWithTheText) {
  // The tiny canvas does not matter, since the path may lie outside it.
  Canvas c(8, 8);
  HFONT level = SideBarFont(0), up = SideBarFont(900);
  // Opaque mode would add the background cell to the path.
  SetBkMode(c.dc(), TRANSPARENT);
  HGDIOBJ old = SelectObject(c.dc(), level);
  const std::vector<POINT> flat = OutlineOf(c.dc(), 10, 10);
  SelectObject(c.dc(), up);
  const std::vector<POINT> turned = OutlineOf(c.dc(), 10, 90);
  // Equal counts let the points be compared one by one by index.
  ASSERT_EQ(flat.size(), turned.size());
  ASSERT_FALSE(flat.empty());
  for (size_t i = 0; i < flat.size(); ++i) {
    EXPECT_NEAR(turned[i].x - 10, flat[i].y - 10, 1) << i;
    EXPECT_NEAR(90 - turned[i].y, flat[i].x - 10, 1) << i;
  }
  SelectObject(c.dc(), old);
  DeleteObject(level);
  DeleteObject(up);
}

}  // namespace
