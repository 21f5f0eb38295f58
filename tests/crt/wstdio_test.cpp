/*
 * Checks wide and narrow stream calls against the bytes that end up in real files. The open mode
 * decides the translation: binary streams carry UTF-16 units, plain text streams carry one byte
 * per character, and ccs streams carry UTF-16 with line ends translated. Tables run the same steps
 * over several modes, and the later tests cover file positions, refused modes, sharing between
 * opens and reuse of closed streams. Written files are read back after fclose, when buffered
 * output has reached them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "crt/crt.h"
#include "tempfolder.h"

namespace {

// Adds no mark of its own; a case that wants one puts U+FEFF in its text.
std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) bytes += std::string{(char)(c & 0xFF), (char)(c >> 8)};
  return bytes;
}

// The chunk includes the terminator, so a line longer than chunk - 1 characters comes back as
// several items.
std::vector<std::u16string> ReadLines(FILE* f, int chunk = 64) {
  std::vector<std::u16string> lines;
  std::vector<WCHAR> buffer(chunk);
  while (fgetws(buffer.data(), chunk, f) != nullptr) lines.emplace_back(buffer.data());
  return lines;
}

// The name serves as the file name and as the label of a failure; bytes go into the file and lines
// are what reading must give.
struct ReadCase {
  const char* name;
  const char16_t* mode;
  std::string bytes;
  std::vector<std::u16string> lines;
};

TEST(WideStreams, ReadingFollowsTheModeOfTheStream) {
  const std::vector<ReadCase> cases = {
      // Text mode: CR LF becomes LF, a lone CR stays, one byte per character, Ctrl+Z ends the input.
      {"text", u"r", "A\r\nB\rC\n\xe3\x81\x82\n", {u"A\n", u"B\rC\n", u"\u00e3\u0081\u0082\n"}},
      {"text-t", u"rt", "x\r\n\x1Ay\n", {u"x\n"}},
      // Binary mode: one UTF-16LE unit per character; CR stays; half a unit at the end is dropped.
      {"binary", u"rb", Utf16Bytes(u"\uFEFFA\r\n番組\n") + "Z", {u"\uFEFFA\r\n", u"番組\n"}},
      // ccs=UNICODE: the mark is skipped, CR LF becomes LF.
      {"unicode", u"r, ccs=UNICODE", Utf16Bytes(u"\uFEFFA\r\n番組\nB"), {u"A\n", u"番組\n", u"B"}},
      {"utf16le-no-bom", u"rt, ccs=UTF-16LE", Utf16Bytes(u"A\r\nB"), {u"A\n", u"B"}},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    folder.Write(c.name, c.bytes);
    FILE* f = _wfopen(folder.Windows(c.name).c_str(), c.mode);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(ReadLines(f), c.lines) << c.name;
    fclose(f);
  }
}

TEST(WideStreams, ShortBuffersSplitLinesAndFgetwcReadsSingleCharacters) {
  TempFolder folder;
  folder.Write("a", Utf16Bytes(u"abcdef\n"));
  FILE* f = _wfopen(folder.Windows("a").c_str(), u"rb");
  ASSERT_NE(f, nullptr);
  // Room for 4 units means 3 characters a call, so the 7 characters arrive as 3, 3 and 1.
  EXPECT_EQ(ReadLines(f, 4), (std::vector<std::u16string>{u"abc", u"def", u"\n"}));
  // ReadLines ran to the end of the file; rewind clears that state as well as the position.
  rewind(f);
  EXPECT_EQ(fgetwc(f), (wint_t)u'a');
  WCHAR one[1];
  EXPECT_EQ(fgetws(one, 1, f), one);  // room for the terminator only
  EXPECT_EQ(one[0], 0);
  // Offsets are in bytes, so -2 is the start of the last UTF-16 unit, the newline.
  fseek(f, -2, SEEK_END);
  EXPECT_EQ(fgetwc(f), (wint_t)u'\n');
  EXPECT_EQ(fgetwc(f), WEOF);
  fclose(f);
}

struct WriteCase {
  const char* name;
  const char16_t* mode;
  std::u16string text;
  std::string bytes;
};

// In text mode each LF gains a CR even when one is already there, so "B\r\n" is stored as
// "B\r\r\n". The ccs case gets its mark from the stream, not from the text.
TEST(WideStreams, WritingFollowsTheModeOfTheStream) {
  const std::vector<WriteCase> cases = {
      {"binary", u"wb", u"\uFEFFA\n番\n", Utf16Bytes(u"\uFEFFA\n番\n")},
      {"text", u"w", u"A\nB\r\n\u00e9", "A\r\nB\r\r\n\xe9"},
      {"unicode", u"w, ccs=UNICODE", u"A\n番", Utf16Bytes(u"\uFEFFA\r\n番")},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    FILE* f = _wfopen(folder.Windows(c.name).c_str(), c.mode);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(fputws(c.text.c_str(), f), 0) << c.name;
    fclose(f);
    EXPECT_EQ(folder.Read(c.name), c.bytes) << c.name;
  }
}

TEST(WideStreams, FormattedWritesUseTheWindowsPrintfRules) {
  TempFolder folder;
  FILE* f = _wfopen(folder.Windows("r").c_str(), u"wb");
  ASSERT_NE(f, nullptr);
  // The reservation list's first line: the mark through %c, then text and numbers.
  EXPECT_EQ(fwprintf(f, u"%cEntries=%d\n", 0xFEFF, 2), 11);
  // The count is in characters, not bytes: 7 for "SName0=", 2 for the value and 1 for the newline.
  // In a wide format %s takes a wide string here, unlike in standard C.
  EXPECT_EQ(fwprintf(f, u"SName%d=%s\n", 0, u"番組"), 10);
  fclose(f);
  EXPECT_EQ(folder.Read("r"), Utf16Bytes(u"\uFEFFEntries=2\nSName0=番組\n"));
}

TEST(WideStreams, TextModeCannotWriteCharactersBeyondOneByte) {
  TempFolder folder;
  FILE* f = _wfopen(folder.Windows("t").c_str(), u"wt");
  ASSERT_NE(f, nullptr);
  errno = 0;
  EXPECT_EQ(fputws(u"番組", f), (int)WEOF);
  EXPECT_EQ(errno, EILSEQ);
  // The failed write does not disable the stream: a character that fits one byte still goes out,
  // and it is all the file holds at the end.
  EXPECT_EQ(fputwc(u'x', f), (wint_t)u'x');
  EXPECT_EQ(fputwc(u'番', f), WEOF);
  fclose(f);
  EXPECT_EQ(folder.Read("t"), "x");
}

TEST(NarrowCallsOnWideStreams, TextModeTranslatesAndReportsFilePositions) {
  TempFolder folder;
  folder.Write("t", "12\r\n345\r\nlast");
  FILE* f = _wfopen(folder.Windows("t").c_str(), u"r+t");
  ASSERT_NE(f, nullptr);
  char line[16];
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "12\n");
  EXPECT_EQ(_ftelli64(f), 4);  // the file position, past CR and LF
  // C requires a positioning call between reading and writing on an update stream, even one that
  // moves nowhere.
  ASSERT_EQ(_fseeki64(f, 0, SEEK_CUR), 0);
  // The result counts the caller's 2 bytes, while the position moves by the 3 stored, from 4 to 7.
  EXPECT_EQ(fwrite("9\n", 1, 2, f), 2u);  // three bytes in the file: over "345"
  EXPECT_EQ(_ftelli64(f), 7);
  ASSERT_EQ(_fseeki64(f, 0, SEEK_SET), 0);
  char all[32] = {};
  // The file now has 13 bytes, and dropping the CR of its three line ends leaves 10.
  EXPECT_EQ(fread(all, 1, sizeof all, f), 10u);
  EXPECT_STREQ(all, "12\n9\n\nlast");
  fclose(f);
  EXPECT_EQ(folder.Read("t"), "12\r\n9\r\n\r\nlast");
}

TEST(NarrowCallsOnWideStreams, BinaryStreamsSeekPastFourGigabytes) {
  TempFolder folder;
  FILE* f = _wfopen(folder.Windows("big").c_str(), u"w+b");
  ASSERT_NE(f, nullptr);
  // 5 GiB does not fit in 32 bits, so a truncated offset would show in the position or the size.
  const __int64 far = 5LL << 30;
  ASSERT_EQ(_fseeki64(f, far, SEEK_SET), 0);
  ASSERT_EQ(fputws(u"end", f), 0);
  // Three characters of two bytes each follow the gap.
  EXPECT_EQ(_ftelli64(f), far + 6);
  ASSERT_EQ(_fseeki64(f, -6, SEEK_END), 0);
  WCHAR text[8];
  ASSERT_NE(fgetws(text, 8, f), nullptr);
  EXPECT_EQ(std::u16string(text), u"end");
  EXPECT_NE(_fseeki64(f, -1, SEEK_SET), 0);
  fclose(f);
  struct _stat64 st;
  ASSERT_EQ(_wstat64(folder.Windows("big").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, far + 6);
  struct _stat narrow;
  // The size field of the narrow structure cannot hold this file's size, so the call fails instead
  // of cutting it.
  EXPECT_EQ(_wstat(folder.Windows("big").c_str(), &narrow), -1);
  EXPECT_EQ(errno, EOVERFLOW);
}

TEST(OpeningStreams, ModesAndFailures) {
  TempFolder folder;
  errno = 0;
  EXPECT_EQ(_wfopen(folder.Windows("missing").c_str(), u"r"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // In turn: no mode, an unknown letter, b with t, a doubled plus, ccs on a binary stream, an
  // encoding that is not accepted and a misspelt ccs. The file x does not exist, so EINVAL instead
  // of ENOENT shows that the mode is judged first.
  for (const char16_t* bad : {u"", u"q", u"rbt", u"r++", u"rb, ccs=UNICODE", u"r, ccs=UTF-8", u"r, css=UNICODE"}) {
    errno = 0;
    EXPECT_EQ(_wfopen(folder.Windows("x").c_str(), bad), nullptr);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(_wfsopen(folder.Windows("x").c_str(), u"w", 0x55), nullptr);
  FILE* f = nullptr;
  EXPECT_EQ(_wfopen_s(&f, folder.Windows("missing\\deeper").c_str(), u"w"), ENOENT);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(_wfopen_s(nullptr, folder.Windows("x").c_str(), u"w"), EINVAL);

  // Append mode writes at the end whatever the position; "x" refuses an existing file.
  folder.Write("a", "ab");
  ASSERT_EQ(_wfopen_s(&f, folder.Windows("a").c_str(), u"a+b"), 0);
  // The move to the start must have no effect on where the next character lands.
  fseek(f, 0, SEEK_SET);
  fputc('c', f);
  fclose(f);
  EXPECT_EQ(folder.Read("a"), "abc");
  EXPECT_EQ(_wfopen(folder.Windows("a").c_str(), u"wx"), nullptr);
  EXPECT_EQ(errno, EEXIST);
  // "D" deletes the file when it is closed.
  f = _wfopen(folder.Windows("temp").c_str(), u"wD");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(_waccess(folder.Windows("temp").c_str(), 0), -1);
}

TEST(OpeningStreams, SharingFlagsBindOtherOpensOfTheProcess) {
  TempFolder folder;
  folder.Write("s", "data");
  std::u16string path = folder.Windows("s");
  FILE* reader = _wfsopen(path.c_str(), u"rb", _SH_DENYWR);
  ASSERT_NE(reader, nullptr);
  errno = 0;
  EXPECT_EQ(_wfopen(path.c_str(), u"ab"), nullptr);
  EXPECT_EQ(errno, EACCES);
  FILE* second = _wfopen(path.c_str(), u"rb");  // reading is shared
  ASSERT_NE(second, nullptr);
  fclose(second);
  fclose(reader);
  FILE* writer = nullptr;
  // This open succeeds because both readers are closed, which ended the ban on writing.
  ASSERT_EQ(_wfopen_s(&writer, path.c_str(), u"ab"), 0);  // the checked form denies others while writing
  EXPECT_EQ(_wfopen(path.c_str(), u"rb"), nullptr);
  fclose(writer);
  second = _wfopen(path.c_str(), u"rb");
  EXPECT_NE(second, nullptr);
  fclose(second);
}

TEST(OpeningStreams, ManyStreamsOpenAndCloseWithoutMixingTheirModes) {
  TempFolder folder;
  folder.Write("b", Utf16Bytes(u"AB"));
  for (int i = 0; i < 200; ++i) {
    // glibc reuses the FILE* of a closed stream: its mode must not outlive it.
    FILE* f = _wfopen(folder.Windows("b").c_str(), i % 2 ? u"rb" : u"rt");
    ASSERT_NE(f, nullptr);
    // Both modes give 'A' first from the bytes 41 00 42 00, so the second read is the one that
    // tells a stale mode apart.
    ASSERT_EQ(fgetwc(f), (wint_t)u'A') << i;
    // Binary: the next character is 'B'; text: the high byte of 'A' on its own.
    ASSERT_EQ(fgetwc(f), i % 2 ? (wint_t)u'B' : 0u) << i;
    fclose(f);
  }
}

}  // namespace
