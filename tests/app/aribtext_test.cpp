// Programme texts in ARIB 8-bit coding: every code set, the shifts and
// designations, what stops decoding, and the marks around additional symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "AribText.h"
#include "lists_test_support.h"

namespace {

// One case of the table: the coded bytes, the text they must give, and where in that text the
// marks must stand. The bytes come from a C string literal, so a row cannot hold a zero byte.
struct Row {
  int line;
  const char* what;
  std::string bytes;
  std::u16string text;
  std::vector<int> marks;  // positions
};

// The two colours are the ones the test below expects back in the marks: 0xD2D2D2 on a return to
// ordinary text, 0xFF9F5F on additional symbols.
CString Decode(const std::string& bytes, TagMarkList& marks) {
  return DecodeAribText(marks, reinterpret_cast<const BYTE*>(bytes.data()), (int)bytes.size(), 0xD2D2D2, 0xFF9F5F);
}

TEST(AribText, Decodes) {
// Variadic because the commas inside a mark list such as {0, 1} would otherwise split it into
// separate macro arguments.
#define ROW(...) Row{__LINE__, __VA_ARGS__}
  // Each row starts from the decoder's initial code sets. In the LS1 row, 0E puts the alphanumeric
  // set into GL, so 41 62 read as "Ab"; 0F brings kanji back, and 30 21 is one character again. In
  // the first DRCS row, F3 gives U+3093, then 41 42 and even the GR byte A4 are skipped until 1B
  // 28 4A designates alphanumerics and 43 gives "C".
  const Row rows[] = {
      ROW("kanji in G0 through GL", "\x30\x21\x34\x41", u"亜漢", {}),
      ROW("wave dash as iconv reads it", "\x21\x41", u"\u301C", {}),
      ROW("hiragana in G2 through GR", "\xA4\xA2\xF9", u"いあー", {}),
      ROW("alphanumeric by LS1, kanji again by LS0", "\x0E\x41\x62\x0F\x30\x21", u"Ab亜", {}),
      ROW("katakana by LS3R", "\x1B\x7C\xA2\xF7", u"アヽ", {}),
      ROW("katakana by LS3 into GL", "\x1B\x6F\x21\x22", u"ァア", {}),
      ROW("a designation to the invoked G0 changes GL", "\x1B\x28\x4A\x41\x42", u"AB", {}),
      ROW("a two-byte designation to G1", "\x1B\x24\x29\x42\x0E\x30\x21", u"亜", {}),
      ROW("single shift takes one character from G2", "\x19\x24\x30\x21", u"い亜", {}),
      ROW("single shift takes one character from G3", "\x1D\x22\xA4", u"アい", {}),
      ROW("spaces disappear", "\x30\x21\x20\xA0\x30\x21", u"亜亜", {}),
      ROW("a DRCS designation skips until the next designation",
          "\xF3\x1B\x28\x20\x41\x41\x42\xA4\x1B\x28\x4A\x43", u"\u3093C", {}),
      ROW("a two-byte DRCS designation skips too", "\x1B\x24\x28\x20\x41\x30\x21\x1B\x24\x42\x30\x21", u"亜", {}),
      ROW("JIS X 0201 katakana, full width", "\x1B\x29\x49\x0E\x31\x5D\x5E\x60", u"アン゛\u3013", {}),
      ROW("JIS compatible kanji plane 1 as kanji", "\x1B\x24\x39\x30\x21", u"亜", {}),
      ROW("plane 2 takes one place per byte", "\x1B\x24\x3A\x30\x21", u"\u3013\u3013", {}),
      ROW("proportional kana as kana", "\x1B\x28\x37\x24\x1B\x28\x38\x24", u"いイ", {}),
      ROW("mosaic stops", "\x30\x21\x1B\x28\x32\x21\x30\x21", u"亜", {}),
      ROW("proportional alphanumeric stops", "\x0E\x41\x1B\x29\x36\x42", u"A", {}),
      ROW("kanji through GR stops", "\x30\x21\x1B\x24\x29\x42\x1B\x7E\xB0\xA1", u"亜", {}),
      ROW("a kanji cut at the end stops", "\x30\x21\x30", u"亜", {}),
      ROW("an escape cut at the end stops", "\x30\x21\x1B", u"亜", {}),
      ROW("a designation cut at the end stops", "\x30\x21\x1B\x24\x29", u"亜", {}),
      ROW("an unmapped kanji stops", "\x30\x21\x29\x21\x30\x21", u"亜", {}),
      ROW("a macro control takes no place", "\x30\x21\x95\x30\x21", u"亜亜", {}),
      ROW("an additional symbol then kanji", "\x1B\x24\x3B\x7A\x21\x1B\x24\x42\x30\x21", u"\u5A01亜", {0, 1}),
      ROW("kanji, symbols, kanji", "\x30\x21\x1B\x24\x2B\x3B\x1D\x7A\x21\x1D\x7E\x7E\x30\x21", u"亜\u5A01\u5E5E亜", {1, 3}),
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    // A fresh list for each row, so the positions compared belong to that row alone.
    TagMarkList marks;
    EXPECT_EQ(Decode(row.bytes, marks), CString(row.text.c_str()));
    // Comparing whole vectors checks the number of marks as well as their places, and a failure
    // prints both lists.
    std::vector<int> positions;
    for (const auto& mark : marks) positions.push_back(mark->position);
    EXPECT_EQ(positions, row.marks);
    for (size_t i = 0; i < marks.size(); ++i) {
      // Marks alternate: an even one opens a run of symbols, the odd one after it returns to
      // ordinary text. With {1, 3}, the symbols fill places 1 and 2 and the kanji at 3 is ordinary
      // again.
      const bool symbol = i % 2 == 0;
      EXPECT_EQ(CString(marks[i]->record->face), CString(symbol ? u"DARVOLT ISDB-T" : u"MS PGothic"));
      EXPECT_EQ(marks[i]->record->colour, symbol ? 0xFF9F5Fu : 0xD2D2D2u);
      EXPECT_EQ(marks[i]->record->size, 15);
    }
  }
}

// Kanji of random rows and cells decode as iconv's EUC-JP decoder reads the same codes.
TEST(AribText, KanjiAsIconvReadsThem) {
  // The fixed seed gives the same codes on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::string gl, eucJp;
  for (int i = 0; i < 400; ++i) {
    const int row = 0x30 + (int)(random() % (0x4E - 0x30 + 1));  // level 1: every cell is a kanji
    // A row has 94 cells, 0x21 to 0x7E.
    const int cell = 0x21 + (int)(random() % 94);
    gl += (char)row;
    gl += (char)cell;
    // EUC-JP is the same two-byte code with the high bit set on both bytes: 30 21 becomes B0 A1.
    eucJp += (char)(row | 0x80);
    eucJp += (char)(cell | 0x80);
  }
  // The two-byte space 21 21 must survive as a character, unlike the single bytes 20 and A0, which
  // vanish in the table above.
  gl += "\x21\x41\x21\x21\x22\x2E";  // punctuation rows too
  eucJp += "\xA1\xC1\xA1\xA1\xA2\xAE";
  ScratchFolder folder;
  foundation_test::WriteBytes(folder.Native("in"), eucJp);
  // Naming the byte order keeps iconv from writing a byte order mark, which would appear as an
  // extra first character.
  const std::string command = "iconv -f EUC-JP -t UTF-16LE '" + folder.Native("in") + "'";
  std::string utf16;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  // A read may end in the middle of a UTF-16 unit, so the bytes are gathered first and paired only
  // afterwards.
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) utf16.append(buffer, got);
  pclose(pipe);
  std::u16string expected;
  // The BYTE casts prevent sign extension: U+4E9C arrives as 9C 4E, and a signed 9C would turn the
  // unit into FF9C.
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) expected += (char16_t)((BYTE)utf16[i] | ((BYTE)utf16[i + 1] << 8));
  TagMarkList marks;
  EXPECT_EQ(Decode(gl, marks), CString(expected.c_str()));
}

}  // namespace

namespace {

// Two digits make one byte, so "1B7C" gives 1B 7C; an odd last digit is dropped. A pair that does
// not begin with a number makes std::stoi throw.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
  return bytes;
}

// The sample broadcast's programme titles and texts decode to what its generator wrote them from.
TEST(AribText, TheSampleBroadcastsProgrammesReadAsWritten) {
  // Counts the comparisons made, because truth files that cannot be read would leave the loops
  // empty and the test passing without having decoded anything.
  int checked = 0;
  for (const char* name : {"uhf21.truth", "uhf25.truth", "uhf27.truth"}) {
    std::map<std::string, std::string> truth;
    std::istringstream lines(foundation_test::ReadBytes(std::string(SAMPLE_BROADCAST) + "/" + name));
    for (std::string line; std::getline(lines, line);) {
      // Only the first equals sign separates key from value, so a title may contain more of them.
      const size_t equals = line.find('=');
      if (equals != std::string::npos) truth[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // Programmes are numbered from 0 without gaps; the first number lacking a title_hex ends the
    // file.
    for (int n = 0; truth.count("eit." + std::to_string(n) + ".title_hex") != 0; ++n) {
      for (const char* field : {"title", "text"}) {
        const std::string key = "eit." + std::to_string(n) + "." + field;
        TagMarkList marks;
        EXPECT_EQ(PelkoUtf16ToUtf8(Decode(FromHex(truth[key + "_hex"]), marks).GetString()), truth[key]) << name << " " << key;
        ++checked;
      }
    }
  }
  // Two fields per programme, so six means at least three programmes over the three files.
  EXPECT_GE(checked, 6);
}

}  // namespace
