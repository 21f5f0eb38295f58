// Tagged text runs as the programme grid and the marquee label draw them:
// where each run lands and in which colour, and the run fonts kept between
// draws.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "TagRunDrawer.h"

namespace {

constexpr int kWidth = 240, kHeight = 20;
constexpr COLORREF kText = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0);
constexpr UINT kFormat = DT_SINGLELINE | DT_NOPREFIX;

std::unique_ptr<TagMark> Mark(int position, COLORREF colour, const char16_t* face) {
  auto record = std::make_unique<TagRecord>();
  record->colour = colour;
  std::char_traits<char16_t>::copy(record->face, face, std::char_traits<char16_t>::length(face) + 1);
  return std::make_unique<TagMark>(position, std::move(record));
}

class TagRunDrawerTest : public ::testing::Test {
 protected:
  CDC dc;
  CBitmap bitmap;
  CBitmap* oldBitmap = nullptr;
  UniqueGdiObject<HFONT> base{::CreateFontW(12, 0, 0, 0, 300, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                                            ANTIALIASED_QUALITY, 0, u"MS PGothic")};
  TagRunDrawer drawer;
  TagMarkList marks;

  void SetUp() override {
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, kWidth, kHeight));
    ::ReleaseDC(nullptr, screen.Detach());
    oldBitmap = dc.SelectObject(&bitmap);
    dc.SetBkMode(TRANSPARENT);
    // "HHH" in red MS Gothic, "HHH" in the text's own font and colour, then green to the end.
    marks.push_back(Mark(3, kRed, u"MS Gothic"));
    marks.push_back(std::make_unique<TagMark>(6, nullptr));
    marks.push_back(Mark(9, kGreen, u"MS Gothic"));
    marks.push_back(std::make_unique<TagMark>(400, nullptr));  // beyond the text
  }

  void TearDown() override { dc.SelectObject(oldBitmap); }

  void Draw(TagRunDrawer::Colours colours, int runHeight = 12) {
    dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(0, 0, 0));
    dc.SetTextColor(kText);
    drawer.Draw(&dc, CString(u"HHHHHHHHHHHHHHH"), CRect(0, 0, kWidth, kHeight), kFormat, marks, base.Get(), runHeight,
                colours);
  }

  // The leftmost and rightmost columns holding a pixel of the colour (-1 without).
  std::pair<int, int> ColumnsOf(COLORREF colour, int from = 0) {
    int left = -1, right = -1;
    for (int x = from; x < kWidth; ++x)
      for (int y = 0; y < kHeight; ++y)
        if (dc.GetPixel(x, y) == colour) {
          if (left < 0) left = x;
          right = x;
          break;
        }
    return {left, right};
  }
};

TEST_F(TagRunDrawerTest, RunsFollowOneAnotherInTheMarksColoursAndFallBackAtAClose) {
  const HGDIOBJ fontBefore = dc.GetCurrentFont()->GetSafeHandle();
  Draw(TagRunDrawer::Colours::kFromMarks);
  const auto [textLeft, textRight] = ColumnsOf(kText);
  const auto [redLeft, redRight] = ColumnsOf(kRed);
  const auto [greenLeft, greenRight] = ColumnsOf(kGreen);
  ASSERT_GE(textLeft, 0);
  ASSERT_GE(redLeft, 0);
  ASSERT_GE(greenLeft, 0);
  EXPECT_LT(textLeft, redLeft);
  EXPECT_LT(redRight, greenLeft);
  // The run between the close and the green mark is in the text's colour again.
  EXPECT_GT(ColumnsOf(kText, redRight + 1).first, redRight);
  EXPECT_LT(ColumnsOf(kText, redRight + 1).first, greenLeft);
  EXPECT_GT(greenRight, textRight);
  // The DC is left as it was found.
  EXPECT_EQ(dc.GetTextColor(), kText);
  EXPECT_EQ(dc.GetCurrentFont()->GetSafeHandle(), fontBefore);

  // The grid's colours from marks, or the marquee's strip colour kept.
  Draw(TagRunDrawer::Colours::kKept);
  EXPECT_EQ(ColumnsOf(kRed).first, -1);
  EXPECT_EQ(ColumnsOf(kGreen).first, -1);
  EXPECT_EQ(ColumnsOf(kText).second, greenRight);
}

TEST_F(TagRunDrawerTest, RunFontsAreMadeOncePerFaceAndHeightAndKept) {
  struct Step {
    const char* what;
    int runHeight;
    const char16_t* extraFace;  // a mark of this face added first, or null
    int fontsMade;
    int line;
  };
  const Step steps[] = {
      {"two marks of one face", 12, nullptr, 1, __LINE__},
      {"drawn again", 12, nullptr, 1, __LINE__},
      {"another height", 16, nullptr, 2, __LINE__},
      {"another face", 12, u"MS Mincho", 3, __LINE__},
      {"an empty face keeps the font in use", 12, u"", 3, __LINE__},
  };
  for (const Step& step : steps) {
    if (step.extraFace != nullptr) marks.insert(marks.begin(), Mark(1, kRed, step.extraFace));
    Draw(TagRunDrawer::Colours::kFromMarks, step.runHeight);
    EXPECT_EQ(drawer.FontsMade(), step.fontsMade) << step.what << ", line " << step.line;
  }
}

}  // namespace
