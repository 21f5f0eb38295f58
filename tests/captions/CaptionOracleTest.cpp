// One-segment caption statements built here, read by CCaptionParser and the
// markup reader, against libaribb24's C-profile decoder.
//
// Differences by design, applied to this system's text before comparing:
// - 0x20 is written as a blank; libaribb24 gives U+3000.
// - JIS 0x2141, 0x2140, 0x215D follow iconv (with the wave dash shown as
//   FULLWIDTH TILDE): U+FF5E, U+FF3C, U+2212 where libaribb24 gives U+301C,
//   U+005C, U+FF0D.
// - A DRCS character becomes an image tag followed by one blank; libaribb24,
//   which is given the statement body only, shows the geta mark U+3013.
// - Additional symbols (0xFA to 0xFE pairs) become U+5A00 to U+5E5E for the
//   caption font, not the standard code points: they are left out here.
// - Blanks at the start of a display line are dropped by the line split, so
//   no line starts with 0x20 here.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "AribOracle.h"
#include "CaptionParser.h"
#include "CaptionUnits.h"
#include "ColorNames.h"
#include "MarkupLine.h"
#include "SplitMarkupLines.h"

namespace {

constexpr BYTE kDrcsCode = 0x21;
constexpr WCHAR kGeta = 0x3013;

// Foreground colours BKF to WHF as COLORREFs.
const COLORREF kAribColours[8] = {
    0x000000, 0x0000FF, SwapColorRefOrder(0x32CD32), 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

struct ExpectedMark {
  int position;
  bool hasRecord;
  COLORREF colour;
  bool operator==(const ExpectedMark&) const = default;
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
std::u16string Expected(const Bytes& lineBytes) { return AribDecodeStatement(lineBytes.data(), lineBytes.size()); }

// This system's line text in libaribb24's terms (see the top of this file).
std::u16string Comparable(const CMarkupLine& line) {
  std::u16string text(line.m_text);
  for (const TagMark* mark : line.m_marks) {
    if (mark->record && mark->record->kind == TagRecord::kImage) {
      EXPECT_EQ(text.at(mark->position), u' ') << "the blank after an image";
      text[mark->position] = kGeta;
    }
  }
  for (WCHAR& c : text) {
    if (c == u' ') c = 0x3000;
    else if (c == 0xFF5E) c = 0x301C;
    else if (c == 0xFF3C) c = 0x005C;
    else if (c == 0x2212) c = 0xFF0D;
  }
  return text;
}

// The colour marks of a line: image marks and the empty mark before each left out.
std::vector<ExpectedMark> ColourMarks(const CMarkupLine& line) {
  std::vector<ExpectedMark> marks;
  for (size_t i = 0; i < line.m_marks.size(); ++i) {
    const TagMark* mark = line.m_marks[i];
    const bool imageFollows = i + 1 < line.m_marks.size() && line.m_marks[i + 1]->record &&
                              line.m_marks[i + 1]->record->kind == TagRecord::kImage;
    if (!mark->record && imageFollows) continue;
    if (mark->record && mark->record->kind == TagRecord::kImage) continue;
    marks.push_back({mark->position, mark->record != nullptr, mark->record ? mark->record->colour : 0});
  }
  return marks;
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
      for (const TagMark* mark : line.m_marks) {
        if (mark->record && mark->record->kind == TagRecord::kImage) {
          EXPECT_EQ(parser.FindGlyph(mark->record->src), parser.GetGlyphStore()[0].glyph);
          EXPECT_EQ(mark->record->width, 16);
        }
      }
    }
  }
}
