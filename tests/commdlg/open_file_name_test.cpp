// The open-file dialog through its policy, as the player calls it: what the
// policy is shown, the buffer laid out character by character for one and
// for several files, a buffer too small for the choice, and the history the
// dialog keeps.
#include <commdlg.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kPlayerFlags = 0x81A04;  // explorer, multiple, path and file must exist, no read-only box
// Pairs of a label and its patterns, each string ended by a NUL. The literal's own closing NUL
// follows the last written one and makes the double NUL that ends the list.
constexpr char16_t kFilter[] = u"Media\0*.ksv;*.mp2\0All files\0*.*\0";

// Calls GetOpenFileNameW with a policy in the user's place: Answer sets what the user picks and
// keeps in seen what the dialog was asked. Some tests call SetUp again midway for a fresh buffer
// and record; that leaves the policy in place.
class OpenFileName : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer.assign(kBuffer + kGuard, u'\0');
    std::fill(buffer.begin() + kBuffer, buffer.end(), u'#');  // past the caller's end
    ofn = OPENFILENAMEW{};
    ofn.lStructSize = PELKO_OPENFILENAME_SIZE_WIN32;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = kBuffer;
    ofn.lpstrInitialDir = u"C:\\Videos";
    ofn.lpstrTitle = u"ファイル追加";
    ofn.lpstrDefExt = u"*.ksv";
    ofn.Flags = kPlayerFlags | OFN_DONTADDTORECENT;
  }
  void TearDown() override { PelkoSetOpenFilePolicy(nullptr); }
  void Answer(std::vector<std::u16string> files, DWORD filterIndex = 0) {
    // The files are copied into the lambda, because it is called after Answer has returned. It
    // also writes to seen through this, so TearDown must remove it.
    PelkoSetOpenFilePolicy([=, this](const PelkoOpenFileRecord& dialog) {
      seen = dialog;
      return PelkoOpenFileAnswer{true, files, filterIndex};
    });
  }
  // The buffer up to and including its first double NUL.
  std::u16string Written() const {
    for (size_t i = 0; i + 1 < buffer.size(); ++i)
      if (buffer[i] == 0 && buffer[i + 1] == 0) return buffer.substr(0, i + 2);
    // With no double NUL anywhere the whole buffer comes back, guard included, so a comparison
    // with the expected text fails visibly.
    return buffer;
  }
  bool GuardIntact() const { return buffer.substr(kBuffer) == std::u16string(kGuard, u'#'); }

  static constexpr DWORD kBuffer = 8192;
  static constexpr size_t kGuard = 16;
  std::u16string buffer;
  OPENFILENAMEW ofn{};
  PelkoOpenFileRecord seen{};
};

TEST_F(OpenFileName, ThePolicySeesWhatTheDialogWasGiven) {
  Answer({u"C:\\Videos\\a.ksv"}, 2);
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(seen.title, u"ファイル追加");
  ASSERT_EQ(seen.filters.size(), 2u);
  EXPECT_EQ(seen.filters[0].first, u"Media");
  EXPECT_EQ(seen.filters[0].second, u"*.ksv;*.mp2");
  EXPECT_EQ(seen.filters[1].second, u"*.*");
  EXPECT_EQ(seen.filterIndex, 1u);
  EXPECT_EQ(seen.initialFolder, u"C:\\Videos");
  EXPECT_EQ(seen.defaultExtension, u"*.ksv");
  EXPECT_EQ(seen.flags, kPlayerFlags | OFN_DONTADDTORECENT);
  EXPECT_EQ(seen.maxFile, kBuffer);
  // The policy was shown filter 1 and answered 2, so this value can only have come from the
  // answer.
  EXPECT_EQ(ofn.nFilterIndex, 2u);  // the filter the user chose
}

TEST_F(OpenFileName, OneFileGivesExactlyThatPath) {
  Answer({u"C:\\Videos\\Drama 01.ksv"});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  // The length is given because the text has NULs inside it, at which a plain literal would be
  // cut: 22 characters of path and 2 NULs.
  EXPECT_EQ(Written(), std::u16string(u"C:\\Videos\\Drama 01.ksv\0\0", 24));
  EXPECT_EQ(ofn.nFileOffset, 10);
  // The name starts after the 10 characters of "C:\Videos\"; "Drama 01" takes 8 more, so the dot
  // is at 18 and the extension begins at 19.
  EXPECT_EQ(ofn.nFileExtension, 19);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_TRUE(GuardIntact());
}

TEST_F(OpenFileName, SeveralFilesGiveTheFolderThenTheNames) {
  Answer({u"C:\\Videos\\a.ksv", u"C:\\Videos\\b.mp2"});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  // 9 characters of folder and a NUL, 5 and a NUL, 5 and two NULs: 23. The offset of 10 is the
  // first name, just past the folder's NUL.
  EXPECT_EQ(Written(), std::u16string(u"C:\\Videos\0a.ksv\0b.mp2\0\0", 23));
  EXPECT_EQ(ofn.nFileOffset, 10);
  // In a root folder the folder keeps its one backslash.
  SetUp();
  Answer({u"D:\\x.ksv", u"D:\\y.ksv"});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  // Here the folder is the 3 characters "D:\" and a NUL, so the first name starts at 4.
  EXPECT_EQ(Written(), std::u16string(u"D:\\\0x.ksv\0y.ksv\0\0", 17));
  EXPECT_EQ(ofn.nFileOffset, 4);
  EXPECT_TRUE(GuardIntact());
}

struct BufferRow {
  DWORD maxFile;
  std::vector<std::u16string> files;
  BOOL result;
  DWORD error;
  int line;
};
// Variadic because the commas inside the braced file list split it into several macro arguments;
// __VA_ARGS__ puts them together again. The line number goes last, to match the order of the
// members.
#define ROW(...) BufferRow{__VA_ARGS__, __LINE__}

TEST_F(OpenFileName, AChoiceThatDoesNotFitIsNeverWrittenPastTheBuffer) {
  const BufferRow rows[] = {
      ROW(16, {u"C:\\a\\0123456789.ksv"}, FALSE, FNERR_BUFFERTOOSMALL),  // 19 characters and a NUL
      ROW(19, {u"C:\\a\\0123456789.ksv"}, FALSE, FNERR_BUFFERTOOSMALL),
      ROW(20, {u"C:\\a\\0123456789.ksv"}, TRUE, 0),                      // fits with its one NUL
      ROW(17, {u"C:\\a\\b.ksv", u"C:\\a\\c.ksv"}, FALSE, FNERR_BUFFERTOOSMALL),  // "C:\a", two names, four NULs
      ROW(18, {u"C:\\a\\b.ksv", u"C:\\a\\c.ksv"}, TRUE, 0),
      ROW(1, {u"C:\\a.ksv"}, FALSE, FNERR_BUFFERTOOSMALL),
  };
  for (const BufferRow& row : rows) {
    SCOPED_TRACE(row.line);
    SetUp();
    // Marks everything from the row's own limit on, not just the guard, so even one character too
    // many shows. It has to follow SetUp, which refills the buffer.
    std::fill(buffer.begin() + row.maxFile, buffer.end(), u'#');
    ofn.nMaxFile = row.maxFile;
    Answer(row.files);
    EXPECT_EQ(GetOpenFileNameW(&ofn), row.result);
    EXPECT_EQ(CommDlgExtendedError(), row.error);
    EXPECT_EQ(buffer.substr(row.maxFile), std::u16string(buffer.size() - row.maxFile, u'#'));
    if (row.error == FNERR_BUFFERTOOSMALL) {
      size_t needed = row.files.size() == 1 ? row.files[0].size() + 1 : 0;
      // Both rows with two files need the same room: 4 + 1 for the folder, 5 + 1 for each name and
      // 1 for the closing NUL make 18.
      if (row.files.size() > 1) needed = 18;
      // The size is stored as the value of the first character, so it fits even in the row with a
      // buffer of one.
      EXPECT_EQ((size_t)buffer[0], needed);  // the size needed, in characters
    }
  }
}

TEST_F(OpenFileName, CancelBadRecordsAndImpossibleAnswersFail) {
  EXPECT_FALSE(GetOpenFileNameW(&ofn));  // no policy: the user cancels
  // An error of 0 beside a FALSE result is what tells a cancel from a failure.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(buffer[0], u'\0');

  Answer({u"C:\\a.ksv"});
  for (DWORD size : {(DWORD)sizeof(OPENFILENAMEW), (DWORD)OPENFILENAME_SIZE_VERSION_400W,
                     (DWORD)PELKO_OPENFILENAME_SIZE_400_WIN32}) {
    ofn.lStructSize = size;
    EXPECT_TRUE(GetOpenFileNameW(&ofn)) << size;
  }
  ofn.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
  // A good size again, so that the next failure can come only from the empty buffer length.
  ofn.lStructSize = PELKO_OPENFILENAME_SIZE_WIN32;
  ofn.nMaxFile = 0;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_INITIALIZATION);

  // Several files where one may be chosen, or files from two folders, cannot come from a user.
  SetUp();
  ofn.Flags &= ~OFN_ALLOWMULTISELECT;
  Answer({u"C:\\a.ksv", u"C:\\b.ksv"});
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_INVALIDFILENAME);
  // Brings back OFN_ALLOWMULTISELECT, so the two different folders are the only reason left to
  // fail.
  SetUp();
  Answer({u"C:\\a\\x.ksv", u"C:\\b\\y.ksv"});
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
}

TEST_F(OpenFileName, TheChosenFileGoesIntoTheDialogHistory) {
  const std::u16string base = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\";
  Answer({u"C:\\Videos\\first.ksv"});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  // Of several files chosen together, the first must end up as the newest entry.
  Answer({u"C:\\Videos\\second.ksv", u"C:\\Videos\\third.ksv"});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  for (const char16_t* list : {u"*", u"ksv"}) {
    SCOPED_TRACE(std::string(list, list + 1));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (base + list).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    WCHAR order[32] = {};
    DWORD size = sizeof order;
    ASSERT_EQ(RegQueryValueExW(key, u"MRUList", nullptr, nullptr, (BYTE*)order, &size), ERROR_SUCCESS);
    // MRUList is a string of letters, newest first, and each letter is the name of the value that
    // holds a path. The first letter with a NUL after it is thus the name to query.
    const WCHAR newest[2] = {order[0], 0};
    WCHAR path[64] = {};
    // The query before this one left its own byte count in size, so it has to be set again for the
    // new buffer.
    size = sizeof path;
    ASSERT_EQ(RegQueryValueExW(key, newest, nullptr, nullptr, (BYTE*)path, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(path), u"C:\\Videos\\second.ksv");
    // Two dialogs with different files have run, so at least two letters must be in the list.
    EXPECT_GE(std::u16string(order).size(), 2u);
    RegCloseKey(key);
  }
}

}  // namespace
