// The caption text style: its defaults and which fields make two styles, or
// their fonts, differ.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TextStyle.h"

namespace {

TEST(TextStyle, DefaultsAreTheWhiteBoldGothic) {
  CTextStyle style;
  // Only the sum is checked: four margins of 20 give 80, but so would other splits.
  EXPECT_EQ(style.m_margins.left + style.m_margins.top + style.m_margins.right + style.m_margins.bottom, 80);
  EXPECT_EQ(style.m_alignment, 2);
  EXPECT_EQ(style.m_borderStyle, 0);
  EXPECT_EQ(style.m_outlineWidth, 1.0);
  EXPECT_EQ(style.m_shadowDepth, 0.0);
  EXPECT_EQ(style.m_colours[0], 0xFFFFFFu);
  EXPECT_EQ(style.m_colours[1], 0x00FFFFu);
  EXPECT_EQ(style.m_colours[2], 0x000000u);
  EXPECT_EQ(style.m_colours[3], 0x909090u);
  EXPECT_EQ(style.m_alphas[3], 160);
  // The OR is 0 only when all three alphas are 0, which leaves index 3 as the one that is not.
  EXPECT_EQ(style.m_alphas[0] | style.m_alphas[1] | style.m_alphas[2], 0);
  EXPECT_EQ(style.m_charSet, 1);
  EXPECT_EQ(std::u16string(style.m_face), u"MS PGothic");
  EXPECT_EQ(style.m_fontSize, 18.0);
  EXPECT_EQ(style.m_scaleX, 105.0);
  EXPECT_EQ(style.m_scaleY, 105.0);
  EXPECT_EQ(style.m_weight, 700);

  // SetDefault undoes every change.
  CTextStyle changed;
  // The face and the angle count in both comparisons and the alpha only in Equals, so the reset is
  // tried on both kinds of field.
  changed.m_face[0] = u'X';
  changed.m_alphas[2] = 9;
  changed.m_angleY = 3;
  changed.SetDefault();
  EXPECT_TRUE(changed.Equals(style));
}

// Each row changes one field of a default style. The new value must differ from the default, or
// the row would fail for the wrong reason.
TEST(TextStyle, EveryFieldCountsInEqualityAndFontFieldsInFontEquality) {
  struct Row {
    std::function<void(CTextStyle&)> change;
    bool fontField;
    int line;
  };
// __LINE__ expands where ROW is used, so a failure's trace names the row itself and not the loop
// below.
#define ROW(fontField, ...) Row{[](CTextStyle& s) { __VA_ARGS__; }, fontField, __LINE__}
  // The face "MS PGothic" fills indices 0 to 9 and has its terminator at 10. One face row
  // therefore replaces the last letter and the other overwrites the terminator.
  const Row rows[] = {
      ROW(false, s.m_margins.bottom = 21),
      ROW(false, s.m_alignment = 5),
      ROW(false, s.m_borderStyle = 1),
      ROW(false, s.m_outlineWidth = 24),
      ROW(false, s.m_shadowDepth = 1),
      ROW(false, s.m_colours[3] = 0),
      ROW(false, s.m_alphas[1] = 1),
      ROW(false, s.m_extra = 1),
      ROW(true, s.m_charSet = 128),
      ROW(true, s.m_face[9] = u'x'),   // "MS PGothix"
      ROW(true, s.m_face[10] = u'x'),  // one character longer
      ROW(true, s.m_fontSize = 24),
      ROW(true, s.m_scaleX = 100),
      ROW(true, s.m_scaleY = 100),
      ROW(true, s.m_spacing = 1),
      ROW(true, s.m_weight = 400),
      ROW(true, s.m_italic = 1),
      ROW(true, s.m_underline = 1),
      ROW(true, s.m_strikeOut = 1),
      ROW(true, s.m_angleZ = 90),
      ROW(true, s.m_angleX = 1),
      ROW(true, s.m_angleY = 1),
  };
#undef ROW
  const CTextStyle base;
  EXPECT_TRUE(CTextStyle().Equals(base));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    CTextStyle other;
    row.change(other);
    EXPECT_FALSE(other.Equals(base));
    EXPECT_FALSE(base.Equals(other));
    // FontEquals must ignore the fields that are not the font's: an outline width of 24 keeps the
    // fonts equal, while a weight of 400 makes them differ.
    EXPECT_EQ(other.FontEquals(base), !row.fontField);
  }
  // Characters behind the face's terminator do not count.
  CTextStyle tail;
  // Index 200 lies far behind the terminator at 10, so comparing the whole array byte by byte
  // would wrongly report a difference here.
  tail.m_face[200] = u'z';
  EXPECT_TRUE(tail.Equals(base));
}

}  // namespace
