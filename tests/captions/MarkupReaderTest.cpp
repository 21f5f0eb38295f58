// The caption markup reader: display lines, tag marks, attribute values and
// colour names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ColorNames.h"
#include "MarkupLine.h"
#include "SplitMarkupLines.h"
#include "TagValue.h"

namespace {

std::vector<std::u16string> Split(const std::u16string& markup, bool newlineBreaks) {
  std::vector<std::u16string> lines;
  SplitMarkupLines(markup.c_str(), lines, newlineBreaks);
  return lines;
}

// The FromMarkup argument selects the constructor that reads tags; without it a line takes its
// text literally and has no marks.
std::unique_ptr<CMarkupLine> Line(const std::u16string& markup) {
  return std::make_unique<CMarkupLine>(CMarkupLine::FromMarkup{}, markup.c_str());
}

using Lines = std::vector<std::u16string>;

}  // namespace

TEST(SplitMarkupLines, BreaksEntitiesAndTagsGiveDisplayLines) {
  struct Case {
    const char* what;
    std::u16string markup;
    bool newlineBreaks;
    Lines lines;
  };
  // Blanks at the start of a line are dropped and a run of them shrinks to one: "A\r\n  B" becomes
  // "A B", or "A" and "B" when newlines break. Blanks from &nbsp are kept, so "&NBSP x" starts
  // with two, but a line that is nothing but one blank is dropped.
  const Case cases[] = {
      {"colour and break", u"<font color=red>A<br>B", false, {u"<font color=red>A", u"B"}},
      {"no empty line between breaks", u"A<br><br>  B", false, {u"A", u"B"}},
      {"</br> and case", u"A</BR>B<Br>", false, {u"A", u"B"}},
      {"CR LF as a blank", u"A\r\n  B", false, {u"A B"}},
      {"CR LF as a break", u"A\r\n  B", true, {u"A", u"B"}},
      {"nbsp with semicolon", u"&nbsp;x", false, {u" x"}},
      {"NBSP without semicolon", u"&NBSP x", false, {u"  x"}},
      {"other tags dropped, font and img kept", u"<b>A</b><img width=16 src=\"00000000\"></FONT>", false,
       {u"A<img width=16 src=\"00000000\"></FONT>"}},
      {"an unclosed tag drops the rest", u"A<b B", false, {u"A"}},
      {"a single blank is no line", u"A<br>&nbsp", false, {u"A"}},
      {"trailing break only", u"\n", false, {}},
      {"null-like empty", u"", false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.markup, c.newlineBreaks), c.lines) << c.what;

  Lines none;
  // Null markup is accepted and leaves the list as it was, here empty.
  SplitMarkupLines(nullptr, none, true);
  EXPECT_TRUE(none.empty());
}

TEST(SplitMarkupLines, ALongLineIsCutAndATagIsNeverSplit) {
  const std::u16string tag = u"<font color=red>";
  // After the run of "a" there is room for 3 characters. The tag needs 16, so it is left out
  // whole; "bcd" then fills the line, "ef" is dropped, and the break starts a new line with "g".
  const std::u16string markup = std::u16string(kMaxDisplayLineLength - 3, u'a') + tag + u"bcdef<br>g";
  const Lines lines = Split(markup, false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::u16string(kMaxDisplayLineLength - 3, u'a') + u"bcd");
  EXPECT_EQ(lines[1], u"g");
}

TEST(MarkupLine, TagsBecomeMarksAtTheirTextPositions) {
  // Positions count characters of the text without tags. The closing tag leaves a mark without a
  // record at 1, which ends the coloured run before "B".
  auto line = Line(u"<font color=#00ff00>A</font>B");
  EXPECT_EQ(std::u16string(line->m_text), u"AB");
  ASSERT_EQ(line->m_marks.size(), 2u);
  EXPECT_EQ(line->m_marks[0]->position, 0);
  ASSERT_NE(line->m_marks[0]->record, nullptr);
  EXPECT_EQ(line->m_marks[0]->record->kind, TagRecord::kFont);
  EXPECT_EQ(line->m_marks[0]->record->colour, 0x00FF00u);
  EXPECT_EQ(line->m_marks[1]->position, 1);
  EXPECT_EQ(line->m_marks[1]->record, nullptr);

  // An image gives two marks at one position: first one without a record, which ends the run
  // before it, then the image's own. The <b> leaves neither text nor mark.
  auto image = Line(u"abc<IMG width=16 src=\"0000000a\"> <b>d");
  EXPECT_EQ(std::u16string(image->m_text), u"abc d");
  ASSERT_EQ(image->m_marks.size(), 2u);
  EXPECT_EQ(image->m_marks[0]->position, 3);
  EXPECT_EQ(image->m_marks[0]->record, nullptr);
  EXPECT_EQ(image->m_marks[1]->position, 3);
  ASSERT_NE(image->m_marks[1]->record, nullptr);
  EXPECT_EQ(image->m_marks[1]->record->kind, TagRecord::kImage);
  EXPECT_EQ(image->m_marks[1]->record->width, 16);
  EXPECT_EQ(std::u16string(image->m_marks[1]->record->src), u"0000000a");

  auto empty = Line(u"");
  EXPECT_EQ(std::u16string(empty->m_text), u"");
  EXPECT_TRUE(empty->m_marks.empty());
}

TEST(MarkupLine, ColourValuesAndTheInheritedColour) {
  struct Case {
    const char* what;
    std::u16string markup;
    COLORREF colour;  // of the last font record
  };
  // Expected values are COLORREFs, with red in the low byte: 123456 reads as 0x563412. #1ff0000
  // loses its top bit and leaves ff0000, which is red. #ffz stops after ff, a value of 0x0000FF,
  // which is blue. A value that reads as zero, as grey does, keeps the colour already current.
  const Case cases[] = {
      {"name in apostrophes", u"<font color='Red'>", 0x0000FF},
      {"blanks round the equals sign", u"<font color = red>", 0x0000FF},
      {"0x prefix", u"<font color=0X123456>", 0x563412},
      {"bare hexadecimal", u"<font color=abcdef>", 0xEFCDAB},
      {"bits above 24 dropped", u"<font color=#1ff0000>", 0x0000FF},
      {"hex zero keeps the inherited colour", u"<font color=red><font color=#000000>", 0x0000FF},
      {"black is a name, not zero", u"<font color=red><font color=black>", 0x000000},
      {"grey is no name and reads as zero", u"<font color=blue><font color=grey>", 0xFF0000},
      {"hex stops at the first other character", u"<font color=#ffz>", 0xFF0000},
      {"empty value changes nothing", u"<font color=\"\">", 0xFFFFFF},
      {"name inside a longer word", u"<font bgcolor=lime>", 0x00FF00},
      {"too long for its buffer is ignored", u"<font color=red><font color=" + std::u16string(45, u'1') + u">",
       0x0000FF},
  };
  for (const Case& c : cases) {
    auto line = Line(c.markup + u"x");
    ASSERT_FALSE(line->m_marks.empty()) << c.what;
    // Asserted, not just expected, because the next line reads through the pointer.
    ASSERT_NE(line->m_marks.back()->record, nullptr) << c.what;
    EXPECT_EQ(line->m_marks.back()->record->colour, c.colour) << c.what;
    // The font record's colour also becomes the line's current one, which is what later tags
    // inherit.
    EXPECT_EQ(line->m_currentColour, c.colour) << c.what;
  }
  // Images take the colour that is current; every line starts white.
  auto line = Line(u"<font color=yellow>a<img src=00000000>");
  EXPECT_EQ(line->m_marks.back()->record->colour, 0x00FFFFu);
  EXPECT_EQ(Line(u"b")->m_currentColour, 0xFFFFFFu);
}

TEST(MarkupLine, FaceAndStyleValuesFitTheirFields) {
  auto line = Line(u"<font face=\"DARVOLT ISDB-T\" style=\"bold; x\">");
  // Points into the line's own mark, so it is good for as long as line lives.
  const TagRecord* record = line->m_marks[0]->record.get();
  EXPECT_EQ(std::u16string(record->face), u"DARVOLT ISDB-T");
  EXPECT_EQ(std::u16string(record->style), u"bold; x");

  // The face field holds 31 characters and a terminator. One character more gives an empty face,
  // not a shortened one.
  const std::u16string fits(31, u'f');
  EXPECT_EQ(std::u16string(Line(u"<font face=" + fits + u">")->m_marks[0]->record->face), fits);
  EXPECT_EQ(std::u16string(Line(u"<font face=" + fits + u"g>")->m_marks[0]->record->face), u"");
  const std::u16string longSrc(300, u'0');
  auto image = Line(u"<img width=abc src=" + longSrc + u">");
  // Index 1, since the image's record follows the mark without one. The 300 characters do not fit
  // src, which stays empty, and a width without digits reads as 0.
  EXPECT_EQ(std::u16string(image->m_marks[1]->record->src), u"");
  EXPECT_EQ(image->m_marks[1]->record->width, 0);
}

TEST(MarkupLine, ClonesAndCopiesAreDeep) {
  auto line = Line(u"<font color=red>A</font><img width=8 src=00000001>B");
  // Set to a colour no tag here gives, so that the check on the clone shows it starts white and
  // does not take over the reader's state.
  line->m_currentColour = 0x123456;
  std::unique_ptr<CMarkupLine> clone(line->Clone());
  EXPECT_EQ(std::u16string(clone->m_text), u"AB");
  EXPECT_EQ(clone->m_currentColour, 0xFFFFFFu);
  EXPECT_EQ(clone->m_savedFont, nullptr);
  ASSERT_EQ(clone->m_marks.size(), line->m_marks.size());
  for (size_t i = 0; i < line->m_marks.size(); ++i) {
    // Marks and records must be separate objects, or changing or freeing one line would reach into
    // the other.
    EXPECT_NE(clone->m_marks[i], line->m_marks[i]);
    EXPECT_EQ(clone->m_marks[i]->position, line->m_marks[i]->position);
    // Marks without a record must stay so, as the missing record is what ends a run.
    EXPECT_EQ(clone->m_marks[i]->record == nullptr, line->m_marks[i]->record == nullptr);
    if (line->m_marks[i]->record) {
      EXPECT_NE(clone->m_marks[i]->record, line->m_marks[i]->record);
    }
  }
  TagMarkList copy;
  // A mark already in the list must be replaced, not kept: the size checked below is that of the
  // source alone.
  copy.push_back(std::make_unique<TagMark>(9, nullptr));
  CopyTagMarks(copy, line->m_marks);
  ASSERT_EQ(copy.size(), line->m_marks.size());
  EXPECT_EQ(copy[0]->record->colour, 0x0000FFu);
  line.reset();  // the copies outlive the original
  // Index 3 is the image: the font tag gives mark 0, its closing tag mark 1, and the image marks 2
  // and 3.
  EXPECT_EQ(copy[3]->record->width, 8);
  ClearTagMarks(copy);
  EXPECT_TRUE(copy.empty());

  CMarkupLine plain(u"on screen");
  EXPECT_EQ(std::u16string(plain.m_text), u"on screen");
  EXPECT_TRUE(plain.m_marks.empty());
  // AddMark takes ownership of the mark and, through it, of the record.
  plain.AddMark(std::make_unique<TagMark>(2, std::make_unique<TagRecord>()));
  EXPECT_EQ(plain.m_marks.size(), 1u);
}

TEST(ScanTagValue, QuotedAndUnquotedValues) {
  struct Case {
    std::u16string from;
    std::u16string value;
    int stop;
  };
  // stop is the index of the character that ended the value: in " = 'Red' x" that is the closing
  // quote at 7, not the place after it. Separators before the value are skipped, while an equals
  // sign inside it is kept. A '>' ends even a value whose quote is still open, as in the fifth
  // case.
  const Case cases[] = {
      {u"=red>", u"red", 4},
      {u" = 'Red' x", u"Red", 7},
      {u"=\"  a=b\">", u"a=b", 7},
      {u"=a=b c", u"a=b", 4},
      {u"=\"x>", u"x", 3},
      {u":,;v;", u"v", 4},
      {u"=", u"", 1},
  };
  for (const Case& c : cases) {
    WCHAR value[16] = {};
    EXPECT_EQ(ScanTagValue(value, 16, c.from.c_str()), c.stop) << std::string(c.from.begin(), c.from.end());
    EXPECT_EQ(std::u16string(value), c.value);
  }
  WCHAR small[4] = {u'z', 0, 0, 0};
  // Four characters and a terminator need 5 places, so the buffer is emptied, "z" included. The
  // scan still runs to the '>' at 5, so a caller can go on from there.
  EXPECT_EQ(ScanTagValue(small, 4, u"=abcd>"), 5);
  EXPECT_EQ(std::u16string(small), u"");
}

TEST(ColorNames, TheTableHoldsCss3KeywordsWithoutAlternativeSpellings) {
  struct Case {
    std::u16string name;
    bool found;
    DWORD rgb;
  };
  // The rgb column is in 0xRRGGBB order. Names match without regard to case but otherwise exactly,
  // so a trailing blank is enough to miss.
  const Case cases[] = {
      {u"orangered", true, 0xFF4500}, {u"OrangeRed", true, 0xFF4500}, {u"lightgrey", true, 0xD3D3D3},
      {u"aqua", true, 0x00FFFF},      {u"cyan", true, 0x00FFFF},      {u"fuchsia", true, 0xFF00FF},
      {u"magenta", true, 0xFF00FF},   {u"limegreen", true, 0x32CD32}, {u"rebeccapurple", false, 0},
      {u"grey", false, 0},            {u"lightgray", false, 0},       {u"darkslategrey", false, 0},
      {u"slategray", true, 0x708090}, {u"yellowgreen", true, 0x9ACD32}, {u"aliceblue", true, 0xF0F8FF},
      {u"red ", false, 0},            {u"", false, 0},
  };
  for (const Case& c : cases) {
    COLORREF colour = 0xDEAD;
    EXPECT_EQ(LookupColorName(c.name.c_str(), &colour), c.found) << std::string(c.name.begin(), c.name.end());
    if (c.found) {
      // The lookup gives a COLORREF, so red and blue change places: orangered 0xFF4500 comes back
      // as 0x0045FF.
      EXPECT_EQ(colour, SwapColorRefOrder(c.rgb));
    }
  }
  // A name far longer than a colour name must simply miss; the null result pointer goes with that
  // failure.
  EXPECT_FALSE(LookupColorName(std::u16string(300, u'a').c_str(), nullptr));
  // The top byte is dropped while the other three are reversed.
  EXPECT_EQ(SwapColorRefOrder(0xAA123456), 0x00563412u);
}
