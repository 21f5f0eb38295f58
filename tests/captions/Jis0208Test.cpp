// The shared JIS X 0208 table, against its definition and against libaribb24.
#include <gtest/gtest.h>

#include "aribb24_oracle.h"
#include "base/unicode.h"
#include "jis0208.h"

TEST(Jis0208, MapsTheRowsOfTheStandard) {
  struct Case {
    int pair;
    WCHAR unicode;
  };
  const Case cases[] = {
      {0x2121, 0x3000}, {0x2140, 0xFF3C}, {0x2141, 0xFF5E}, {0x2142, 0x2016}, {0x215D, 0x2212},
      {0x2171, 0x00A2}, {0x224C, 0x00AC}, {0x2330, 0xFF10}, {0x2422, 0x3042}, {0x2521, 0x30A1},
      {0x2840, 0x2542}, {0x3021, 0x4E9C}, {0x7426, 0x7199}, {0x2841, 0},      {0x2921, 0},
      {0x2F7E, 0},      {0x7427, 0},      {0x7521, 0},      {0x2120, 0},      {0x217F, 0},
      {0x2221, 0x25C6}, {0x222F, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Jisx0208ToUnicode(c.pair >> 8, c.pair & 0xFF), c.unicode) << std::hex << c.pair;
  }
  int mapped = 0;
  for (int row = 0; row < 256; ++row) {
    for (int cell = 0; cell < 256; ++cell) mapped += Jisx0208ToUnicode(row, cell) != 0;
  }
  EXPECT_EQ(mapped, 6879);
}

// libaribb24 decodes GR kanji pairs with a JIS X 0208 table of its own. The
// two agree on every pair except three where this system keeps iconv's
// mapping, or its one override, by design.
TEST(Jis0208, AgreesWithLibaribb24ExceptByDesign) {
  const std::pair<int, WCHAR> designedDifferences[] = {
      {0x2140, 0xFF3C},  // libaribb24: U+005C
      {0x2141, 0xFF5E},  // libaribb24: U+301C (WAVE DASH); shown as FULLWIDTH TILDE
      {0x215D, 0x2212},  // libaribb24: U+FF0D
  };
  int compared = 0;
  for (int row = 0x21; row <= 0x74; ++row) {
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      const BYTE pair[2] = {static_cast<BYTE>(row | 0x80), static_cast<BYTE>(cell | 0x80)};
      const std::u16string theirs = PelkoUtf8ToUtf16(aribb24oracle::DecodeStatementBody(pair, 2));
      const WCHAR ours = Jisx0208ToUnicode(row, cell);
      const int code = (row << 8) | cell;
      bool designed = false;
      for (const auto& [designedPair, designedCode] : designedDifferences) {
        if (designedPair == code) {
          EXPECT_EQ(ours, designedCode);
          designed = true;
        }
      }
      if (designed) continue;
      if (ours == 0) {
        EXPECT_TRUE(theirs.empty()) << std::hex << code;
      } else {
        ++compared;
        EXPECT_EQ(theirs, std::u16string(1, ours)) << std::hex << code;
      }
    }
  }
  EXPECT_EQ(compared, 6879 - 3);
}
