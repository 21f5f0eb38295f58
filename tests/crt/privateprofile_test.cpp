/*
 * Checks the Windows INI calls by writing a file as raw bytes, reading it back through the API and
 * comparing text, returned lengths and last-error codes. One playlist text feeds the reading
 * tests, once as UTF-16 with a mark and once in the ANSI code page, and must give the same answers
 * in both. The writing test goes the other way and compares the file's bytes after a series of
 * edits. The edits build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "crt/privateprofile.h"
#include "tempfolder.h"

namespace {

// Puts the FF FE mark first, then each unit with its low byte first: u'A' becomes 41 00.
std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) bytes += std::string{(char)(c & 0xFF), (char)(c >> 8)};
  return bytes;
}

std::u16string Get(const std::u16string& file, const char16_t* section, const char16_t* key,
                   const char16_t* fallback = u"", DWORD size = 260, DWORD* returned = nullptr) {
  // The buffer is prefilled with '#' and the result is built from the returned count, so a count
  // that is too long shows up as stray characters in the comparison.
  std::vector<WCHAR> buffer(size + 1, u'#');
  DWORD n = GetPrivateProfileStringW(section, key, fallback, buffer.data(), size, file.c_str());
  if (returned != nullptr) *returned = n;
  return std::u16string(buffer.data(), n);
}

// The list form: every NUL-separated entry up to the double NUL.
std::vector<std::u16string> GetList(const std::u16string& file, const char16_t* section, DWORD size = 260,
                                    DWORD* returned = nullptr) {
  std::vector<WCHAR> buffer(size, u'#');
  DWORD n = GetPrivateProfileStringW(section, nullptr, u"", buffer.data(), size, file.c_str());
  if (returned != nullptr) *returned = n;
  std::vector<std::u16string> items;
  // Each step skips an entry and its NUL, and an empty entry ends the walk. For "key\0\0" the
  // pointer moves by 4, meets the second NUL and stops with one item.
  for (const WCHAR* p = buffer.data(); *p != 0; p += std::u16string(p).size() + 1) items.emplace_back(p);
  return items;
}

const char16_t kPlaylist[] =
    u"; written by another player\r\n"
    u"[playlist]\r\n"
    u"  NumberOfEntries = 2 \r\n"
    u"File1=C:\\music\\a.mp3\r\n"
    u"Title1=\"  quoted  \"\r\n"
    u"Length1=-1\r\n"
    u"Length2=0x1F trailing\r\n"
    u"番組=録画\r\n"
    u"\r\n"
    u"[Other]\r\n"
    u"key=other\r\n"
    u"[PLAYLIST]\r\n"
    u"File1=second section of the same name is not read\r\n";

TEST(PrivateProfile, ReadsUtf16AndAnsiFilesAlike) {
  TempFolder folder;
  folder.Write("u.ini", Utf16File(kPlaylist));
  std::u16string text(kPlaylist);
  // A first call with no output buffer gives the byte count. The text length is passed explicitly,
  // so no terminator is counted or written to the file.
  int ansiLength = WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string ansi(ansiLength, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), ansi.data(), ansiLength, nullptr, nullptr);
  // Stops here unless the ANSI code page can hold the Japanese key, since the lookups below would
  // otherwise fail for a reason unrelated to parsing.
  ASSERT_NE(ansi.find("\x94\xd4\x91\x67"), std::string::npos);  // Shift_JIS
  folder.Write("a.ini", ansi);

  for (const char* name : {"u.ini", "a.ini"}) {
    SCOPED_TRACE(name);
    std::u16string file = folder.Windows(name);
    // Both [playlist] and the later [PLAYLIST] match without regard to case; the value shows that
    // the first one is read.
    EXPECT_EQ(Get(file, u"playlist", u"file1"), u"C:\\music\\a.mp3");
    // One pair of enclosing quotes is removed, while the blanks inside them stay.
    EXPECT_EQ(Get(file, u"Playlist", u"Title1"), u"  quoted  ");
    EXPECT_EQ(Get(file, u"playlist", u"番組"), u"録画");
    EXPECT_EQ(Get(file, u"other", u"KEY"), u"other");
    EXPECT_EQ(GetPrivateProfileIntW(u"playlist", u"NumberOfEntries", 7, file.c_str()), 2u);
    // The call returns an unsigned number, so the cast is needed to see -1.
    EXPECT_EQ((int)GetPrivateProfileIntW(u"playlist", u"Length1", 7, file.c_str()), -1);
    // Hexadecimal is accepted and parsing stops at the blank: 0x1F is 31.
    EXPECT_EQ(GetPrivateProfileIntW(u"playlist", u"Length2", 7, file.c_str()), 31u);
    // A key that exists but holds no number gives 0; the default of 7 is for a missing key, as
    // with Length3 below.
    EXPECT_EQ(GetPrivateProfileIntW(u"playlist", u"File1", 7, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntW(u"playlist", u"Length3", 7, file.c_str()), 7u);
    EXPECT_EQ(GetList(file, nullptr), (std::vector<std::u16string>{u"playlist", u"Other", u"PLAYLIST"}));
    EXPECT_EQ(GetList(file, u"other"), (std::vector<std::u16string>{u"key"}));
    EXPECT_EQ(GetList(file, u"playlist").size(), 6u);
  }
}

TEST(PrivateProfile, DefaultsAndTruncationFollowTheWindowsRules) {
  TempFolder folder;
  folder.Write("u.ini", Utf16File(kPlaylist));
  std::u16string file = folder.Windows("u.ini");
  DWORD n = 0;
  SetLastError(0);
  // Trailing blanks are cut from the default too, leaving 8 of its 11 characters.
  EXPECT_EQ(Get(file, u"playlist", u"missing", u"fallback   ", 260, &n), u"fallback");
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Get(file, u"nosection", u"key", nullptr), u"");
  EXPECT_EQ(Get(folder.Windows("absent.ini"), u"s", u"k", u"d"), u"d");
  // A value cut to the buffer: nSize - 1 characters and the terminator.
  EXPECT_EQ(Get(file, u"playlist", u"File1", u"", 6, &n), u"C:\\mu");
  EXPECT_EQ(n, 5u);
  // A list cut to the buffer: two NULs at its end and nSize - 2 returned.
  std::vector<WCHAR> buffer(12, u'#');
  n = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer.data(), 12, file.c_str());
  EXPECT_EQ(n, 10u);
  // The explicit length of 12 keeps the NULs inside the literal: 8 letters, a NUL and "O" make the
  // 10 returned, then come the two closing NULs.
  EXPECT_EQ(std::u16string(buffer.data(), 12), std::u16string(u"playlist\0O\0\0", 12));
  // Lists that fit count their inner NULs, not the final one.
  EXPECT_EQ(GetList(file, u"other", 260, &n), (std::vector<std::u16string>{u"key"}));
  EXPECT_EQ(n, 4u);
  GetList(file, u"nosection", 260, &n);
  EXPECT_EQ(n, 0u);

  buffer.assign(64, u'#');
  n = GetPrivateProfileSectionW(u"OTHER", buffer.data(), 64, file.c_str());
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(std::u16string(buffer.data(), 11), std::u16string(u"key=other\0", 11));
}

TEST(PrivateProfile, WritesCreateReplaceAndDeleteKeepingTheEncoding) {
  TempFolder folder;
  folder.Write("u.ini", Utf16File(u"[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"));
  std::u16string u = folder.Windows("u.ini");
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"X", u"10", u.c_str()));      // replaces, keeps the key's spelling
  ASSERT_TRUE(WritePrivateProfileStringW(u"a", u"新しい", u"値", u.c_str()));  // added after the last entry of [a]
  ASSERT_TRUE(WritePrivateProfileStringW(u"c", u"z", u"3", u.c_str()));       // a new section at the end
  ASSERT_TRUE(WritePrivateProfileStringW(u"b", u"y", nullptr, u.c_str()));    // deletes the key
  ASSERT_TRUE(WritePrivateProfileStringW(u"b", u"gone", nullptr, u.c_str()));  // nothing to delete
  // Deleting y leaves the bare [b] header behind, and the new key goes in before the blank line
  // that ended [a].
  EXPECT_EQ(folder.Read("u.ini"), Utf16File(u"[a]\r\nx=10\r\n新しい=値\r\n\r\n[b]\r\n[c]\r\nz=3\r\n"));
  ASSERT_TRUE(WritePrivateProfileStringW(u"B", nullptr, nullptr, u.c_str()));  // deletes the section
  EXPECT_EQ(Get(u, u"a", u"新しい"), u"値");
  EXPECT_EQ(GetList(u, nullptr), (std::vector<std::u16string>{u"a", u"c"}));

  // A new file is ANSI: Japanese keys and values go out in Shift_JIS and read back.
  std::u16string a = folder.Windows("new.ini");
  ASSERT_TRUE(WritePrivateProfileStringW(u"設定", u"録画フォルダ", u"C:\\録画\\", a.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(u"設定", u"n", u"5", a.c_str()));
  std::string bytes = folder.Read("new.ini");
  // Seven bytes cover the bracket, two double-byte characters, the closing bracket and CR. The
  // bracket coming first shows that no mark was written.
  EXPECT_EQ(bytes.substr(0, 7), "[\x90\xdd\x92\xe8]\r");
  EXPECT_EQ(Get(a, u"設定", u"録画フォルダ"), u"C:\\録画\\");
  EXPECT_EQ(GetPrivateProfileIntW(u"設定", u"N", 0, a.c_str()), 5u);

  SetLastError(0);
  // The missing folder "no" is not created on the way.
  EXPECT_FALSE(WritePrivateProfileStringW(u"s", u"k", u"v", folder.Windows("no\\such.ini").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"k", u"v", a.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

}  // namespace
