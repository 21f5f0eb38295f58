/*
 * Checks how paths are split, how they are sorted into media kinds, and how the helpers behave on
 * real folders and on the registry. Tests that need files make them in a ScratchFolder and hand
 * them over through WinPathOf. The registry test fills its keys under HKEY_CURRENT_USER with
 * SetValue, calls the function and looks at what is left with ReadValue. No test relies on another
 * having run before it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "MediaKinds.h"
#include "PathParts.h"
#include "Paths.h"
#include "base/unicode.h"
#include "test_support.h"

using namespace foundation_test;

namespace {

TEST(PathParts, SplitsLikeTheCLibrary) {
  struct Case {
    const WCHAR* path;
    const WCHAR* folder;
    const WCHAR* title;
    const WCHAR* ext;
    // Compared as an exact number, not as true or false: a drive path must give 2, while http,
    // mmst and a leading slash give 1.
    int urlOrAbsolute;
  };
  // In these rows folder, title and extension joined give the path back, so the folder keeps its
  // last separator and the extension its dot. The last dot alone splits off the extension:
  // "c.tar.ksv" becomes "c.tar" and ".ksv".
  const Case cases[] = {
      {u"C:\\lists\\a.m3u", u"C:\\lists\\", u"a", u".m3u", 2},
      {u"b.mp2", u"", u"b", u".mp2", 0},
      {u"sub\\c.tar.ksv", u"sub\\", u"c.tar", u".ksv", 0},
      {u"noext", u"", u"noext", u"", 0},
      {u"HTTP://host/x.mp2", u"HTTP://host/", u"x", u".mp2", 1},
      {u"mmst://host/live", u"mmst://host/", u"live", u"", 1},
      {u"rtsp://host/live", u"rtsp://host/", u"live", u"", 0},
      {u"\\\\server\\share\\d.ksv", u"\\\\server\\share\\", u"d", u".ksv", 0},
      {u"/home/u/rec.ksv", u"/home/u/", u"rec", u".ksv", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PelkoUtf16ToUtf8(c.path));
    EXPECT_EQ(GetFolderOfPath(c.path), CString(c.folder));
    EXPECT_EQ(GetFileTitleOfPath(c.path), CString(c.title));
    EXPECT_EQ(GetFileExtOfPath(c.path), CString(c.ext));
    EXPECT_EQ(IsUrlOrAbsolutePath(c.path), c.urlOrAbsolute);
  }
  // The file name is what follows the last separator, so a path that ends in one has an empty
  // name.
  EXPECT_EQ(GetFileNameOfPath(u"C:\\a\\b.ksv"), CString(u"b.ksv"));
  EXPECT_EQ(GetFileNameOfPath(u"plain"), CString(u"plain"));
  EXPECT_EQ(GetFileNameOfPath(u"C:\\a\\"), CString(u""));
}

TEST(MediaKinds, ByExtensionAddressAndFolder) {
  ScratchFolder folder;
  // The folder bears a recording's extension, so its row below holds only if being a folder
  // outweighs the extension.
  mkdir(folder.Native("show.ksv").c_str(), 0755);
  struct Case {
    CString path;
    int kind;
  };
  const Case cases[] = {
      {u"MMS://host/a.ksv", kMediaOther},
      {u"C:\\rec\\a.KSV", kMediaRecording},
      {u"C:\\rec\\a.mp2", kMediaMpegAudio},
      {u"C:\\rec\\a.mp3", kMediaOther},
      {WinPathOf(folder.Native("show.ksv")), kMediaFolder},
      {WinPathOf(folder.Native() + "/"), kMediaFolder},
  };
  for (const Case& c : cases) EXPECT_EQ(GetMediaKind(c.path), c.kind) << PelkoUtf16ToUtf8((LPCWSTR)c.path);

  // Case is ignored, and a pattern counts only together with its closing ';'.
  EXPECT_TRUE(MatchExtensionList(u"*.ksv;*.mp2;", u".MP2"));
  EXPECT_FALSE(MatchExtensionList(u"*.ksv;*.mp2", u".mp2"));  // the last pattern lacks its ';'
  EXPECT_FALSE(MatchExtensionList(u"*.ksv;", u".ks"));

  // Playable: an extension that is one of the list's whole, in any case;
  // not one that only occurs in the list's text.
  struct Playable {
    int line;
    const WCHAR* path;
    BOOL playable;
  };
// __LINE__ expands where ROW is used, so a failure message can name the table row instead of the
// loop.
#define ROW(...) Playable{__LINE__, __VA_ARGS__}
  const Playable playable[] = {
      ROW(u"C:\\a.ksv", TRUE),
      ROW(u"C:\\a.MP2", TRUE),
      ROW(u"/home/u/a.KsV", TRUE),
      ROW(u"C:\\a.k", FALSE),
      ROW(u"C:\\x.ks", FALSE),
      ROW(u"C:\\x.KS", FALSE),
      ROW(u"C:\\x.sv", FALSE),
      ROW(u"C:\\x.mp", FALSE),
      ROW(u"C:\\x.ksv;", FALSE),
      ROW(u"C:\\a.mp3", FALSE),
      ROW(u"C:\\a.ksvx", FALSE),
      ROW(u"C:\\show.ksv\\a", FALSE),
      ROW(u"C:\\ksv", FALSE),
  };
#undef ROW
  for (const Playable& row : playable)
    EXPECT_EQ(IsPlayableFile(row.path), row.playable)
        << PelkoUtf16ToUtf8(row.path) << " (row at line " << row.line << ")";
}

TEST(Paths, CreatesEveryMissingFolder) {
  ScratchFolder folder;
  // Three levels are missing at once. The path is given with backslashes and looked up with
  // slashes, so they must have been taken as separators, not as part of one name.
  CreateDirectoryPath(WinPathOf(folder.Native("x\\y\\z")));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Native("x/y/z")));
  CreateDirectoryPath(WinPathOf(folder.Native("x\\y\\z")));  // existing: nothing happens
  EXPECT_TRUE(std::filesystem::is_directory(folder.Native("x/y/z")));

  const CString data = GetDataFolder();
  // "\Pelko\" is 7 characters long; the trailing separator lets a file name be appended directly.
  EXPECT_EQ(data.Right(7), CString(u"\\Pelko\\"));
  EXPECT_EQ(GetFileAttributesW(data) & FILE_ATTRIBUTE_DIRECTORY, (DWORD)FILE_ATTRIBUTE_DIRECTORY);

  WriteBytes(folder.Native("long name.ksv"), "x");
  // "long name.ksv" is 13 characters long. The rest of the path depends on where the scratch
  // folder lies, so it is left out.
  EXPECT_EQ(GetLongPath(WinPathOf(folder.Native("long name.ksv"))).Right(13), CString(u"long name.ksv"));
  EXPECT_TRUE(GetLongPath(WinPathOf(folder.Native("missing.ksv"))).IsEmpty());
  EXPECT_TRUE(GetLongPath(nullptr).IsEmpty());
}

TEST(Paths, SortsByFileName) {
  CStringList list;
  // Whole paths would sort "C:\a\b.ksv" first; by file name it comes second. A comparison that
  // minds case would put "C.mp2" before "a.ksv".
  for (const WCHAR* p : {u"C:\\a\\b.ksv", u"C:\\z\\a.ksv", u"D:\\C.mp2"}) list.AddTail(p);
  SortPathList(&list, FALSE);
  POSITION pos = list.GetHeadPosition();
  EXPECT_EQ(list.GetNext(pos), CString(u"C:\\z\\a.ksv"));
  EXPECT_EQ(list.GetNext(pos), CString(u"C:\\a\\b.ksv"));
  EXPECT_EQ(list.GetNext(pos), CString(u"D:\\C.mp2"));
  SortPathList(&list, TRUE);
  EXPECT_EQ(list.GetHead(), CString(u"D:\\C.mp2"));
  EXPECT_EQ(list.GetTail(), CString(u"C:\\z\\a.ksv"));

  CStringList longPaths;  // paths beyond 260 characters stay whole
  const CString longPath = CString(u"C:\\") + CString(std::u16string(400, u'd').c_str()) + u"\\b.ksv";
  longPaths.AddTail(longPath);
  longPaths.AddTail(u"C:\\a.ksv");
  SortPathList(&longPaths, FALSE);
  EXPECT_EQ(longPaths.GetTail(), longPath);
}

CString ReadValue(HKEY key, const WCHAR* name) {
  WCHAR text[128] = {};
  DWORD size = sizeof text - 2, type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, (LPBYTE)text, &size) != ERROR_SUCCESS) return u"<none>";
  return text;
}

void SetValue(HKEY key, const WCHAR* name, const WCHAR* value) {
  // The size is in bytes and includes the terminating null: "ba" is stored as 6 bytes.
  RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value, (DWORD)((wcslen(value) + 1) * sizeof(WCHAR)));
}

TEST(Paths, RemovesTheNewestOpenSaveHistoryEntry) {
  const CString base = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\";
  HKEY all = nullptr, ksv = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, base + u"*", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &all, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, base + u"ksv", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &ksv, nullptr),
            ERROR_SUCCESS);
  // MRUList names the values by letter, newest first. With "ba" the newest is b, so the call must
  // delete value b and shorten the list to "a".
  SetValue(all, u"MRUList", u"ba");
  SetValue(all, u"a", u"C:\\old.mp2");
  SetValue(all, u"b", u"C:\\rec\\new.ksv");
  // The same file sits under c here and under b in the other key, so a letter carried over from
  // one key to the other would remove the wrong value.
  SetValue(ksv, u"MRUList", u"ca");
  SetValue(ksv, u"a", u"C:\\older.ksv");
  SetValue(ksv, u"c", u"C:\\rec\\new.ksv");

  RemoveNewestOpenSaveMRU();
  EXPECT_EQ(ReadValue(all, u"MRUList"), CString(u"a"));
  EXPECT_EQ(ReadValue(all, u"b"), CString(u"<none>"));
  EXPECT_EQ(ReadValue(all, u"a"), CString(u"C:\\old.mp2"));
  EXPECT_EQ(ReadValue(ksv, u"MRUList"), CString(u"a"));
  EXPECT_EQ(ReadValue(ksv, u"c"), CString(u"<none>"));
  EXPECT_EQ(ReadValue(ksv, u"a"), CString(u"C:\\older.ksv"));

  SetValue(all, u"MRUList", u"");
  RemoveNewestOpenSaveMRU();  // an empty history: nothing changes
  EXPECT_EQ(ReadValue(all, u"a"), CString(u"C:\\old.mp2"));
  RegCloseKey(all);
  RegCloseKey(ksv);
}

}  // namespace
