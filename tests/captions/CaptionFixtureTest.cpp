// Real broadcast caption data (full-segment coding, which this parser reads as
// one-segment coding by design, so its text is not compared): the data-unit
// walk, the bounds of every cut of every data-unit loop, and its DRCS.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CaptionParser.h"
#include "CaptionUnits.h"
#include "MarkupLine.h"
#include "SplitMarkupLines.h"

namespace {

// The data-unit loops of the caption statement groups of one file: records of
// data_identifier 0x80, private_stream_id 0xFF, header length, data group, CRC.
std::vector<Bytes> StatementLoops(const std::string& name) {
  const std::string path = std::string(PELKO_CAPTION_FIXTURES) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Bytes> loops;
  size_t pos = 0;
  while (pos < file.size()) {
    EXPECT_GE(file.size() - pos, 8u);
    if (file.size() - pos < 8 || file[pos] != 0x80 || file[pos + 1] != 0xFF) {
      ADD_FAILURE() << "record at " << pos;
      break;
    }
    const size_t group = pos + 3 + (file[pos + 2] & 0x0F);
    const int groupId = file[group] >> 2;
    const size_t groupSize = (file[group + 3] << 8) | file[group + 4];
    const size_t data = group + 5;
    const size_t next = data + groupSize + 2;
    if (next > file.size()) {
      ADD_FAILURE() << "group past the end at " << pos;
      break;
    }
    if ((groupId & 0x0F) != 0) {
      size_t p = data;
      const int tmd = file[p] >> 6;
      p += (tmd == 1 || tmd == 2) ? 6 : 1;
      const size_t loopLength = (file[p] << 16) | (file[p + 1] << 8) | file[p + 2];
      p += 3;
      EXPECT_LE(loopLength + 4, groupSize);
      loops.emplace_back(file.begin() + p, file.begin() + p + loopLength);
    }
    pos = next;
  }
  return loops;
}

// Unit boundaries of a loop, found without the parser.
std::vector<size_t> UnitEnds(const Bytes& loop) {
  std::vector<size_t> ends;
  size_t pos = 0;
  while (loop.size() - pos >= 5) {
    const size_t size = (loop[pos + 2] << 16) | (loop[pos + 3] << 8) | loop[pos + 4];
    if (size > loop.size() - pos - 5) break;
    pos += 5 + size;
    ends.push_back(pos);
  }
  return ends;
}

// Parses exactly the first length bytes from a block of that size.
std::u16string ParsePrefix(CCaptionParser& parser, const Bytes& loop, size_t length) {
  std::unique_ptr<BYTE[]> exact(new BYTE[length + 1]);
  std::memcpy(exact.get(), loop.data(), length);
  EXPECT_TRUE(parser.ParseDataUnits(exact.get(), static_cast<int>(length)));
  const WCHAR* text = parser.GetText(nullptr);
  EXPECT_NE(text, nullptr);
  return U16(text);
}

class CaptionFixture : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(CaptionFixture, EveryCutOfEveryLoopReadsOnlyWholeUnits) {
  const std::vector<Bytes> loops = StatementLoops(GetParam());
  ASSERT_FALSE(loops.empty());
  CCaptionParser parser;
  size_t statements = 0;
  for (const Bytes& loop : loops) {
    const std::vector<size_t> ends = UnitEnds(loop);
    EXPECT_FALSE(ends.empty());
    if (!ends.empty()) {
      EXPECT_EQ(ends.back(), loop.size()) << "a loop is whole units";
    }
    // The text of each whole-unit prefix; every cut inside the next unit gives
    // the same text as the whole units before it.
    std::u16string before = ParsePrefix(parser, loop, 0);
    EXPECT_EQ(before, u"");
    size_t start = 0;
    for (size_t end : ends) {
      for (size_t cut = start + 1; cut < end; cut += (end - start > 64 ? 7 : 1)) {
        EXPECT_EQ(ParsePrefix(parser, loop, cut), before) << "cut at " << cut;
      }
      before = ParsePrefix(parser, loop, end);
      start = end;
    }
    statements += !before.empty();
  }
  EXPECT_GT(statements, 0u);
}

INSTANTIATE_TEST_SUITE_P(RealCaptions, CaptionFixture, ::testing::Values("broadcast-a.es", "broadcast-b.es"));

TEST(CaptionFixtureDrcs, AMultiLevelDrcsOfTheBroadcastIsReadAsOneBitPerPixel) {
  size_t withDrcs = 0;
  for (const Bytes& loop : StatementLoops("broadcast-a.es")) {
    CCaptionParser parser;
    ASSERT_TRUE(parser.ParseDataUnits(loop.data(), static_cast<int>(loop.size())));
    if (parser.GetGlyphStore().IsEmpty()) continue;
    ++withDrcs;
    // One code 0x4121, one font of mode 1, depth 2, 36 x 36 pixels: a glyph
    // of 32 pixels (4 bytes a row) and 36 rows.
    ASSERT_EQ(parser.GetGlyphStore().GetCount(), 1);
    const CDRCSItem& item = GlyphItem(parser, 0);
    EXPECT_EQ(item.code, 0x21u);
    EXPECT_EQ(item.glyph->bmWidth, 32);
    EXPECT_EQ(item.glyph->bmHeight, 36);
    EXPECT_EQ(item.glyph->bmWidthBytes, 4);
  }
  EXPECT_EQ(withDrcs, 4u);
}

namespace {

Bytes ReadFixture(const std::string& name) {
  std::ifstream in(std::string(PELKO_CAPTION_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Data-unit loops of damaged reception: a kanji lead byte whose partner was
// lost stands right before a control code that the parser writes as a tag.
// What is shown is the tag's effect and the kanji behind it, never tag text.
TEST(CaptionFixtureDamage, ALoneLeadByteLeavesTheTagBehindItWhole) {
  struct Case {
    const char* file;
    std::vector<std::u16string> lines;  // plain text of each display line
    COLORREF colour;                    // of the first character
  };
  const Case cases[] = {
      {"caption-lone-lead-break.units", {u"\u3042"}, 0xFFFFFF},
      {"caption-lone-lead-colour.units", {u"\u3042"}, 0x0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes loop = ReadFixture(c.file);
    ASSERT_FALSE(loop.empty());
    CCaptionParser parser;
    ASSERT_TRUE(parser.ParseDataUnits(loop.data(), static_cast<int>(loop.size())));
    std::vector<std::u16string> markupLines;
    SplitMarkupLines(parser.GetText(nullptr), markupLines, false);
    std::vector<std::u16string> texts;
    COLORREF colour = 0xFFFFFF;
    for (const std::u16string& markup : markupLines) {
      CMarkupLine line(CMarkupLine::FromMarkup{}, markup.c_str());
      texts.push_back(line.m_text);
      if (texts.size() == 1 && !line.m_marks.empty() && line.m_marks[0]->position == 0 && line.m_marks[0]->record)
        colour = line.m_marks[0]->record->colour;
    }
    EXPECT_EQ(texts, c.lines);
    EXPECT_EQ(colour, c.colour);
  }
}

// A multi-level font carries two bits a pixel here: the walk steps over its
// whole pattern, so the two-tone font of the next code is found where it is.
TEST(CaptionFixtureDrcs, AFontAfterAMultiLevelFontKeepsItsCode) {
  const Bytes loop = ReadFixture("caption-multilevel-drcs.units");
  ASSERT_FALSE(loop.empty());
  CCaptionParser parser;
  ASSERT_TRUE(parser.ParseDataUnits(loop.data(), static_cast<int>(loop.size())));
  const struct {
    DWORD code;
    BYTE firstRow;
  } expected[] = {{0x21, 0x55}, {0x22, 0xFF}};
  ASSERT_EQ(parser.GetGlyphStore().GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const CDRCSItem& item = GlyphItem(parser, i);
    EXPECT_EQ(item.code, expected[i].code) << "glyph " << i;
    EXPECT_EQ(item.glyph->bmWidth, 8) << "glyph " << i;
    EXPECT_EQ(item.glyph->bmHeight, 1) << "glyph " << i;
    EXPECT_EQ(static_cast<const BYTE*>(item.glyph->bmBits)[0], expected[i].firstRow) << "glyph " << i;
  }
  EXPECT_EQ(U16(parser.GetText(nullptr)), u"<img width=8 src=\"00000000\"> <img width=8 src=\"00000001\"> ");
}
