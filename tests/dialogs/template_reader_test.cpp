// The template and RT_DLGINIT readers against hand-made blocks: every field
// where it belongs, and any block cut short refused without reading past it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "user/dialog_template.h"

using namespace pelko::user;

namespace {

// Builds a block in memory one field at a time. Each writer returns the object itself, so a chain
// of calls reads in the order the fields lie in the block, and nothing is padded unless Align is
// called.
class Bytes {
 public:
  // Low byte first, as Windows stores its resources; the other multi-byte writers go through here
  // and so share that order.
  Bytes& Word(uint16_t v) {
    m_data.push_back((uint8_t)v);
    m_data.push_back((uint8_t)(v >> 8));
    return *this;
  }
  // Low word first: 0x80C80040 becomes the bytes 40 00 C8 80.
  Bytes& Dword(uint32_t v) { return Word((uint16_t)v).Word((uint16_t)(v >> 16)); }
  Bytes& Byte(uint8_t v) {
    m_data.push_back(v);
    return *this;
  }
  // Adds the closing zero itself. An empty string is therefore a single zero word, the same bytes
  // as an absent menu or class.
  Bytes& Text(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    return Word(0);
  }
  // Counts from the start of the block, so it is right only while the template begins at offset 0.
  Bytes& Align() {
    while (m_data.size() % 4) m_data.push_back(0);
    return *this;
  }
  Bytes& Raw(const char* s, size_t n) {
    m_data.insert(m_data.end(), s, s + n);
    return *this;
  }
  const std::vector<uint8_t>& data() const { return m_data; }

 private:
  std::vector<uint8_t> m_data;
};

// An extended template: caption, font, a Button by atom with creation data and a custom class by name.
Bytes ExtendedTemplate() {
  // The finished block is 204 bytes. The font ends at 104, already a multiple of four, while the
  // first item ends at 143, so the second Align adds one zero byte.
  Bytes b;
  // The words 1 and 0xFFFF mark the extended form. The style contains 0x40 (DS_SETFONT), which is
  // why a font must follow the caption, and the last word promises two items.
  b.Word(1).Word(0xFFFF).Dword(7).Dword(0x10).Dword(0x80C80040).Word(2);
  b.Word(5).Word(6).Word(215).Word(132);
  b.Word(0xFFFF).Word(131);  // menu 131
  b.Text(u"Pelko_1Seg_Search").Text(u"Scan");
  b.Word(9).Word(700).Byte(1).Byte(0x80).Text(u"MS PGothic");
  b.Align().Dword(0).Dword(0).Dword(0x50010001).Word(7).Word(8).Word(50).Word(14).Dword(1);
  // 0xFFFF announces an atom instead of a name. The 3 counts only the creation bytes after it, not
  // itself.
  b.Word(0xFFFF).Word(0x80).Text(u"OK").Word(3).Byte(1).Byte(2).Byte(3);
  b.Align().Dword(0).Dword(0x200).Dword(0x50000000).Word(0).Word(20).Word(100).Word(70).Dword(1136);
  b.Text(u"CMultilineList").Word(0xFFFF).Word(12).Word(0);
  return b;
}

TEST(DialogTemplateReader, ReadsEveryFieldOfAnExtendedTemplate) {
  const Bytes b = ExtendedTemplate();
  DialogTemplate t;
  ASSERT_TRUE(ParseDialogTemplate(b.data().data(), b.data().size(), t));
  EXPECT_TRUE(t.extended);
  EXPECT_EQ(t.helpId, 7u);
  EXPECT_EQ(t.exStyle, 0x10u);
  EXPECT_EQ(t.style, 0x80C80040u);
  EXPECT_EQ(t.x, 5);
  EXPECT_EQ(t.cy, 132);
  EXPECT_TRUE(t.menu.numeric);
  EXPECT_EQ(t.menu.number, 131);
  EXPECT_EQ(t.windowClass.text, u"Pelko_1Seg_Search");
  EXPECT_EQ(t.title, u"Scan");
  EXPECT_EQ(t.pointSize, 9);
  EXPECT_EQ(t.weight, 700);
  EXPECT_TRUE(t.italic);
  EXPECT_EQ(t.charset, 0x80);
  EXPECT_EQ(t.faceName, u"MS PGothic");
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.items[0].id, 1u);
  EXPECT_EQ(t.items[0].style, 0x50010001u);
  EXPECT_EQ(t.items[0].windowClass.number, 0x80);
  EXPECT_EQ(t.items[0].text.text, u"OK");
  EXPECT_EQ(t.items[0].creationData, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(t.items[1].id, 1136u);
  EXPECT_EQ(t.items[1].exStyle, 0x200u);
  EXPECT_EQ(t.items[1].windowClass.text, u"CMultilineList");
  EXPECT_TRUE(t.items[1].text.numeric);
  EXPECT_EQ(t.items[1].text.number, 12);
}

TEST(DialogTemplateReader, ReadsAClassicTemplateWithoutFont) {
  Bytes b;
  // The classic form begins with the style, and without 0x40 in it no font is stored: the items
  // come right after the caption.
  b.Dword(0x40000000).Dword(0).Word(1).Word(0).Word(0).Word(121).Word(154);
  b.Word(0).Word(0).Text(u"");
  // Here the style comes before the extended style, there is no help id, and the control's id is
  // one word instead of two.
  b.Align().Dword(0x5000000B).Dword(0).Word(2).Word(2).Word(38).Word(12).Word(1027);
  b.Word(0xFFFF).Word(0x80).Text(u"Video").Word(0);
  DialogTemplate t;
  ASSERT_TRUE(ParseDialogTemplate(b.data().data(), b.data().size(), t));
  EXPECT_FALSE(t.extended);
  EXPECT_FALSE(t.hasFont);
  EXPECT_FALSE(t.menu.present);
  EXPECT_FALSE(t.windowClass.present);
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].id, 1027u);
  EXPECT_EQ(t.items[0].text.text, u"Video");
}

TEST(DialogTemplateReader, RefusesEveryShortenedBlock) {
  const Bytes b = ExtendedTemplate();
  // The last item ends with its creation-data count: nothing after it is needed.
  for (size_t size = 0; size < b.data().size(); ++size) {
    // A copy of exactly this length, so that the buffer really ends where the reader is told it
    // does. A cut at 143, for instance, leaves the first item whole but the promised second one
    // missing.
    std::vector<uint8_t> cut(b.data().begin(), b.data().begin() + (long)size);
    DialogTemplate t;
    EXPECT_FALSE(ParseDialogTemplate(cut.data(), cut.size(), t)) << "size " << size;
  }
}

TEST(DialogInitReader, ReadsComboAndListStringsUpToTheClosingZero) {
  Bytes b;
  // The length 5 counts the four text bytes and their terminator, which the reader leaves out of
  // the entry's text. No padding follows, so the next entry starts at the odd offset 13.
  b.Word(1008).Word(0x0403).Dword(5).Raw("\x93\xfa\x96\x7b", 5);  // "日本" in code page 932
  b.Word(1143).Word(0x0401).Dword(3).Raw("ab", 3);
  b.Word(0);
  std::vector<DialogInitEntry> entries;
  ASSERT_TRUE(ParseDialogInit(b.data().data(), b.data().size(), entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].controlId, 1008);
  EXPECT_EQ(entries[0].message, PELKO_DLGINIT_COMBOBOX_STRING);
  EXPECT_EQ(entries[0].text, "\x93\xfa\x96\x7b");
  EXPECT_EQ(entries[1].controlId, 1143);
  EXPECT_EQ(entries[1].message, PELKO_DLGINIT_LISTBOX_STRING);
  EXPECT_EQ(entries[1].text, "ab");
  // Both entries are whole at 24 of the 26 bytes, yet that is refused too: the closing zero word
  // is required.
  for (size_t size = 0; size < b.data().size(); ++size)
    EXPECT_FALSE(ParseDialogInit(b.data().data(), size, entries)) << "size " << size;
}

TEST(DialogInitReader, RefusesALengthThatRunsPastTheBlock) {
  Bytes b;
  // Only five bytes follow the length. Taken as a signed number it would be -16 and pass a plain
  // "not more than what is left" comparison.
  b.Word(1008).Word(0x0403).Dword(0xFFFFFFF0u).Raw("ab", 3).Word(0);
  std::vector<DialogInitEntry> entries;
  EXPECT_FALSE(ParseDialogInit(b.data().data(), b.data().size(), entries));
}

}  // namespace
