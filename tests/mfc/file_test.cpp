/*
 * Checks CFile, CMemFile and CStdioFile against real files in a scratch folder and against memory
 * buffers. Failures are part of what is tested: Open can report through a CFileException record,
 * while constructors and other operations throw, which FileExceptionCause turns into a comparable
 * number. The memory file tests centre on who owns the buffer and when it may be replaced. The
 * text tests compare exact bytes, since text mode and binary mode store the same string
 * differently.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "afx.h"
#include "scratch_folder.h"

namespace {

// A scratch folder whose files are named in Windows form for CFile.
class TempFolder : public ScratchFolder {
 public:
  TempFolder() : ScratchFolder("pelko-mfc") {}
  CString Windows(const std::string& name) const { return CString(PelkoFromNativePath(Native(name)).c_str()); }
};

// Puts the low byte first, so the letter A becomes the bytes 41 00.
std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) bytes += std::string{(char)(c & 0xFF), (char)(c >> 8)};
  return bytes;
}

// Runs call and answers the cause of the CFileException it throws (-1: none thrown).
template <class Call>
int FileExceptionCause(Call call) {
  try {
    call();
  } catch (CFileException* e) {
    // The cause is copied before Delete, as the exception may be gone afterwards.
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

TEST(CFileTest, SeeksPastFourGigabytesOnASparseFile) {
  TempFolder folder;
  CFile file;
  ASSERT_TRUE(file.Open(folder.Windows("big.ts"), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
  // This is 5368709123, which does not fit in 32 bits, so an offset cut short anywhere on the way
  // would show.
  const ULONGLONG far = (5ULL << 30) + 3;
  EXPECT_EQ(file.Seek((LONGLONG)far, CFile::begin), far);
  file.Write("tail", 4);
  EXPECT_EQ(file.GetLength(), far + 4);
  EXPECT_EQ(file.GetPosition(), far + 4);
  EXPECT_EQ(file.Seek(-4, CFile::end), far);
  char buffer[8] = {};
  // Asking for eight bytes at the tail yields the four that exist. The zeroed buffer supplies the
  // terminator for the string comparison.
  EXPECT_EQ(file.Read(buffer, 8), 4u);
  EXPECT_STREQ(buffer, "tail");
  file.SeekToBegin();
  EXPECT_EQ(file.Read(buffer, 2), 2u);
  // The skipped range was never written and reads as zeros.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(FileExceptionCause([&] { file.Seek(-1, CFile::begin); }), CFileException::badSeek);
  file.SetLength(10);
  EXPECT_EQ(file.GetLength(), 10u);
  EXPECT_EQ(file.GetFileName(), CString(u"big.ts"));
  EXPECT_EQ(file.GetFileTitle(), CString(u"big"));
  EXPECT_EQ(file.GetFilePath(), folder.Windows("big.ts"));
  file.Close();
  EXPECT_EQ(file.m_hFile, CFile::hFileNull);
}

TEST(CFileTest, OpenFailuresFillTheExceptionRecord) {
  TempFolder folder;
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(folder.Windows("missing"), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.m_lOsError, ERROR_FILE_NOT_FOUND);
  // The folder is missing, not just the file, so even modeCreate cannot help and the cause differs
  // from the one above.
  EXPECT_FALSE(file.Open(folder.Windows("no\\such\\file"), CFile::modeCreate | CFile::modeWrite, &error));
  EXPECT_EQ(error.m_cause, CFileException::badPath);
  EXPECT_EQ(error.m_lOsError, ERROR_PATH_NOT_FOUND);
  error.Delete();  // a record on the stack survives a Delete

  // A constructor has no result to return, so the failure that Open reports as FALSE arrives as an
  // exception.
  EXPECT_EQ(FileExceptionCause([&] { CFile opened(folder.Windows("missing"), CFile::modeRead); }),
            CFileException::fileNotFound);
  EXPECT_EQ(FileExceptionCause([&] { CFile::Remove(folder.Windows("missing")); }), CFileException::fileNotFound);
  // Operations on a file that is not open fail by exception, not by a crash.
  EXPECT_EQ(FileExceptionCause([&] { file.Read(&error, 1); }), CFileException::invalidFile);
}

TEST(CFileTest, CreateTruncatesUnlessNoTruncateAndRenameMovesTheFile) {
  TempFolder folder;
  folder.Write("a", "old content");
  {
    CFile file(folder.Windows("a"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareDenyWrite);
    EXPECT_EQ(file.GetLength(), 11u);
    // The position starts at 0, so three of the eleven bytes are replaced and the rest remains.
    file.Write("new", 3);
  }  // closed by the destructor
  EXPECT_EQ(folder.Read("a"), "new content");
  {
    CFile file(folder.Windows("a"), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(file.GetLength(), 0u);
  }
  CFile::Rename(folder.Windows("a"), folder.Windows("b"));
  EXPECT_EQ(access(folder.Native("b").c_str(), F_OK), 0);
  CFile::Remove(folder.Windows("b"));
  EXPECT_NE(access(folder.Native("b").c_str(), F_OK), 0);
}

TEST(CMemFileTest, GrowsAndReadsBack) {
  CMemFile file(16);
  file.Write("0123456789", 10);
  file.Seek(20, CFile::begin);  // past the end: the gap reads as zeros
  file.Write("xy", 2);
  EXPECT_EQ(file.GetLength(), 22u);
  file.SeekToBegin();
  char buffer[32] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 22u);
  EXPECT_EQ(std::string(buffer, 22), std::string("0123456789") + std::string(10, '\0') + "xy");
  EXPECT_EQ(file.Read(buffer, 1), 0u);
  // The position is 22, so going back 23 would land at -1.
  EXPECT_EQ(FileExceptionCause([&] { file.Seek(-23, CFile::current); }), CFileException::badSeek);
  // Cutting the file below the current position pulls the position back to the new end.
  file.SetLength(4);
  EXPECT_EQ(file.GetPosition(), 4u);
  // Detach hands the buffer to the caller, who must release it with free, and leaves the file
  // empty.
  BYTE* data = file.Detach();
  EXPECT_EQ(std::string((char*)data, 4), "0123");
  EXPECT_EQ(file.GetLength(), 0u);
  std::free(data);
}

class ExposedMemFile : public CMemFile {
 public:
  using CMemFile::CMemFile;
  // Makes the protected buffer pointer available, so a test can pass the file its own memory.
  BYTE* Buffer() { return m_lpBuffer; }
};

TEST(CMemFileTest, WritingItsOwnBytesWhileItGrowsCopiesThemFirst) {
  ExposedMemFile file(4);
  file.Write("abcd", 4);
  // Four bytes fill the first step, so this write has to grow the file while its source still
  // points into the old buffer.
  file.Write(file.Buffer(), 4);  // the buffer moves while the file grows
  file.SeekToBegin();
  char buffer[8];
  ASSERT_EQ(file.Read(buffer, 8), 8u);
  EXPECT_EQ(std::string(buffer, 8), "abcdabcd");
}

TEST(CMemFileTest, CallerBuffersAreReadInPlaceAndNeverReallocated) {
  BYTE fixed[4] = {1, 2, 3, 4};
  CMemFile reader(fixed, sizeof fixed);  // grow step 0: the buffer is the whole file
  EXPECT_EQ(reader.GetLength(), 4u);
  BYTE got[4] = {};
  EXPECT_EQ(reader.Read(got, 3), 3u);
  EXPECT_EQ(got[2], 3);
  reader.SeekToBegin();
  reader.Write("\x09", 1);
  EXPECT_EQ(fixed[0], 9);
  try {
    // The position is 1, so five bytes would end at 6, beyond the fixed four.
    reader.Write("12345", 5);
    ADD_FAILURE() << "a fixed buffer grew";
  } catch (CMemoryException* e) {
    e->Delete();
  }

  BYTE start[4] = {};
  CMemFile growing;
  growing.Attach(start, sizeof start, 8);  // empty file, first storage the caller's
  growing.Write("ab", 2);
  EXPECT_EQ(start[0], 'a');
  growing.Write("cdefgh", 6);  // outgrows it: copied into the file's own buffer
  BYTE* data = growing.Detach();
  EXPECT_NE(data, start);
  EXPECT_EQ(std::string((char*)data, 8), "abcdefgh");
  // The detached buffer is the file's own. The caller's array lives on the stack and must not be
  // freed.
  std::free(data);
}

// One input for ReadString: the bytes to store, the open flags and the lines expected back. The
// name also serves as the file name.
struct LineCase {
  const char* name;
  UINT flags;
  std::string bytes;
  std::vector<std::u16string> lines;
};

TEST(CStdioFileTest, ReadStringFollowsTextAndBinaryRules) {
  const std::vector<LineCase> cases = {
      // Text: CR LF ends a line, each byte one character (Shift_JIS bytes stay bytes).
      {"text", CFile::modeRead | CFile::typeText, "A\r\nB\n\x94\xd4\r\n", {u"A", u"B", u"\u0094\u00d4"}},
      {"default", CFile::modeRead, "x\r\ny", {u"x", u"y"}},
      // Binary: UTF-16LE units; only the LF is removed, a CR stays.
      {"binary", CFile::modeRead | CFile::typeBinary, Utf16Bytes(u"A\r\n番組\n"), {u"A\r", u"番組"}},
      // A line longer than one read chunk comes back whole.
      {"long", CFile::modeRead | CFile::typeBinary, Utf16Bytes(std::u16string(300, u'z') + u"\n"), {std::u16string(300, u'z')}},
      {"empty", CFile::modeRead, "", {}},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write(c.name, c.bytes);
    CStdioFile file;
    ASSERT_TRUE(file.Open(folder.Windows(c.name), c.flags));
    std::vector<std::u16string> lines;
    CString line;
    while (file.ReadString(line)) lines.emplace_back(line.GetString());
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(CStdioFileTest, WritesTheSystemsUtf16ListFormat) {
  TempFolder folder;
  {
    CStdioFile file(folder.Windows("list"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    CString mark(u'\xFEFF');
    file.WriteString(mark);
    file.WriteString(u"Version=1.1\n");
    file.WriteString(u"SName0=番組\n");
  }
  // The mark U+FEFF is stored as FF FE, and LF stays a single unit with no CR added.
  EXPECT_EQ(folder.Read("list"), Utf16Bytes(u"\uFEFFVersion=1.1\nSName0=番組\n"));
  {
    CStdioFile file(folder.Windows("text"), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    // Text mode writes one byte for each of these characters and turns LF into CR LF.
    file.WriteString(u"a\nb\n");
    // This character does not fit in one byte, so the write throws, and the file read below holds
    // nothing of it.
    EXPECT_EQ(FileExceptionCause([&] { file.WriteString(u"番"); }), CFileException::genericException);
  }
  EXPECT_EQ(folder.Read("text"), "a\r\nb\r\n");

  // The reader's way in: two raw bytes, then a seek behind the mark.
  CStdioFile reader;
  ASSERT_TRUE(reader.Open(folder.Windows("list"), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary));
  BYTE mark[2];
  ASSERT_EQ(reader.Read(mark, 2), 2u);
  EXPECT_EQ(mark[0], 0xFF);
  EXPECT_EQ(reader.Seek(2, CFile::begin), 2u);
  CString line;
  ASSERT_TRUE(reader.ReadString(line));
  EXPECT_EQ(line, CString(u"Version=1.1"));
  // Two bytes of mark plus twelve units of two bytes make 26. The second line has ten units, which
  // brings the length to 46.
  EXPECT_EQ(reader.GetPosition(), 26u);
  EXPECT_EQ(reader.GetLength(), 46u);
  WCHAR raw[64];
  // The buffer form keeps the LF, unlike the CString form above, and answers null at the end of
  // the file.
  ASSERT_NE(reader.ReadString(raw, 64), nullptr);
  EXPECT_EQ(std::u16string(raw), u"SName0=番組\n");
  EXPECT_EQ(reader.ReadString(raw, 64), nullptr);
  reader.Close();
  EXPECT_EQ(reader.m_pStream, nullptr);

  CStdioFile missing;
  CFileException error;
  EXPECT_FALSE(missing.Open(folder.Windows("none"), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
}

}  // namespace
