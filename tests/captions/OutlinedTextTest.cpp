// Caption text drawn with GDI: the outline passes of the wide and the narrow
// outline around the body, checked as pixel tables of a framebuffer.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <utility>
#include <vector>

#include "../gdi/canvas.h"
#include "OutlinedText.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr char16_t kText[] = u"口a";
// Counts the characters without the terminator that the array also holds.
constexpr int kLength = 2;

HFONT Gothic(int weight) {
  return CreateFontW(-20, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS PGothic");
}

using Pixels = std::set<std::pair<int, int>>;

Pixels Inked(const Canvas& c) {
  Pixels inked;
  // The alpha byte is masked off, because GDI may change it while painting and it would then count
  // as ink.
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if ((c.At(x, y) & 0xFFFFFF) != 0) inked.insert({x, y});
  return inked;
}

// The run drawn in white with the given outline type in red.
void Draw(Canvas& c, HFONT font, int outlineType, RECT* run) {
  // Clearing first keeps the ink of an earlier outline type out of the next comparison.
  c.Fill(kBlack);
  HGDIOBJ old = SelectObject(c.dc(), font);
  SetTextColor(c.dc(), RGB(255, 255, 255));
  SetBkMode(c.dc(), TRANSPARENT);
  *run = RECT{10, 10, 110, 50};
  // run goes in as the box and comes back with the width of the text, which the caller compares
  // with the measured extent.
  DrawOutlinedText(run, c.dc(), kLength, kText, font, RGB(255, 0, 0), outlineType);
  SelectObject(c.dc(), old);
}

TEST(OutlinedText, OutlinePassesSurroundTheBodyAtTheTablesOffsets) {
  HFONT font = Gothic(FW_NORMAL);
  Canvas c(120, 50);
  RECT run;
  Draw(c, font, -1, &run);
  // Type -1 draws no outline, so this is the body alone, from which the expected pictures are
  // built.
  const Pixels body = Inked(c);
  ASSERT_GT(body.size(), 40u);
  SIZE extent{};
  // The extent is measured with the DC's font, and Draw has already put the old one back.
  HGDIOBJ old = SelectObject(c.dc(), font);
  GetTextExtentPoint32W(c.dc(), kText, kLength, &extent);
  SelectObject(c.dc(), old);
  EXPECT_EQ(run.left, 10);
  EXPECT_EQ(run.right - run.left, extent.cx);
  std::vector<std::pair<int, int>> solid;  // pixels the body covers fully
  for (const auto& p : body)
    if ((c.At(p.first, p.second) & 0xFFFFFF) == 0xFFFFFF) solid.push_back(p);
  ASSERT_FALSE(solid.empty());

  struct Row {
    int outlineType;
    std::vector<POINT> offsets;
    int line;
  };
  const std::vector<POINT> narrow = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -1}, {-1, 0}, {1, 0}, {0, 1}, {2, 1}, {1, 2}};
  // The wide outline is the ten narrow offsets followed by 15 more, 25 in all.
  std::vector<POINT> wide = narrow;
  for (POINT p : std::vector<POINT>{{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {-1, 2}, {0, -2}, {-2, 0}, {2, 0},
                                     {0, 2}, {3, 0}, {3, 1}, {2, 2}, {0, 3}, {1, 3}})
    wide.push_back(p);
  const Row rows[] = {
      {-1, {}, __LINE__},
      {0, narrow, __LINE__},
      {1, wide, __LINE__},
      {7, narrow, __LINE__},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Draw(c, font, row.outlineType, &run);
    // The expected ink is the body joined with a copy of it moved by each offset: a body pixel at
    // (20, 15) and offset (3, 1) add (23, 16).
    Pixels expected = body;
    for (POINT o : row.offsets)
      for (const auto& p : body) expected.insert({p.first + o.x, p.second + o.y});
    EXPECT_EQ(Inked(c), expected);
    // The body is painted last, so pixels it covers fully stay pure white, with no red from the
    // passes below.
    for (const auto& p : solid) EXPECT_EQ(c.At(p.first, p.second) & 0xFFFFFF, 0xFFFFFFu);
    int red = 0;
    for (const auto& p : expected) red += (c.At(p.first, p.second) & 0xFFFFFF) == 0xFF0000;
    // Pure red must show where there are passes and must be absent for type -1.
    EXPECT_EQ(red > 0, !row.offsets.empty());
  }
  DeleteObject(font);
}

TEST(OutlinedText, OutlinePassesRestoreFontAndColour) {
  // Two weights, so the handles differ and an outline font left selected would be noticed.
  HFONT body = Gothic(FW_NORMAL), outline = Gothic(FW_BOLD);
  Canvas c(120, 50);
  HGDIOBJ old = SelectObject(c.dc(), body);
  SetTextColor(c.dc(), RGB(1, 2, 3));
  RECT run{10, 10, 110, 50};
  DrawTextOutline(1, c.dc(), &run, kText, kLength, outline, RGB(255, 0, 0));
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_FONT), body);
  EXPECT_EQ(GetTextColor(c.dc()), RGB(1, 2, 3));
  RECT moved;
  // Index 24 is the last offset, (1, 3): left 10 + 1 = 11, top 10 + 3 = 13, right 110 + 1 = 111.
  OutlineOffsetRect(&moved, 24, &run);
  EXPECT_EQ(moved.left, 11);
  EXPECT_EQ(moved.top, 13);
  EXPECT_EQ(moved.right, 111);
  // The test's font has to leave the DC before it can be deleted.
  SelectObject(c.dc(), old);
  DeleteObject(body);
  DeleteObject(outline);
}

}  // namespace
