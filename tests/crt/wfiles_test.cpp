/*
 * Exercises the wide path, file-system and environment calls of the C runtime. Splitting, joining
 * and normalising work on the text of a path, while the file-system test changes a scratch folder
 * step by step, each step relying on what the earlier ones left there. Failures are checked
 * through the return value together with errno.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "crt/crt.h"
#include "tempfolder.h"

namespace {

// One path and the four parts expected from it; joined in order, the parts give the path back
// unchanged.
struct SplitCase {
  const char16_t* path;
  const char16_t* drive;
  const char16_t* dir;
  const char16_t* fname;
  const char16_t* ext;
};

TEST(PathSplitting, SplitsDriveFolderNameAndExtension) {
  const std::vector<SplitCase> cases = {
      {u"C:\\music\\a.m3u", u"C:", u"\\music\\", u"a", u".m3u"},
      {u"c:/x/y/archive.tar.gz", u"c:", u"/x/y/", u"archive.tar", u".gz"},
      {u"\\lists\\noext", u"", u"\\lists\\", u"noext", u""},
      {u"name.", u"", u"", u"name", u"."},
      {u"C:", u"C:", u"", u"", u""},
      {u"番組\\録画.ts", u"", u"番組\\", u"録画", u".ts"},
      {u"dir.d\\file", u"", u"dir.d\\", u"file", u""},
  };
  for (const auto& c : cases) {
    WCHAR drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _wsplitpath(c.path, drive, dir, fname, ext);
    EXPECT_EQ(std::u16string(drive), c.drive);
    EXPECT_EQ(std::u16string(dir), c.dir);
    EXPECT_EQ(std::u16string(fname), c.fname);
    EXPECT_EQ(std::u16string(ext), c.ext);
  }
  WCHAR ext[_MAX_EXT];
  _wsplitpath(u"C:\\a\\b.txt", nullptr, nullptr, nullptr, ext);  // outputs may be skipped
  EXPECT_EQ(std::u16string(ext), u".txt");
}

TEST(PathSplitting, CheckedFormRefusesShortBuffers) {
  WCHAR drive[3], dir[6], fname[8], ext[8];
  // "\abc\" has 5 characters and a terminator, so it just fits the 6 units given.
  EXPECT_EQ(_wsplitpath_s(u"C:\\abc\\n.e", drive, 3, dir, 6, fname, 8, ext, 8), 0);
  EXPECT_EQ(std::u16string(dir), u"\\abc\\");
  // Here "\abcd\" needs 7 units and is offered 4. The whole call fails, and the parts that would
  // have fitted come back empty as well.
  EXPECT_EQ(_wsplitpath_s(u"C:\\abcd\\n.e", drive, 3, dir, 4, fname, 8, ext, 8), ERANGE);
  EXPECT_EQ(drive[0], 0);
  EXPECT_EQ(fname[0], 0);
  // A null buffer with a nonzero size is a contradiction, not a skipped output.
  EXPECT_EQ(_wsplitpath_s(u"a", drive, 3, nullptr, 4, fname, 8, ext, 8), EINVAL);
}

TEST(PathJoining, AddsSeparatorColonAndDot) {
  WCHAR path[_MAX_PATH];
  _wmakepath(path, u"D", u"\\data", u"rec", u"ts");
  EXPECT_EQ(std::u16string(path), u"D:\\data\\rec.ts");
  // A colon, separator or dot already present is not doubled, and a forward slash counts as a
  // separator.
  _wmakepath(path, u"C:", u"\\a/", u"b", u".m3u");
  EXPECT_EQ(std::u16string(path), u"C:\\a/b.m3u");
  _wmakepath(path, nullptr, nullptr, u"only", nullptr);
  EXPECT_EQ(std::u16string(path), u"only");
}

TEST(FullPaths, NormaliseAgainstTheCurrentFolder) {
  TempFolder folder;
  std::string native = folder.Native("");
  native.pop_back();
  // The current folder belongs to the whole process, so the test moves to "/" before the scratch
  // folder goes out of scope.
  ASSERT_EQ(chdir(native.c_str()), 0);
  std::u16string here = PelkoFromNativePath(native);
  WCHAR out[_MAX_PATH];
  // Nothing named a or b exists: the path is resolved as text, with "b\.." cancelling out.
  ASSERT_NE(_wfullpath(out, u"a\\.\\b\\..\\c.txt", _MAX_PATH), nullptr);
  EXPECT_EQ(std::u16string(out), here + u"\\a\\c.txt");
  // The first ".." removes x and the second stops at the root; the trailing slash survives as a
  // backslash.
  ASSERT_NE(_wfullpath(out, u"C:/x/../../y/", _MAX_PATH), nullptr);
  EXPECT_EQ(std::u16string(out), u"C:\\y\\");
  ASSERT_NE(_wfullpath(out, u"\\top", _MAX_PATH), nullptr);
  EXPECT_EQ(std::u16string(out), u"C:\\top");
  EXPECT_EQ(_wfullpath(out, u"C:\\toolong", 5), nullptr);
  EXPECT_EQ(errno, ERANGE);
  // With no output buffer the call allocates one, whatever the length says, and the caller must
  // free it.
  WCHAR* made = _wfullpath(nullptr, u"z", 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::u16string(made), here + u"\\z");
  free(made);
  ASSERT_EQ(chdir("/"), 0);
}

TEST(FileSystemCalls, StatRenameRemoveMkdirAccess) {
  TempFolder folder;
  folder.Write("f.exe", "12345");
  folder.Write("g", "");
  struct _stat64 st;
  ASSERT_EQ(_wstat64(folder.Windows("f.exe").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 5);
  EXPECT_EQ(st.st_mode & _S_IFMT, _S_IFREG);
  EXPECT_TRUE(st.st_mode & _S_IEXEC);
  EXPECT_GT(st.st_mtime, 1600000000);

  ASSERT_EQ(_wmkdir(folder.Windows("sub").c_str()), 0);
  EXPECT_EQ(_wmkdir(folder.Windows("sub").c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(_wmkdir(folder.Windows("no\\sub").c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
  ASSERT_EQ(_wstat64(folder.Windows("sub").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & _S_IFMT, _S_IFDIR);
  EXPECT_EQ(_wstat64(folder.Windows("none").c_str(), &st), -1);
  EXPECT_EQ(errno, ENOENT);

  // Renaming never replaces an existing file.
  EXPECT_EQ(_wrename(folder.Windows("f.exe").c_str(), folder.Windows("g").c_str()), -1);
  EXPECT_EQ(errno, EACCES);
  // Moves the file into sub, which the access and removal checks below depend on.
  EXPECT_EQ(_wrename(folder.Windows("f.exe").c_str(), folder.Windows("sub\\h").c_str()), 0);
  EXPECT_EQ(_waccess(folder.Windows("sub\\h").c_str(), 6), 0);
  // Mode 1 is not one of the runtime's access modes (0, 2, 4 and 6), hence EINVAL.
  EXPECT_EQ(_waccess(folder.Windows("sub\\h").c_str(), 1), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_wremove(folder.Windows("sub").c_str()), -1);
  EXPECT_EQ(errno, EACCES);
  // The folder must be emptied before _wrmdir can remove it.
  EXPECT_EQ(_wremove(folder.Windows("sub\\h").c_str()), 0);
  EXPECT_EQ(_waccess(folder.Windows("sub\\h").c_str(), 0), -1);
  EXPECT_EQ(_wrmdir(folder.Windows("sub").c_str()), 0);
}

TEST(Environment, ReadsVariablesInUtf16AndKeepsOldPointersValid) {
  setenv("PELKO_CRT_TEST", "番組", 1);
  WCHAR* first = _wgetenv(u"PELKO_CRT_TEST");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::u16string(first), u"番組");
  setenv("PELKO_CRT_TEST", "other", 1);
  EXPECT_EQ(std::u16string(_wgetenv(u"PELKO_CRT_TEST")), u"other");
  // The earlier pointer must still show the old text after the variable has changed and been read
  // again.
  EXPECT_EQ(std::u16string(first), u"番組");
  unsetenv("PELKO_CRT_TEST");
  EXPECT_EQ(_wgetenv(u"PELKO_CRT_TEST"), nullptr);
}

}  // namespace
