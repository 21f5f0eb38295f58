// Caption layout: display lines fitted to a width at word boundaries or
// between characters, the marks that follow the pieces, and the measures.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "MarkupBlock.h"
#include "MarkupLines.h"

namespace {

// A kanji: one em of the 24-pixel gothic, 25 pixels with the
// character extra of the fixture; the ideographic space is as wide.
std::u16string A(int n) { return std::u16string(n, u'字'); }
constexpr char16_t kSpace[] = u"\u3000";

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dc = CreateCompatibleDC(nullptr);
    m_font = CreateFontW(-24, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS PGothic");
    m_old = SelectObject(m_dc, m_font);
    SetTextCharacterExtra(m_dc, 1);
  }
  void TearDown() override {
    SelectObject(m_dc, m_old);
    DeleteObject(m_font);
    DeleteDC(m_dc);
  }
  HDC m_dc = nullptr;
  HFONT m_font = nullptr;
  HGDIOBJ m_old = nullptr;
};

// A line's text with its marks written in: [font], [/] (no record), [img].
std::u16string Show(const CMarkupLine& line) {
  std::u16string shown;
  size_t mark = 0;
  for (size_t k = 0; k <= line.m_text.size(); ++k) {
    for (; mark < line.m_marks.size() && line.m_marks[mark]->position <= static_cast<int>(k); ++mark) {
      const TagRecord* record = line.m_marks[mark]->record.get();
      shown += !record ? u"[/]" : record->kind == TagRecord::kImage ? u"[img]" : u"[font]";
    }
    if (k < line.m_text.size()) shown += line.m_text[k];
  }
  for (; mark < line.m_marks.size(); ++mark) shown += u"[lost]";
  return shown;
}

std::vector<std::u16string> Show(const CMarkupLines& lines) {
  std::vector<std::u16string> shown;
  for (const auto& line : lines) shown.push_back(Show(*line));
  return shown;
}

TEST_F(Layout, WidthsComeFromTheLayersExtentsWithCharacterExtra) {
  EXPECT_EQ(MeasureText(m_dc, A(4).c_str()).cx, 100);
  EXPECT_EQ(CMarkupLine((A(3) + kSpace + A(2)).c_str()).GetWidth(m_dc), 150);
  // An image adds its width at the font's scale, 24 / 16.
  CMarkupLine image(CMarkupLine::FromMarkup{}, (A(2) + u"<img width=16 src=00000000>").c_str());
  EXPECT_EQ(image.GetWidth(m_dc), 50 + 24);
}

TEST_F(Layout, LinesAreCutIntoPiecesThatFitTheWidth) {
  const std::u16string red = u"<font color=red>", end = u"</font>", img = u"<img width=16 src=00000000>";
  struct Row {
    std::u16string markup;
    int maxWidth;
    bool wrap;
    std::vector<std::u16string> pieces;
    int line;
  };
#define ROW(markup, maxWidth, wrap, ...) Row{markup, maxWidth, wrap, {__VA_ARGS__}, __LINE__}
  const std::u16string sp = kSpace;
  const Row rows[] = {
      // Narrower than maxWidth: kept whole.
      ROW(A(11), 300, true, A(11)),
      // 500 wide in 300: target 250; the word that takes the piece to 275 stays in it.
      ROW(A(6) + sp + A(4) + sp + A(8), 300, true, A(6) + sp + A(4), A(8)),
      // One word of 700 in 300: cut between characters with target 233 (10 characters each).
      ROW(A(28), 300, true, A(10), A(10), A(8)),
      ROW(A(28), 300, false, A(10), A(10), A(8)),
      ROW(A(6) + sp + A(22), 300, false, A(6) + sp + A(3), A(10), A(9)),
      // Exactly maxWidth is cut: one piece between characters, two at the last break.
      ROW(A(5) + sp + A(6), 300, false, A(5) + sp + A(6)),
      ROW(A(5) + sp + A(6), 300, true, A(5) + sp, A(6)),
      // A long word after a short one hands the whole line to the even cut.
      ROW(A(2) + sp + A(20), 200, true, A(2) + sp + A(5), A(8), A(7)),
      // Marks follow their characters; one on a dropped break goes to the next piece.
      ROW(A(6) + sp + A(4) + sp + red + A(8) + end, 300, true, A(6) + sp + A(4), u"[font]" + A(8) + u"[/]"),
      ROW(A(6) + sp + A(4) + red + sp + A(8), 300, true, A(6) + sp + A(4), u"[font]" + A(8)),
      ROW(red + A(5) + sp + end + A(6), 300, true, u"[font]" + A(5) + sp, u"[/]" + A(6)),
      // An image behind the last character survives an even cut with no rest.
      ROW(A(6) + img, 60, false, A(3), A(3) + u"[/][img]"),
      ROW(A(6) + img, 60, true, A(3), A(3) + u"[/][img]"),
      // An image only line narrower than maxWidth stays.
      ROW(img, 60, true, u"[/][img]"),
      // Nothing in, nothing out; maxWidth 0 counts as 1.
      ROW(u"", 300, true),
      ROW(A(2), 0, false, A(1), A(1)),
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    for (bool newlineBreaks : {false, true}) {
      CMarkupLines lines(m_dc, row.maxWidth, row.wrap, row.markup.c_str(), newlineBreaks);
      EXPECT_EQ(Show(lines), row.pieces);
    }
  }
}

TEST_F(Layout, EveryPieceButTheLastOfAnEvenCutReachesTheTarget) {
  CMarkupLine line((A(3) + u" ab c d  " + A(7)).c_str());
  CMarkupLines out;
  SplitLineEvenly(line, m_dc, 60, out);
  ASSERT_GE(out.size(), 2u);
  std::u16string joined;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i + 1 < out.size()) {
      EXPECT_GE(MeasureText(m_dc, out[i]->m_text.c_str()).cx, 60);
    }
    joined += out[i]->m_text;
  }
  EXPECT_EQ(joined, line.m_text);
}

TEST_F(Layout, ListsAreMeasuredClonedAndCleared) {
  CMarkupLines none(m_dc, 300, true, u"", false);
  EXPECT_EQ(GetMaxLineWidth(m_dc, none), 0);
  EXPECT_EQ(GetMaxHeightLine(m_dc, none), 0);

  CMarkupLines image(m_dc, 300, true, u"<img width=16 src=00000000>", false);
  ASSERT_EQ(image.size(), 1u);
  EXPECT_EQ(GetMaxHeightLine(m_dc, image), MeasureText(m_dc, u"").cy);
  EXPECT_EQ(GetMaxLineWidth(m_dc, image), 24);

  CMarkupBlock block;
  block.m_lines.Assign(CMarkupLines(m_dc, 300, true, (A(2) + u"<br><font color=red>" + A(5)).c_str(), false));
  ASSERT_EQ(block.m_lines.size(), 2u);
  EXPECT_EQ(Show(*block.m_lines[1]), u"[font]" + A(5));
  EXPECT_EQ(block.GetWidth(m_dc), 125);
  EXPECT_EQ(block.GetLineHeight(m_dc), MeasureText(m_dc, A(1).c_str()).cy);

  CMarkupLines more;
  AppendMarkupLines(more, block.m_lines);
  AppendMarkupLines(more, image);
  EXPECT_EQ(Show(more), (std::vector<std::u16string>{A(2), u"[font]" + A(5), u"[/][img]"}));
  block.m_lines.Clear();
  EXPECT_EQ(block.GetWidth(m_dc), 0);
  DeleteMarkupLines(more);
  EXPECT_TRUE(more.empty());
}

}  // namespace
