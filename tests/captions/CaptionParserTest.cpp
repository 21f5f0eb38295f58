// CCaptionParser: the data-unit walk, statement bodies, the 8-bit to UTF-16
// conversion, the DRCS store and the glyph handles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CaptionParser.h"
#include "CaptionUnits.h"

namespace {

// Parses from a heap block of exactly the input's size, so that AddressSanitizer
// sees any read past the input.
BOOL Parse(CCaptionParser& parser, const Bytes& input) {
  // An empty input still gets a one-byte block, while the length handed to the parser stays 0.
  std::unique_ptr<BYTE[]> exact(new BYTE[input.size() + (input.empty() ? 1 : 0)]);
  // The copy is skipped for an empty vector because its data() may be null, and memcpy must not be
  // given a null pointer even for zero bytes.
  if (!input.empty()) std::memcpy(exact.get(), input.data(), input.size());
  return parser.ParseDataUnits(exact.get(), static_cast<int>(input.size()));
}

// Each call uses a fresh parser, so no text, wait or glyph carries over from one table row to the
// next.
std::u16string TextOf(const Bytes& input, int* waitMs = nullptr) {
  CCaptionParser parser;
  EXPECT_TRUE(Parse(parser, input));
  // Starting at -1 shows whether GetText really writes the wait; a 0 in the result then comes from
  // the parser and not from this variable.
  int wait = -1;
  const WCHAR* text = parser.GetText(&wait);
  // U16 turns null into an empty string, so only this check can tell a missing text from an empty
  // one.
  EXPECT_NE(text, nullptr);
  if (waitMs) *waitMs = wait;
  // The text has to be copied here, since the parser that handed out the pointer is destroyed on
  // return.
  return U16(text);
}

// The two strings go in turn: the symbol face opens, then kCaptionFace closes it and opens the
// text face, which stays open. A symbol after text therefore needs its own </font> first, as the
// row with two separate symbols spells out.
const std::u16string kSymbolFace = u"<font face=\"DARVOLT ISDB-T\">";
const std::u16string kCaptionFace = u"</font><font face=\"MS PGothic\">";

}  // namespace

TEST(CaptionParser, TextIsNullBeforeTheFirstParseAndEmptyWithoutStatement) {
  CCaptionParser parser;
  int wait = -1;
  EXPECT_EQ(parser.GetText(&wait), nullptr);
  // The wait is set to 0 even when there is no text to return.
  EXPECT_EQ(wait, 0);

  EXPECT_TRUE(Parse(parser, DataUnit(0x35, {0x41, 0x42})));  // a unit kind the parser skips
  ASSERT_NE(parser.GetText(nullptr), nullptr);
  EXPECT_EQ(U16(parser.GetText(nullptr)), u"");
  EXPECT_FALSE(parser.HasStatementBody());
  // A null pointer is accepted whatever length comes with it: the call succeeds and leaves an
  // empty, non-null text.
  EXPECT_TRUE(parser.ParseDataUnits(nullptr, 12));
  EXPECT_EQ(U16(parser.GetText(nullptr)), u"");
  EXPECT_FALSE(parser.HasStatementBody());

  // A statement that only clears the screen, with its display time: empty
  // text, but a statement.
  EXPECT_TRUE(Parse(parser, StatementUnit({0x0C, 0x9D, 0x20, 0x4A})));
  int clearWait = -1;
  EXPECT_EQ(U16(parser.GetText(&clearWait)), u"");
  // The low six bits of the parameter count tenths of a second: 0x4A gives 10, so 1000 ms, and the
  // 0x45 used further down gives 5, so 500 ms.
  EXPECT_EQ(clearWait, 1000);
  EXPECT_TRUE(parser.HasStatementBody());
}

TEST(CaptionParser, StatementBodiesBecomeMarkup) {
  struct Case {
    const char* what;
    Bytes input;
    std::u16string markup;
    int waitMs;
  };
  // Markup is not balanced: a colour closes the one before it in the same unit, but the last stays
  // open at the end. Symbol codes are both bytes less 0xA0, so 0xFA 0xA1 becomes U+5A01 and 0xFE
  // 0xFE becomes U+5E5E. When a lead byte lacks a valid partner, only the lead is dropped and the
  // next byte is read afresh.
  const Case cases[] = {
      {"APR is a line break", StatementUnit({0x20, 0x0D, 0x7A}), u" <br>z", 0},
      {"colours, and a new unit starts without </font>",
       StatementUnit({0x81, 0x7A, 0x83, 0x7B}) + StatementUnit({0x82, 0x7C}),
       u"<font color=red>z</font><font color=yellow>{<font color=limegreen>|", 0},
      {"every colour code", StatementUnit({0x80, 0x84, 0x85, 0x86, 0x87}),
       u"<font color=black></font><font color=blue></font><font color=magenta></font><font color=cyan>"
       u"</font><font color=white>",
       0},
      {"TIME with its parameter", StatementUnit({0x9D, 0x20, 0x45, 0x7E}), u"~", 500},
      {"the last TIME stands; without 0x20 it resets and the next byte is text",
       StatementUnit({0x9D, 0x20, 0x45}) + StatementUnit({0x9D, 0xB0, 0xA1}), u"\u4E9C", 0},
      {"TIME cut short at the end of the body", StatementUnit({0x9D, 0x20}), u" ", 0},
      {"0x7F ends the body, not the call", StatementUnit({0x79, 0x7F, 0x7A}) + StatementUnit({0x7B}), u"y{", 0},
      {"control codes write nothing, their parameters are read as bytes",
       StatementUnit({0x1B, 0x7C, 0x89, 0x90, 0x20, 0x00, 0x9B, 0xA0, 0x7D}), u"| }", 0},
      {"kanji pairs: wave dash, first kanji, row 9", StatementUnit({0xA1, 0xC1, 0xB0, 0xA1, 0xA9, 0xA1}),
       u"\uFF5E\u4E9C", 0},
      {"a lead byte without its partner goes alone", StatementUnit({0xB0, 0x7A, 0x7B}), u"z{", 0},
      {"a lone lead byte before a break", StatementUnit({0xB0, 0x0D, 0xA4, 0xA2}), u"<br>\u3042", 0},
      {"a lone lead byte before a colour", StatementUnit({0xB0, 0x81, 0xA4, 0xA2}), u"<font color=red>\u3042", 0},
      {"a lone lead byte before text and at the end", StatementUnit({0xB0, 0x79, 0xB0}), u"y", 0},
      {"additional kanji rows are consumed silently", StatementUnit({0xF5, 0xA1, 0x79}), u"y", 0},
      {"an additional kanji lead without its partner goes alone", StatementUnit({0xF5, 0x0D, 0x79}), u"<br>y", 0},
      {"a lone 0xFF passes", StatementUnit({0xFF}), u"\u00FF", 0},
      {"GL bytes without a DRCS give nothing", StatementUnit({0x41, 0x21, 0x78}), u"", 0},
      {"additional symbols switch the face",
       StatementUnit({0xFA, 0xA1, 0x79, 0xFA, 0xA2}),
       kSymbolFace + u"\u5A01" + kCaptionFace + u"y</font>" + kSymbolFace + u"\u5A02", 0},
      {"a run of symbols opens the face once", StatementUnit({0xFE, 0xFE, 0xFA, 0xA1, 0x0D}),
       kSymbolFace + u"\u5E5E\u5A01" + kCaptionFace + u"<br>", 0},
      {"a symbol lead with a bad second byte goes alone", StatementUnit({0xFA, 0x79}), u"y", 0},
  };
  for (const Case& c : cases) {
    int wait = -1;
    EXPECT_EQ(TextOf(c.input, &wait), c.markup) << c.what;
    EXPECT_EQ(wait, c.waitMs) << c.what;
  }
}

TEST(CaptionParser, TheWalkStopsAtAUnitThatOverrunsTheInput) {
  const Bytes first = StatementUnit({0x79});
  const Bytes second = StatementUnit({0x7A, 0x7B});
  EXPECT_EQ(TextOf(first + second), u"yz{");
  // Every cut of the second unit keeps exactly what the first gave.
  const Bytes whole = first + second;
  // The first unit takes 6 bytes and both take 13, so the cuts run from 6 to 12. Up to 10 the
  // second header is incomplete; at 12 one of its two body bytes is present, yet no z may appear,
  // because a unit is read whole or not at all.
  for (size_t cut = first.size(); cut < whole.size(); ++cut) {
    EXPECT_EQ(TextOf(Bytes(whole.begin(), whole.begin() + cut)), u"y") << "cut at " << cut;
  }
  // A size field far beyond the input.
  EXPECT_EQ(TextOf(first + Bytes{0x1F, 0x20, 0xFF, 0xFF, 0xFF, 0x7A}), u"y");
  // A negative length reads nothing.
  CCaptionParser parser;
  EXPECT_TRUE(parser.ParseDataUnits(first.data(), -5));
  EXPECT_EQ(U16(parser.GetText(nullptr)), u"");
}

TEST(CaptionParser, DrcsGlyphsHaveTheirSizesAndBits) {
  Bytes pattern16(32);
  // The factor 7 keeps all 32 bytes different (the last is 218), so a swapped or shifted row would
  // show in the comparison.
  for (size_t i = 0; i < pattern16.size(); ++i) pattern16[i] = static_cast<BYTE>(i * 7 + 1);
  // Ten rows of 20 / 8 = 2 whole bytes make 20 bytes. Rounding up to 3 bytes a row would take 30
  // and swallow the header of the 8 by 2 font behind it.
  Bytes pattern20(2 * 10);
  for (size_t i = 0; i < pattern20.size(); ++i) pattern20[i] = static_cast<BYTE>(0xF0 ^ i);
  // Width 20: 2 bytes a row are read, so the font after it must still be found.
  const Bytes input = DrcsUnit({DrcsCode(0x41, {DrcsFont(16, 16, pattern16)}),
                                DrcsCode(0x42, {DrcsFont(20, 10, pattern20), DrcsFont(8, 2, {0x81, 0x18})})}) +
                      StatementUnit({0x41, 0x42, 0x43});
  CCaptionParser parser;
  ASSERT_TRUE(Parse(parser, input));
  // Byte 0x42 has two fonts and shows the first, index 1; 0x43 has no glyph and writes nothing.
  // The blank after each tag belongs to the parser's output.
  EXPECT_EQ(U16(parser.GetText(nullptr)),
            u"<img width=16 src=\"00000000\"> <img width=16 src=\"00000001\"> ");

  // Both fonts of 0x42 take a place in the store, hence three items for two codes. The loop below
  // indexes them, so a wrong count has to end the test here.
  ASSERT_EQ(parser.GetGlyphStore().GetCount(), 3);
  const struct {
    DWORD code;
    LONG width, height, widthBytes;
    Bytes bits;
  } expected[] = {{0x41, 16, 16, 2, pattern16}, {0x42, 16, 10, 2, pattern20}, {0x42, 8, 2, 1, {0x81, 0x18}}};
  // Width 20 is stored as 16, the pixels its 2 bytes a row can hold. The code kept is the low byte
  // of the two-byte character code, which is what a statement byte is matched with.
  for (int i = 0; i < 3; ++i) {
    const BITMAP* glyph = GlyphItem(parser, i).glyph;
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(GlyphItem(parser, i).code, expected[i].code);
    EXPECT_EQ(glyph->bmType, 0);
    EXPECT_EQ(glyph->bmWidth, expected[i].width);
    EXPECT_EQ(glyph->bmHeight, expected[i].height);
    EXPECT_EQ(glyph->bmWidthBytes, expected[i].widthBytes);
    EXPECT_EQ(glyph->bmPlanes, 1);
    EXPECT_EQ(glyph->bmBitsPixel, 1);
    const BYTE* bits = static_cast<const BYTE*>(glyph->bmBits);
    EXPECT_EQ(Bytes(bits, bits + expected[i].bits.size()), expected[i].bits) << "glyph " << i;
  }

  // The next parse replaces the store; without a DRCS unit the byte gives nothing.
  ASSERT_TRUE(Parse(parser, StatementUnit({0x41})));
  // The byte 0x41 gave an image in the parse before, so an empty text shows that old glyphs are
  // not looked up again.
  EXPECT_EQ(U16(parser.GetText(nullptr)), u"");
  EXPECT_TRUE(parser.GetGlyphStore().IsEmpty());
}

TEST(CaptionParser, DrcsUnitsOfOtherModesAreSkippedByTheirLength) {
  const Bytes geometric = {0x12, 3, 4, 0x00, 0x03, 0xAA, 0xBB, 0xCC};  // mode 2: region, 3 bytes of data
  // The 2 counts the fonts: the geometric one, then an 8 by 1 pattern. The pattern is found only
  // if exactly 8 bytes are passed over, 5 of header and 3 of data.
  Bytes drcs = DrcsUnit({Bytes{0x41, 0x21, 2} + geometric + DrcsFont(8, 1, {0xFF})}, 0x31);
  CCaptionParser parser;
  ASSERT_TRUE(Parse(parser, drcs + StatementUnit({0x21})));
  // A skipped font takes no place in the store, so the pattern after it gets index 0.
  ASSERT_EQ(parser.GetGlyphStore().GetCount(), 1);
  EXPECT_EQ(U16(parser.GetText(nullptr)), u"<img width=8 src=\"00000000\"> ");
}

TEST(CaptionParser, DrcsCountsAndSizesAreBoundedByTheUnit) {
  const Bytes good = DrcsCode(0x41, {DrcsFont(8, 2, {0x01, 0x02})});
  struct Case {
    const char* what;
    Bytes body;
    size_t glyphs;
  };
  // A count or size byte may promise more than the unit holds; reading then stops, and glyphs
  // completed earlier stay. A 248 by 248 font, for example, would need 31 * 248 = 7688 bytes and
  // has 3.
  const Case cases[] = {
      {"255 codes, one present", Bytes{255} + good, 1},
      {"255 fonts, one present", Bytes{1, 0x41, 0x41, 255} + DrcsFont(8, 2, {1, 2}), 1},
      {"pattern runs past the unit", Bytes{2} + good + DrcsCode(0x42, {DrcsFont(248, 248, {1, 2, 3})}), 1},
      {"geometric length past the unit", Bytes{2} + good + Bytes{0x41, 0x42, 1, 0x12, 0, 0, 0xFF, 0xFF, 1}, 1},
      {"font header cut short", Bytes{2} + good + Bytes{0x41, 0x42, 1, 0x10, 0, 16}, 1},
      {"code cut short", Bytes{2} + good + Bytes{0x41}, 1},
      {"empty body", Bytes{}, 0},
  };
  for (const Case& c : cases) {
    CCaptionParser parser;
    // The statement after the DRCS unit must still be read.
    ASSERT_TRUE(Parse(parser, DataUnit(0x30, c.body) + StatementUnit({0x79}))) << c.what;
    EXPECT_EQ(parser.GetGlyphStore().GetCount(), static_cast<INT_PTR>(c.glyphs)) << c.what;
    const std::u16string text = U16(parser.GetText(nullptr));
    // The walk moves on by the unit's own size field, so a broken DRCS body must not cost the
    // statement behind it.
    EXPECT_EQ(text.back(), u'y') << c.what;
    // The DRCS unit as the last bytes of the input: a read past it leaves the block.
    ASSERT_TRUE(Parse(parser, DataUnit(0x30, c.body))) << c.what;
    EXPECT_EQ(parser.GetGlyphStore().GetCount(), static_cast<INT_PTR>(c.glyphs)) << c.what;
  }
}

TEST(CaptionParser, GlyphHandlesAreIndicesIntoTheParsersOwnStore) {
  const Bytes input = DrcsUnit({DrcsCode(0x21, {DrcsFont(8, 1, {0x80})}), DrcsCode(0x22, {DrcsFont(16, 1, {1, 2})})}) +
                      StatementUnit({0x22});
  CCaptionParser parser;
  ASSERT_TRUE(Parse(parser, input));
  EXPECT_EQ(U16(parser.GetText(nullptr)), u"<img width=16 src=\"00000001\"> ");
  // The pointers are compared, not the bits: FindGlyph hands out the bitmap held by the store
  // itself, not a copy.
  EXPECT_EQ(parser.FindGlyph(u"00000001"), GlyphItem(parser, 1).glyph);
  // A glyph can be found by its handle even though no tag in the current text names it.
  EXPECT_EQ(parser.FindGlyph(u"00000000"), GlyphItem(parser, 0).glyph);

  char address[32];
  // This makes a handle of the right form, eight hex digits, from the low 32 bits of an object
  // address; only an index below the glyph count may be accepted.
  std::snprintf(address, sizeof address, "%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(&parser)));
  const std::u16string addressText(address, address + std::strlen(address));
  // With two glyphs stored, 00000002 is the first index out of range. The others are too large,
  // one digit short, one digit long, not hexadecimal, or empty.
  for (const std::u16string& src : {std::u16string(u"00000002"), std::u16string(u"ffffffff"), addressText,
                                    std::u16string(u"0000001"), std::u16string(u"000000010"),
                                    std::u16string(u"0000000g"), std::u16string(u"")}) {
    EXPECT_EQ(parser.FindGlyph(src.c_str()), nullptr) << std::string(src.begin(), src.end());
  }
  EXPECT_EQ(parser.FindGlyph(nullptr), nullptr);
}

TEST(CaptionParser, LongStatementsAreNeverCut) {
  // 3000 colour changes write far more than 2048 bytes of 8-bit markup, and
  // 3000 symbol switches more than 4 x n + 1026 bytes of UTF-16.
  Bytes colours, symbols;
  for (int i = 0; i < 3000; ++i) {
    colours.push_back(0x81);
    colours.push_back(0x79);
    symbols.insert(symbols.end(), {0xFA, 0xA1, 0x7A});
  }
  const std::u16string colourText = TextOf(StatementUnit(colours));
  // Every change but the first also writes a closing tag, hence 2999 of them: 17 * 3000 + 7 * 2999
  // = 71993 characters.
  EXPECT_EQ(colourText.size(), std::u16string(u"<font color=red>y").size() * 3000 + std::u16string(u"</font>").size() * 2999);
  EXPECT_EQ(colourText.substr(colourText.size() - 5), u"red>y");

  const std::u16string symbolText = TextOf(StatementUnit(symbols));
  size_t switches = 0;
  // Stepping one past each hit keeps the search from finding the same one again; the name occurs
  // once per opened symbol face.
  for (size_t at = 0; (at = symbolText.find(u"DARVOLT", at)) != std::u16string::npos; ++at) ++switches;
  EXPECT_EQ(switches, 3000u);
  // The size counts 16-bit units, so it is doubled to compare bytes; the bound is 4 * 9000 + 1026
  // = 37026.
  EXPECT_GT(symbolText.size() * 2, 4 * symbols.size() + 1026);
  EXPECT_EQ(symbolText.back(), u'z');
}
