// One-segment caption statements built here, read by CCaptionParser and the
// markup reader, against libaribb24's C-profile decoder.
//
// The differences by design are listed in ComparableText.h; besides them:
// - Additional symbols (0xFA to 0xFE pairs) become U+5A00 to U+5E5E for the
//   caption font, not the standard code points: they are left out here.
// - Blanks at the start of a display line are dropped by the line split, so
//   no line starts with 0x20 here.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "aribb24_oracle.h"
#include "base/unicode.h"
#include "ComparableText.h"
#include "CaptionParser.h"
#include "CaptionUnits.h"
#include "ColorNames.h"
#include "MarkupLine.h"
#include "SplitMarkupLines.h"

namespace {

constexpr BYTE kDrcsCode = 0x21;

// Foreground colours BKF to WHF as COLORREFs.
const COLORREF kAribColours[8] = {
    0x000000, 0x0000FF, SwapColorRefOrder(0x32CD32), 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

struct Statement {
  Bytes body;
  std::vector<Bytes> lineBytes;                  // the body bytes of each display line
  std::vector<std::vector<ExpectedMark>> marks;  // colour marks of each line
  int waitMs = 0;
};

class StatementMaker {
 public:
  explicit StatementMaker(unsigned seed) : m_random(seed) {}

  Statement Make() {
    Statement s;
    bool colourOpen = false;
    const int lines = Pick(1, 3);
    for (int line = 0; line < lines; ++line) {
      if (line > 0) s.body.push_back(0x0D);
      Bytes bytes;
      std::vector<ExpectedMark> marks;
      int position = 0;
      const int runs = Pick(1, 4);
      for (int run = 0; run < runs; ++run) {
        if (Pick(0, 2) > 0) {
          const int colour = Pick(0, 7);
          s.body.push_back(static_cast<BYTE>(0x80 + colour));
          if (colourOpen) marks.push_back({position, false, 0});
          marks.push_back({position, true, kAribColours[colour]});
          colourOpen = true;
        }
        const int chars = Pick(1, 8);
        for (int k = 0; k < chars; ++k) {
          const Bytes c = Character(position == 0);
          s.body.insert(s.body.end(), c.begin(), c.end());
          bytes.insert(bytes.end(), c.begin(), c.end());
          ++position;
        }
      }
      s.lineBytes.push_back(bytes);
      s.marks.push_back(marks);
    }
    if (Pick(0, 1)) {
      const int tenths = Pick(1, 63);
      s.body.insert(s.body.end(), {0x9D, 0x20, static_cast<BYTE>(0x40 + tenths)});
      s.waitMs = tenths * 100;
    }
    return s;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

  // One character: a GR pair (symbols, alphanumerics, kana, kanji), a blank or a DRCS.
  Bytes Character(bool lineStart) {
    switch (Pick(0, 9)) {
      case 0: return {static_cast<BYTE>(0xA1), static_cast<BYTE>(0xA1 + Pick(0, 93))};
      case 1: return {static_cast<BYTE>(0xA3), static_cast<BYTE>(0xB0 + Pick(0, 9))};
      case 2: return {static_cast<BYTE>(0xA3), static_cast<BYTE>(0xC1 + Pick(0, 25))};
      case 3: return {static_cast<BYTE>(0xA4), static_cast<BYTE>(0xA1 + Pick(0, 82))};
      case 4: return {static_cast<BYTE>(0xA5), static_cast<BYTE>(0xA1 + Pick(0, 85))};
      case 5: return lineStart ? Bytes{0xA1, 0xA1} : Bytes{0x20};
      case 6: return {kDrcsCode};
      default: return {static_cast<BYTE>(0xB0 + Pick(0, 0x4E - 0x30)), static_cast<BYTE>(0xA1 + Pick(0, 93))};
    }
  }

  std::mt19937 m_random;
};

// libaribb24's reading of one line, with one character per pair.
std::u16string Expected(const Bytes& lineBytes) {
  return PelkoUtf8ToUtf16(aribb24oracle::DecodeStatementBody(lineBytes.data(), lineBytes.size()));
}

}  // namespace

TEST(CaptionOracle, StatementTextColoursAndBreaksMatchLibaribb24) {
  const Bytes drcs = DrcsUnit({DrcsCode(kDrcsCode, {DrcsFont(16, 2, {0xFF, 0xFF, 0x81, 0x81})})});
  StatementMaker maker(20261214);
  for (int n = 0; n < 300; ++n) {
    const Statement s = maker.Make();
    CCaptionParser parser;
    ASSERT_TRUE(parser.ParseDataUnits((drcs + StatementUnit(s.body)).data(),
                                      static_cast<int>(drcs.size() + 5 + s.body.size())));
    int wait = -1;
    const WCHAR* markup = parser.GetText(&wait);
    ASSERT_NE(markup, nullptr);
    EXPECT_EQ(wait, s.waitMs) << "statement " << n;

    std::vector<std::u16string> lines;
    SplitMarkupLines(markup, lines, false);
    ASSERT_EQ(lines.size(), s.lineBytes.size()) << "statement " << n;
    for (size_t i = 0; i < lines.size(); ++i) {
      CMarkupLine line(CMarkupLine::FromMarkup{}, lines[i].c_str());
      EXPECT_EQ(Comparable(line), Expected(s.lineBytes[i])) << "statement " << n << " line " << i;
      EXPECT_EQ(ColourMarks(line), s.marks[i]) << "statement " << n << " line " << i;
      for (const auto& mark : line.m_marks) {
        if (mark->record && mark->record->kind == TagRecord::kImage) {
          EXPECT_EQ(parser.FindGlyph(mark->record->src), GlyphItem(parser, 0).glyph);
          EXPECT_EQ(mark->record->width, 16);
        }
      }
    }
  }
}
