/*
 * Checks CUnicodeFile against files handled as raw bytes: how it tells UTF-16LE from ANSI text,
 * where it splits lines, and what it writes. Input is laid down with WriteBytes and output is read
 * back with ReadBytes, so the class is not measured against its own encoding. Each test works in
 * its own ScratchFolder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnicodeFile.h"
#include "test_support.h"

using namespace foundation_test;

namespace {

// A failed Open is reported but does not stop the helper; ReadString then returns false at once
// and the list stays empty.
std::vector<CString> ReadAllLines(const CString& path) {
  std::vector<CString> lines;
  CUnicodeFile file;
  EXPECT_TRUE(file.Open(path, CFile::modeRead));
  CString line;
  while (file.ReadString(line)) lines.push_back(line);
  return lines;
}

TEST(UnicodeFile, ReadsTheFormsOfItsInput) {
  ScratchFolder folder;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<CString> lines;
    BOOL unicode;
  };
  const std::string longAnsi(5000, 'x');
  // UTF-16 lines keep their CR and ANSI lines lose it. A last line without LF still counts, while
  // an LF at the very end adds no empty line.
  const Case cases[] = {
      {"lf.txt", Utf16Bytes(u"A\nB"), {u"A", u"B"}, TRUE},
      {"crlf.txt", Utf16Bytes(u"A\r\nB\r\n"), {u"A\r", u"B\r"}, TRUE},  // callers trim the CR
      {"one-byte.txt", "A", {u"A"}, FALSE},
      {"empty.txt", "", {}, FALSE},
      // A big-endian mark is no mark here: the bytes are ANSI text.
      {"big-endian.txt", std::string("\xFE\xFF\x00" "A", 4), {}, FALSE},
      {"ansi.txt", AnsiBytes(u"日本語の歌\r\nテスト\n最後"), {u"日本語の歌", u"テスト", u"最後"}, FALSE},
      // Lines of any length: no fixed line buffer cuts them.
      {"long.txt", longAnsi + "\r\nend", {CString(std::u16string(5000, u'x').c_str()), u"end"}, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(folder.Native(c.name), c.bytes);
    CUnicodeFile file;
    ASSERT_TRUE(file.Open(WinPathOf(folder.Native(c.name)), CFile::modeRead));
    EXPECT_EQ(file.IsUnicode(), c.unicode);
    file.Close();
    if (std::string(c.name) == "big-endian.txt") {
      // FE FF is not a character of code page 932: the line does not come back as UTF-16 "A".
      const auto lines = ReadAllLines(WinPathOf(folder.Native(c.name)));
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0], CString(u"A"));
      continue;
    }
    const auto lines = ReadAllLines(WinPathOf(folder.Native(c.name)));
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], c.lines[i]) << i;
  }
}

TEST(UnicodeFile, RoundTripsUtf16FilesByteForByte) {
  ScratchFolder folder;
  const std::u16string text = u"#EXTM3U\nC:\\録画\\番組.ksv\n\nＮＨＫ総合・東京\t557143\n\U0001F600 last\n";
  const std::string original = Utf16Bytes(text);
  WriteBytes(folder.Native("in.txt"), original);

  std::vector<CString> lines = ReadAllLines(WinPathOf(folder.Native("in.txt")));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], CString(u"C:\\録画\\番組.ksv"));
  EXPECT_TRUE(lines[2].IsEmpty());

  // The system's writers: a raw stream, the mark first, LF after every line.
  CUnicodeFile out;
  ASSERT_TRUE(out.Open(WinPathOf(folder.Native("out.txt")), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
  // The writer adds no mark itself, so U+FEFF goes out as text and becomes the bytes FF FE. A mark
  // left in lines[0] by the reader would show up twice in the comparison.
  out.WriteString(u"\uFEFF");
  for (const CString& line : lines) {
    out.WriteString(line);
    out.WriteString(u"\n");
  }
  out.Close();
  EXPECT_EQ(ReadBytes(folder.Native("out.txt")), original);
}

TEST(UnicodeFile, CreatingGivesAnEmptyFile) {
  ScratchFolder folder;
  WriteBytes(folder.Native("old.txt"), Utf16Bytes(u"old content\n"));
  CUnicodeFile file;
  ASSERT_TRUE(file.Open(WinPathOf(folder.Native("old.txt")), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
  file.Close();
  // Opening and closing alone must write nothing, not even a mark.
  EXPECT_EQ(ReadBytes(folder.Native("old.txt")), "");
}

TEST(UnicodeFile, UnopenedAndMissingFiles) {
  ScratchFolder folder;
  CUnicodeFile file;
  CString line(u"stale");
  EXPECT_FALSE(file.ReadString(line));
  // A failed read clears the string, so an earlier line cannot be taken for a new one.
  EXPECT_TRUE(line.IsEmpty());
  char buffer[8] = "keep";
  EXPECT_EQ(file.ReadLineToAnsi(buffer, sizeof buffer), nullptr);
  CFileException error;
  EXPECT_FALSE(file.Open(WinPathOf(folder.Native("missing.txt")), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
}

TEST(UnicodeFile, ReadLineToAnsi) {
  ScratchFolder folder;
  WriteBytes(folder.Native("u.txt"), Utf16Bytes(u"日本\r\nabcdefghij\r\n"));
  CUnicodeFile file;
  ASSERT_TRUE(file.Open(WinPathOf(folder.Native("u.txt")), CFile::modeRead));
  char buffer[32];
  ASSERT_EQ(file.ReadLineToAnsi(buffer, sizeof buffer), buffer);
  // Unlike with ReadString, the LF stays as well: two kanji at 2 bytes each plus CR LF make 6
  // bytes.
  EXPECT_EQ(std::string(buffer), AnsiBytes(u"日本\r\n"));
  // A small buffer is never written past its end.
  char small[6];
  memset(small, '#', sizeof small);
  // The size counts the terminator: 5 gives abcd and a NUL in small[0] to small[4], and small[5]
  // would show a write beyond them.
  ASSERT_EQ(file.ReadLineToAnsi(small, 5), small);
  EXPECT_EQ(std::string(small), "abcd");
  EXPECT_EQ(small[5], '#');

  WriteBytes(folder.Native("a.txt"), "ansi\n");
  CUnicodeFile ansi;
  ASSERT_TRUE(ansi.Open(WinPathOf(folder.Native("a.txt")), CFile::modeRead));
  char untouched[8] = "same";
  // Without the mark the call still returns the buffer but puts nothing in it, so the pointer
  // alone does not tell that a line was read.
  EXPECT_EQ(ansi.ReadLineToAnsi(untouched, sizeof untouched), untouched);
  EXPECT_EQ(std::string(untouched), "same");
}

}  // namespace
