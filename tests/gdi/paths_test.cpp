// Paths: brackets and their errors, lines and polygons as figures, and the
// glyph outlines text adds, as the caption rasterizer reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas.h"

namespace {

// Captures what GDI calls record between BeginPath and EndPath and checks the points and type
// bytes GetPath returns. TextPath wraps one TextOutW in a whole bracket and hands back ReadPath's
// copy, which ExpectWellFormedFigures and Bounds then examine. The two vectors run in parallel:
// the type at an index belongs to the point at that index. A DC holds one path at a time, so a
// copy must be taken before the next BeginPath. Font, alignment and spacing are read from the DC,
// so tests set them before capturing.
struct Path {
  std::vector<POINT> points;
  std::vector<BYTE> types;
};

// Asks GetPath twice: a size of 0 returns only the count, then the buffers are filled. Both -1 (no
// finished path) and 0 (an empty one) give an empty Path, but only -1 fails the expectation.
Path ReadPath(HDC dc) {
  Path path;
  const int count = GetPath(dc, nullptr, nullptr, 0);
  EXPECT_GE(count, 0);
  if (count <= 0) return path;
  path.points.resize(count);
  path.types.resize(count);
  EXPECT_EQ(GetPath(dc, path.points.data(), path.types.data(), count), count);
  return path;
}

// A positive height is the height of the character cell, not of the letters alone. The caller owns
// the font and deletes it.
HFONT MakeFont(int height, const char16_t* face, int weight = FW_NORMAL, BYTE italic = FALSE) {
  return CreateFontW(height, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

// The DC's font must be selected beforehand. Each bracket call has to succeed even when the text
// adds no points, as with a single space.
Path TextPath(HDC dc, int x, int y, const char16_t* text) {
  EXPECT_TRUE(BeginPath(dc));
  EXPECT_TRUE(TextOutW(dc, x, y, text, static_cast<int>(std::char_traits<char16_t>::length(text))));
  EXPECT_TRUE(CloseFigure(dc));
  EXPECT_TRUE(EndPath(dc));
  return ReadPath(dc);
}

// Every figure starts with a move and ends closed; Béziers come in threes.
void ExpectWellFormedFigures(const Path& path) {
  ASSERT_FALSE(path.types.empty());
  EXPECT_EQ(path.types.front(), PT_MOVETO);
  for (size_t i = 0; i < path.types.size();) {
    // The close flag is or-ed into the type of a figure's last point, so it is masked off before
    // kinds are compared.
    const BYTE kind = path.types[i] & ~PT_CLOSEFIGURE;
    if (kind == PT_BEZIERTO) {
      ASSERT_LE(i + 3, path.types.size());
      EXPECT_EQ(path.types[i + 1] & ~PT_CLOSEFIGURE, PT_BEZIERTO);
      EXPECT_EQ(path.types[i + 2] & ~PT_CLOSEFIGURE, PT_BEZIERTO);
      i += 3;
    } else {
      EXPECT_TRUE(kind == PT_LINETO || kind == PT_MOVETO) << int(kind);
      ++i;
    }
    // The index now stands on the next segment, so the entry before it is the last point of the
    // one just checked.
    if (i < path.types.size() && path.types[i] == PT_MOVETO) {
      EXPECT_TRUE(path.types[i - 1] & PT_CLOSEFIGURE) << i;
    }
  }
  EXPECT_TRUE(path.types.back() & PT_CLOSEFIGURE);
}

RECT Bounds(const Path& path) {
  // Inverted extremes let the first point set all four sides; an empty path would leave them
  // inverted. Right and bottom are the largest coordinates themselves, not one past them.
  RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const POINT& p : path.points) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

TEST(Paths, BracketErrorsAndLifetime) {
  Canvas c(8, 8);
  POINT p[1];
  BYTE t[1];
  // Cleared so that the code read below can only come from the failing EndPath.
  SetLastError(0);
  EXPECT_FALSE(EndPath(c.dc()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CAN_NOT_COMPLETE));
  EXPECT_FALSE(CloseFigure(c.dc()));
  EXPECT_EQ(GetPath(c.dc(), nullptr, nullptr, 0), -1);  // no path at all

  ASSERT_TRUE(BeginPath(c.dc()));
  MoveToEx(c.dc(), 1, 1, nullptr);
  LineTo(c.dc(), 5, 1);
  EXPECT_EQ(GetPath(c.dc(), nullptr, nullptr, 0), -1);  // still open
  ASSERT_TRUE(EndPath(c.dc()));
  EXPECT_EQ(GetPath(c.dc(), nullptr, nullptr, 0), 2);
  EXPECT_EQ(GetPath(c.dc(), p, t, 1), -1);  // too small a buffer
  EXPECT_EQ(GetPath(c.dc(), nullptr, nullptr, 0), 2);  // reading leaves it

  ASSERT_TRUE(BeginPath(c.dc()));  // a new bracket discards the old path
  ASSERT_TRUE(EndPath(c.dc()));
  EXPECT_EQ(GetPath(c.dc(), nullptr, nullptr, 0), 0);  // an empty path is a path

  ASSERT_TRUE(AbortPath(c.dc()));
  EXPECT_EQ(GetPath(c.dc(), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetPath(nullptr, nullptr, nullptr, 0), -1);
  EXPECT_FALSE(BeginPath(nullptr));
}

TEST(Paths, LinesAndPolygonsBecomeFiguresInDeviceCoordinatesWithoutDrawing) {
  Canvas c(16, 16);
  c.Fill(0x00FFFFFF);
  // The origin shifts each recorded point by (2, 3): the logical (4, 0) is expected as (6, 3).
  SetViewportOrgEx(c.dc(), 2, 3, nullptr);
  ASSERT_TRUE(BeginPath(c.dc()));
  MoveToEx(c.dc(), 0, 0, nullptr);
  LineTo(c.dc(), 4, 0);
  LineTo(c.dc(), 4, 4);
  ASSERT_TRUE(CloseFigure(c.dc()));
  LineTo(c.dc(), 8, 8);  // no figure open: starts one at the current position
  // Polygon brings its own move and closes itself: its first corner (10, 0) comes back as (12, 3),
  // and the open line before it stays unclosed.
  const POINT triangle[] = {{10, 0}, {12, 4}, {8, 4}};
  Polygon(c.dc(), triangle, 3);
  ASSERT_TRUE(EndPath(c.dc()));
  const Path path = ReadPath(c.dc());
  const std::vector<BYTE> types = {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO, PT_LINETO,
                                   PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
  const std::vector<std::pair<int, int>> points = {{2, 3},  {6, 3},  {6, 7},  {6, 7},
                                                   {10, 11}, {12, 3}, {14, 7}, {10, 7}};
  ASSERT_EQ(path.types, types);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(path.points[i].x, points[i].first) << i;
    EXPECT_EQ(path.points[i].y, points[i].second) << i;
  }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(c.At(x, y), 0x00FFFFFFu) << x << "," << y;
}

TEST(Paths, TextAddsClosedGlyphOutlinesWhereTextOutWouldInk) {
  // The same text drawn and captured: the outline's box is the inked box.
  Canvas c(200, 90);
  c.Fill(0x00000000);
  HFONT font = MakeFont(64, u"Arial");
  HGDIOBJ old = SelectObject(c.dc(), font);
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextColor(c.dc(), RGB(255, 255, 255));
  // Captured before the real drawing, while the canvas is still black, so that any ink found next
  // would come from the capture.
  const Path path = TextPath(c.dc(), 10, 12, u"Og");
  ExpectWellFormedFigures(path);
  EXPECT_NE(std::count(path.types.begin(), path.types.end(), PT_BEZIERTO), 0);
  for (int y = 0; y < c.height(); ++y)  // nothing was drawn while capturing
    for (int x = 0; x < c.width(); ++x) ASSERT_EQ(c.At(x, y), 0u);

  ASSERT_TRUE(TextOutW(c.dc(), 10, 12, u"Og", 2));
  RECT ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  // Faint antialiased edge pixels, at 96 or below, do not count as ink. One is added on the right
  // and bottom because a pixel covers the span up to the next coordinate, where the outline's edge
  // lies.
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if ((c.At(x, y) & 0xFF) > 96) {
        ink.left = std::min<LONG>(ink.left, x);
        ink.top = std::min<LONG>(ink.top, y);
        ink.right = std::max<LONG>(ink.right, x + 1);
        ink.bottom = std::max<LONG>(ink.bottom, y + 1);
      }
  const RECT box = Bounds(path);
  EXPECT_NEAR(box.left, ink.left, 2);
  EXPECT_NEAR(box.top, ink.top, 2);  // y grows downwards from the cell's top
  EXPECT_NEAR(box.right, ink.right, 2);
  EXPECT_NEAR(box.bottom, ink.bottom, 2);  // the descender of "g"
  // The old font goes back in first, since a font should not be deleted while a DC has it
  // selected.
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

TEST(Paths, QuadraticArcsAreRaisedToEquivalentCubics) {
  // TrueType arcs have one control point q: the cubic's controls lie two
  // thirds of the way from each end towards it, so both point back at q.
  Canvas c(8, 8);
  HFONT font = MakeFont(1152, u"MS PGothic", FW_BOLD);
  HGDIOBJ old = SelectObject(c.dc(), font);
  SetBkMode(c.dc(), TRANSPARENT);
  const Path path = TextPath(c.dc(), 0, 0, u"あO");
  ExpectWellFormedFigures(path);
  int curves = 0;
  // Starts at 1 because a curve begins at the point before its three entries.
  for (size_t i = 1; i + 2 < path.types.size(); ++i) {
    if ((path.types[i] & ~PT_CLOSEFIGURE) != PT_BEZIERTO) continue;
    const POINT p0 = path.points[i - 1], c1 = path.points[i], c2 = path.points[i + 1], p3 = path.points[i + 2];
    // Both sides recover q. With p0 = 0, q = 90 and p3 = 30 the controls are 60 and 70: 0 + 1.5 *
    // 60 = 90 and 30 + 1.5 * 40 = 90. Rounding coordinates to whole numbers can move each side by
    // 1, hence the tolerance of 2.
    EXPECT_NEAR(p0.x + 1.5 * (c1.x - p0.x), p3.x + 1.5 * (c2.x - p3.x), 2.0) << i;
    EXPECT_NEAR(p0.y + 1.5 * (c1.y - p0.y), p3.y + 1.5 * (c2.y - p3.y), 2.0) << i;
    ++curves;
    // Together with the loop's own step this passes the whole triple.
    i += 2;
  }
  // Keeps the test from passing because no curve was found.
  EXPECT_GT(curves, 8);
  // The caption words' scale: glyphs of a 1152-pixel cell span hundreds of pixels.
  const RECT box = Bounds(path);
  EXPECT_GT(box.right - box.left, 1000);
  EXPECT_GT(box.bottom - box.top, 600);
  EXPECT_GE(box.top, 0);
  EXPECT_LE(box.bottom, 1152);
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

TEST(Paths, CharacterExtraAndAlignmentMoveTheOutlines) {
  Canvas c(8, 8);
  HFONT font = MakeFont(40, u"Arial");
  HGDIOBJ old = SelectObject(c.dc(), font);
  SetBkMode(c.dc(), TRANSPARENT);
  SIZE one{};
  // Measured before the extra spacing is set, so the width is the plain advance of one letter.
  GetTextExtentPoint32W(c.dc(), u"I", 1, &one);
  const Path single = TextPath(c.dc(), 0, 0, u"I");
  ASSERT_FALSE(single.points.empty());

  SetTextCharacterExtra(c.dc(), 7);
  const Path pair = TextPath(c.dc(), 0, 0, u"II");
  ASSERT_EQ(pair.points.size(), 2 * single.points.size());
  const size_t n = single.points.size();
  for (size_t i = 0; i < n; ++i) {
    // The second letter starts one advance plus the extra further on: an advance of 11 would put
    // it 18 to the right.
    EXPECT_EQ(pair.points[n + i].x, single.points[i].x + one.cx + 7) << i;
    EXPECT_EQ(pair.points[n + i].y, single.points[i].y) << i;
  }
  // Back to 0, or the spacing would also count in the right-aligned width below.
  SetTextCharacterExtra(c.dc(), 0);

  TEXTMETRICW m{};
  GetTextMetricsW(c.dc(), &m);
  // The point (100, 50) now marks the right end of the baseline, so the cell starts one advance to
  // its left and one ascent above it.
  SetTextAlign(c.dc(), TA_BASELINE | TA_RIGHT);
  const Path moved = TextPath(c.dc(), 100, 50, u"I");
  ASSERT_EQ(moved.points.size(), n);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(moved.points[i].x, single.points[i].x + 100 - one.cx);
    EXPECT_EQ(moved.points[i].y, single.points[i].y + 50 - m.tmAscent);
  }
  SetTextAlign(c.dc(), TA_TOP | TA_LEFT);
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

// A space has no outline, yet the bracket still ends in a readable path of 0 points rather than an
// error.
TEST(Paths, BlankTextGivesAnEmptyPath) {
  Canvas c(8, 8);
  HFONT font = MakeFont(30, u"MS PGothic");
  HGDIOBJ old = SelectObject(c.dc(), font);
  const Path path = TextPath(c.dc(), 0, 0, u" ");
  EXPECT_TRUE(path.points.empty());
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

}  // namespace
