// The broadcast generator's one-segment caption statements, read by
// CCaptionParser and the markup reader, against libaribb24 (differences by
// design in ComparableText.h) and against what the generator put in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aribb24_oracle.h"
#include "base/unicode.h"
#include "CaptionParser.h"
#include "CaptionUnits.h"
#include "ColorNames.h"
#include "ComparableText.h"
#include "MarkupLine.h"
#include "SplitMarkupLines.h"
#include "caption_track.h"

namespace {

// The body of the first statement unit of a data-unit loop.
broadcast::Bytes StatementBody(const broadcast::Bytes& units) {
  size_t pos = 0;
  while (units.size() - pos >= 5) {
    const size_t size = (units[pos + 2] << 16) | (units[pos + 3] << 8) | units[pos + 4];
    if (units[pos + 1] == 0x20) return broadcast::Bytes(units.begin() + pos + 5, units.begin() + pos + 5 + size);
    pos += 5 + size;
  }
  ADD_FAILURE() << "no statement unit";
  return {};
}

COLORREF NamedColour(const std::string& name) {
  COLORREF colour = 0;
  EXPECT_TRUE(LookupColorName(PelkoUtf8ToUtf16(name).c_str(), &colour)) << name;
  return colour;
}

}  // namespace

TEST(CaptionGenerator, EveryStatementReadsAsLibaribb24AndTheGeneratorSay) {
  const broadcast::DrcsGlyph sampleGlyph = broadcast::SampleGlyph();
  int statements = 0, clears = 0;
  for (int station = 0; station < 4; ++station) {
    for (const broadcast::CaptionPes& pes : broadcast::SampleCaptions(station, 40, {})) {
      if (!pes.statement) continue;
      ++statements;
      CCaptionParser parser;
      ASSERT_TRUE(parser.ParseDataUnits(pes.dataUnits.data(), static_cast<int>(pes.dataUnits.size())));
      int wait = -1;
      const WCHAR* markup = parser.GetText(&wait);
      ASSERT_NE(markup, nullptr);
      EXPECT_EQ(wait, pes.waitMs);
      if (pes.text.empty()) {
        // A statement that only clears: no text and no glyph, but a statement.
        ++clears;
        EXPECT_EQ(U16(markup), u"") << pes.sequence;
        EXPECT_TRUE(parser.HasStatementBody()) << pes.sequence;
        EXPECT_TRUE(parser.GetGlyphStore().IsEmpty()) << pes.sequence;
        continue;
      }

      // Text: the lines together read as libaribb24 reads the body.
      std::vector<std::u16string> lines;
      SplitMarkupLines(markup, lines, false);
      const size_t breaks = std::count(pes.text.begin(), pes.text.end(), '\n');
      ASSERT_EQ(lines.size(), breaks + 1) << pes.sequence;
      std::u16string ours;
      std::vector<std::vector<ExpectedMark>> marks;
      for (const std::u16string& text : lines) {
        CMarkupLine line(CMarkupLine::FromMarkup{}, text.c_str());
        ours += Comparable(line);
        marks.push_back(ColourMarks(line));
        for (const auto& mark : line.m_marks) {
          if (mark->record && mark->record->kind == TagRecord::kImage) {
            EXPECT_EQ(mark->record->width, sampleGlyph.width);
            EXPECT_NE(parser.FindGlyph(mark->record->src), nullptr);
          }
        }
      }
      const broadcast::Bytes body = StatementBody(pes.dataUnits);
      EXPECT_EQ(ours, PelkoUtf8ToUtf16(aribb24oracle::DecodeStatementBody(body.data(), body.size()))) << pes.sequence;

      // Colours: each line starts with its colour; the second closes the first.
      ASSERT_EQ(pes.colours.size(), 2u);
      ASSERT_EQ(marks.size(), 2u);
      EXPECT_EQ(marks[0], (std::vector<ExpectedMark>{{0, true, NamedColour(pes.colours[0])}})) << pes.sequence;
      EXPECT_EQ(marks[1], (std::vector<ExpectedMark>{{0, false, 0}, {0, true, NamedColour(pes.colours[1])}}))
          << pes.sequence;

      // DRCS: the generator's glyph, bit for bit.
      ASSERT_EQ(parser.GetGlyphStore().GetCount(), 1);
      const CDRCSItem& item = GlyphItem(parser, 0);
      EXPECT_EQ(item.code, sampleGlyph.code);
      EXPECT_EQ(item.glyph->bmWidth, sampleGlyph.width);
      EXPECT_EQ(item.glyph->bmHeight, sampleGlyph.height);
      EXPECT_EQ(item.glyph->bmWidthBytes, sampleGlyph.width / 8);
      const BYTE* bits = static_cast<const BYTE*>(item.glyph->bmBits);
      EXPECT_EQ(broadcast::Bytes(bits, bits + sampleGlyph.pattern.size()), sampleGlyph.pattern);
    }
  }
  EXPECT_GT(statements, 20);
  EXPECT_GT(clears, 8);
}
