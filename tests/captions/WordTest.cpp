// Caption words: the big font they capture from, their flags and joins,
// masks reused while the subsample phase stays, the rotation, and two
// threads painting words at once, each on its own device context.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <thread>
#include <vector>

#include "Text.h"

namespace {

// A word whose path and mask placement a test can see.
class ProbeText : public CText {
 public:
  using CText::CText;
  // The types are kept parallel to the points, one each. No figure is opened with PT_MOVETO, which
  // is enough for a test that only transforms the points and reads them back.
  void SetPath(std::vector<POINT> points) {
    m_pathPoints = std::move(points);
    m_pathTypes.assign(m_pathPoints.size(), PT_LINETO);
  }
  const std::vector<POINT>& Points() const { return m_pathPoints; }
  int MaskOffsetX() const { return m_maskOffsetX; }
  // Only the address is of interest: an unchanged one shows that the mask buffer was kept.
  const BYTE* MaskBytes() const { return m_masks.data(); }
};

// The extent is measured from the origin and not from the leftmost or topmost point, so negative
// coordinates count as 0.
POINT PathExtent(const std::vector<POINT>& points) {
  POINT extent{0, 0};
  for (const POINT& p : points) {
    extent.x = std::max<LONG>(extent.x, p.x);
    extent.y = std::max<LONG>(extent.y, p.y);
  }
  return extent;
}

TEST(Word, DefaultStyleCapturesFromA1152PixelFontAndScalesTo105Percent) {
  HDC dc = CreateCompatibleDC(nullptr);
  const CTextStyle style;
  ProbeText word(dc, style, u"字a", 0, true);
  // The word keeps its own style with the size enlarged 64 times, 18 * 64 = 1152, so one pixel of
  // the caption is 64 path units.
  EXPECT_EQ(word.m_style.m_fontSize, 1152.0);

  // The same font opened by hand supplies the expected metrics; weight and character set repeat
  // the style's defaults.
  HFONT big = CreateFontW(1152, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                          u"MS PGothic");
  HGDIOBJ old = SelectObject(dc, big);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"字a", 2, &extent);
  // GDI does not delete a font properly while it is selected into a context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(big);
  // Dividing by 8 with rounding turns 64ths of a pixel into 8ths, and only then is the scale
  // applied and the fraction cut off. An ascent of 990 gives 994 >> 3 = 124, and 124 * 1.05 =
  // 130.2 becomes 130.
  EXPECT_EQ(word.m_ascent, static_cast<int>(((metrics.tmAscent + 4) >> 3) * 1.05));
  EXPECT_EQ(word.m_descent, static_cast<int>(((metrics.tmDescent + 4) >> 3) * 1.05));
  // The width is scaled before it is rounded, and the order shows: an extent of 1147 gives 1208 >>
  // 3 = 151, while the ascent's order would give 143 * 1.05, cut to 150.
  EXPECT_EQ(word.m_width, static_cast<int>(1.05 * extent.cx + 4) >> 3);

  ASSERT_TRUE(word.MakePath());
  const POINT before = PathExtent(word.Points());
  // Rules out an empty path, whose extent of 0 would pass the two ratio checks below.
  EXPECT_GT(before.y, 1152 / 2);
  word.Transform(0, 0);
  const POINT after = PathExtent(word.Points());
  EXPECT_NEAR(after.x, before.x * 1.05, 1);
  EXPECT_NEAR(after.y, before.y * 1.05, 1);
  DeleteDC(dc);
}

TEST(Word, FlagsAndJoins) {
  HDC dc = CreateCompatibleDC(nullptr);
  const CTextStyle style;
  struct Row {
    const char16_t* text;
    bool whitespace, lineBreak;
    int line;
  };
  // Exactly one space makes a blank word, while two spaces are ordinary text. Empty and null text
  // both mean a line break, which also counts as whitespace.
  const Row rows[] = {
      {u" ", true, false, __LINE__},
      {u"", true, true, __LINE__},
      {nullptr, true, true, __LINE__},
      {u"  ", false, false, __LINE__},
      {u"a", false, false, __LINE__},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    CText word(dc, style, row.text, 0, true);
    EXPECT_EQ(word.m_whitespace, row.whitespace);
    EXPECT_EQ(word.m_lineBreak, row.lineBreak);
    EXPECT_EQ(word.m_text, row.text ? row.text : u"");
  }

  CText joined(dc, style, u"字", 0, true);
  CText space(dc, style, u" ", 0, true);
  const int width = joined.m_width;
  ASSERT_TRUE(joined.Append(&space));
  EXPECT_EQ(joined.m_text, u"字 ");
  EXPECT_FALSE(joined.m_whitespace);
  // Joining adds the two finished widths and does not measure the combined text anew.
  EXPECT_EQ(joined.m_width, width + space.m_width);
  CTextStyle other = style;
  other.m_face[0] = u'X';
  CText otherFace(dc, other, u"b", 0, true);
  CText otherKind(dc, style, u"b", 1, true);
  CText lineEnd(dc, style, u"", 0, true);
  // A join is refused for another font, for another value of the fourth constructor argument and
  // for a line break. A refusal must leave the text as it was.
  EXPECT_FALSE(joined.Append(&otherFace));
  EXPECT_FALSE(joined.Append(&otherKind));
  EXPECT_FALSE(joined.Append(&lineEnd));
  EXPECT_EQ(joined.m_text, u"字 ");

  auto clone = joined.Clone();
  EXPECT_EQ(clone->m_text, joined.m_text);
  EXPECT_TRUE(clone->m_style.Equals(joined.m_style));
  EXPECT_EQ(clone->m_width, joined.m_width);
  EXPECT_EQ(clone->Subsamples(), 8);
  DeleteDC(dc);
}

TEST(Word, MasksStayForAWholePixelMoveAndAreRebuiltForASubsampleOne) {
  HDC dc = CreateCompatibleDC(nullptr);
  for (bool eight : {true, false}) {
    SCOPED_TRACE(eight);
    ProbeText word(dc, CTextStyle(), u"字", 0, eight);
    word.Paint(80, 40, 80, 40);
    ASSERT_TRUE(word.m_drawn);
    ASSERT_GT(word.MaskWidth(), 0);
    const int offset = word.MaskOffsetX();
    const BYTE* masks = word.MaskBytes();
    // Positions are in 8ths of a pixel at both subsample settings, so 80 to 88 is one whole pixel
    // and the phase stays 0.
    word.Paint(88, 40, 80, 40);
    EXPECT_EQ(word.MaskBytes(), masks);
    EXPECT_EQ(word.MaskOffsetX(), offset);
    EXPECT_EQ(word.m_lastPosition.x, 88);
    // 89 has phase 1, which forces new masks; the offset, one lower, shows it. The buffer's
    // address is not compared, since rebuilt masks may land in the same memory.
    word.Paint(89, 40, 80, 40);
    EXPECT_EQ(word.MaskOffsetX(), offset - 1);
    EXPECT_EQ(word.m_lastPosition.x, 89);
  }
  DeleteDC(dc);
}

TEST(Word, AngleZTurnsAboutTheOrigin) {
  HDC dc = CreateCompatibleDC(nullptr);
  CTextStyle style;
  // At 100 percent the scaling drops out and only the rotation acts on the points.
  style.m_scaleX = style.m_scaleY = 100;
  style.m_angleZ = 90;
  ProbeText word(dc, style, u"a", 0, true);
  word.SetPath({{100, 0}, {0, 0}, {-50, 20}});
  word.Transform(0, 0);
  // sin and cos of 90 * 0.017452; -99.99... + 0.5 truncates toward zero.
  EXPECT_EQ(word.Points()[0].x, 0);
  EXPECT_EQ(word.Points()[0].y, -99);
  EXPECT_EQ(word.Points()[1].x, 0);
  EXPECT_EQ(word.Points()[1].y, 0);
  // With y pointing down, a quarter turn takes (x, y) to about (y, -x), so (-50, 20) lands on (20,
  // 50).
  EXPECT_EQ(word.Points()[2].x, 20);
  EXPECT_EQ(word.Points()[2].y, 50);
  DeleteDC(dc);
}

TEST(Word, WordsWithoutTextOrFontDrawNothing) {
  HDC dc = CreateCompatibleDC(nullptr);
  CText empty(dc, CTextStyle(), u"", 0, true);
  // An empty word has no text to capture, while the blank one below does go through a capture that
  // yields no figures.
  empty.Paint(0, 0, 0, 0);
  EXPECT_FALSE(empty.m_drawn);
  EXPECT_EQ(empty.MaskWidth(), 0);
  // Only blanks: a path without figures gives no masks and draws nothing.
  CText blank(dc, CTextStyle(), u"  ", 0, true);
  blank.Paint(0, 0, 0, 0);
  EXPECT_EQ(blank.MaskWidth(), 0);
  DeleteDC(dc);
}

// Two threads make and paint words at once, each with its own context; run
// under ThreadSanitizer by hand.
TEST(Word, TwoThreadsPaintWordsEachOnItsOwnContext) {
  // The lambda captures nothing: context, style and words are local to each call, and each thread
  // fills its own vector. Anything the threads share lies inside the tested code.
  auto paint = [](const char16_t* text, std::vector<int>* widths) {
    HDC dc = CreateCompatibleDC(nullptr);
    CTextStyle style;
    for (int i = 0; i < 20; ++i) {
      CText word(dc, style, text, 0, i % 2 == 0);
      // The step of 8 * i moves whole pixels and i & 7 adds the phase, so i = 9 gives 73, phase 1.
      // Twenty rounds pass through all eight phases.
      word.Paint(8 * i + (i & 7), 16, 0, 0);
      widths->push_back(word.MaskWidth());
    }
    DeleteDC(dc);
  };
  std::vector<int> a, b;
  std::thread first(paint, u"字幕の文字", &a);
  std::thread second(paint, u"ab", &b);
  first.join();
  second.join();
  // The same words painted one after another give the reference. The vectors are read only after
  // both joins.
  std::vector<int> aloneA, aloneB;
  paint(u"字幕の文字", &aloneA);
  paint(u"ab", &aloneB);
  EXPECT_EQ(a, aloneA);
  EXPECT_EQ(b, aloneB);
}

}  // namespace
