// The shell path helpers on Windows paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include "base/errors.h"
#include "base/unicode.h"
#include "paths/pathmap.h"
#include "paths/shellpath.h"

namespace {

// Lets a null result be compared and printed as text, where building a string from it would be
// undefined.
std::string U8(const WCHAR* text) { return text ? PelkoUtf16ToUtf8(text) : "<null>"; }

}  // namespace

TEST(ShellPath, CombineAppendAndCanonicalize) {
  // The two result columns differ for a rooted file: combining keeps only the folder's drive,
  // while appending drops the leading backslash and stays below the folder.
  struct Case {
    const char16_t* folder;
    const char16_t* file;
    const char16_t* combined;
    const char16_t* appended;
  } cases[] = {
      {u"C:\\Pelko", u"Pelko.ksr", u"C:\\Pelko\\Pelko.ksr", u"C:\\Pelko\\Pelko.ksr"},
      {u"C:\\Pelko\\", u"a.ksv", u"C:\\Pelko\\a.ksv", u"C:\\Pelko\\a.ksv"},
      {u"C:\\Pelko", u"\\rec\\a.ksv", u"C:\\rec\\a.ksv", u"C:\\Pelko\\rec\\a.ksv"},  // rooted file
      {u"C:\\a\\b", u"..\\..\\..\\c", u"C:\\c", u"C:\\c"},  // never above the root
      {u"C:\\a\\.\\b", u".\\c", u"C:\\a\\b\\c", u"C:\\a\\b\\c"},
      {u"rec", u"a.ksv", u"rec\\a.ksv", u"rec\\a.ksv"},
  };
  for (const auto& c : cases) {
    WCHAR out[MAX_PATH];
    EXPECT_EQ(U8(PathCombineW(out, c.folder, c.file)), U8(c.combined)) << U8(c.folder) << " + " << U8(c.file);
    std::u16string buffer(c.folder);
    // PathAppendW edits in place, so the buffer needs MAX_PATH characters of room. The padding is
    // zeros, and c_str() below reads up to the first one.
    buffer.resize(MAX_PATH);
    EXPECT_TRUE(PathAppendW(buffer.data(), c.file));
    EXPECT_EQ(U8(buffer.c_str()), U8(c.appended)) << U8(c.folder) << " + " << U8(c.file);
  }

  WCHAR absolute[MAX_PATH];
  EXPECT_EQ(U8(PathCombineW(absolute, u"C:\\Pelko", u"D:\\x")), "D:\\x");  // an absolute file replaces the folder

  // A result that does not fit MAX_PATH fails and leaves an empty string.
  std::u16string longName(MAX_PATH - 5, u'x');
  WCHAR out[MAX_PATH];
  // MAX_PATH is 260, so the name has 255 characters; with the 9 of the folder and a separator that
  // makes 265.
  EXPECT_EQ(PathCombineW(out, u"C:\\folder", longName.c_str()), nullptr);
  EXPECT_EQ(out[0], 0);

  // The ".." removes "a" and the "." vanishes, but the trailing backslash is kept.
  EXPECT_TRUE(PathCanonicalizeW(out, u"C:\\a\\..\\b\\.\\c\\"));
  EXPECT_EQ(U8(out), "C:\\b\\c\\");
}

TEST(ShellPath, FileNamesExtensionsAndBackslashes) {
  EXPECT_EQ(U8(PathFindFileNameW(u"C:\\rec\\NHK_20240101.ksv")), "NHK_20240101.ksv");
  // A trailing backslash does not make the name empty; the last component comes back with it.
  EXPECT_EQ(U8(PathFindFileNameW(u"C:\\rec\\")), "rec\\");
  EXPECT_EQ(U8(PathFindFileNameW(u"plain")), "plain");
  EXPECT_EQ(U8(PathFindExtensionW(u"C:\\a.b\\file.KSV")), ".KSV");
  EXPECT_EQ(U8(PathFindExtensionW(u"C:\\a.b\\file")), "");  // a dot in a folder is no extension

  // Each row edits a buffer in place. Return values are checked inside the lambdas, because the
  // function pointer returns nothing. The backslash helpers return a pointer to the terminator
  // after their edit, but at a drive root the backslash stays and the pointer rests on it.
  struct Edit {
    const char16_t* before;
    void (*edit)(LPWSTR);
    const char16_t* after;
  } edits[] = {
      {u"C:\\a\\b.txt", [](LPWSTR p) { PathRemoveFileSpecW(p); }, u"C:\\a"},
      {u"C:\\a.txt", [](LPWSTR p) { PathRemoveFileSpecW(p); }, u"C:\\"},
      {u"C:\\", [](LPWSTR p) { EXPECT_FALSE(PathRemoveFileSpecW(p)); }, u"C:\\"},
      {u"\\a", [](LPWSTR p) { PathRemoveFileSpecW(p); }, u"\\"},
      {u"C:\\a\\b.txt", [](LPWSTR p) { PathStripPathW(p); }, u"b.txt"},
      {u"C:\\a\\b.tar.gz", [](LPWSTR p) { PathRemoveExtensionW(p); }, u"C:\\a\\b.tar"},
      {u"C:\\a\\b.tmp", [](LPWSTR p) { EXPECT_TRUE(PathRenameExtensionW(p, u".ksv")); }, u"C:\\a\\b.ksv"},
      {u"C:\\a\\b", [](LPWSTR p) { EXPECT_TRUE(PathRenameExtensionW(p, u".ksv")); }, u"C:\\a\\b.ksv"},
      {u"C:\\a", [](LPWSTR p) { EXPECT_EQ(*PathAddBackslashW(p), 0); }, u"C:\\a\\"},
      {u"C:\\a\\", [](LPWSTR p) { PathAddBackslashW(p); }, u"C:\\a\\"},
      {u"C:\\a\\", [](LPWSTR p) { EXPECT_EQ(*PathRemoveBackslashW(p), 0); }, u"C:\\a"},
      {u"C:\\", [](LPWSTR p) { EXPECT_EQ(*PathRemoveBackslashW(p), u'\\'); }, u"C:\\"},
      {u"C:\\Program Files\\x", [](LPWSTR p) { EXPECT_TRUE(PathQuoteSpacesW(p)); }, u"\"C:\\Program Files\\x\""},
      {u"C:\\x", [](LPWSTR p) { EXPECT_FALSE(PathQuoteSpacesW(p)); }, u"C:\\x"},
  };
  for (const auto& e : edits) {
    std::u16string buffer(e.before);
    // Some edits lengthen the text, such as quoting, which adds two characters.
    buffer.resize(MAX_PATH);
    e.edit(buffer.data());
    EXPECT_EQ(U8(buffer.c_str()), U8(e.after)) << "from " << U8(e.before);
  }

  EXPECT_FALSE(PathIsRelativeW(u"C:\\a"));
  // A path that starts at the root counts as absolute even without a drive.
  EXPECT_FALSE(PathIsRelativeW(u"\\a"));
  EXPECT_TRUE(PathIsRelativeW(u"a\\b"));
}

TEST(ShellPath, ExistenceChecksGoThroughThePathMapping) {
  // The process id keeps test programs running at the same time out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() / ("shellpath-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "a.ksv") << "x";
  // The checks receive the Windows form, so they succeed only if it maps back to the native folder
  // made above.
  std::u16string windowsFolder = PelkoFromNativePath(folder.string());
  std::u16string windowsFile = windowsFolder + u"\\a.ksv";

  EXPECT_TRUE(PathFileExistsW(windowsFile.c_str()));
  EXPECT_TRUE(PathFileExistsW(windowsFolder.c_str()));
  EXPECT_FALSE(PathIsDirectoryW(windowsFile.c_str()));
  // Success is 0x10 and not TRUE, so a caller has to test for non-zero.
  EXPECT_EQ(PathIsDirectoryW(windowsFolder.c_str()), 0x10);
  std::u16string missing = windowsFolder + u"\\missing.ksv";
  EXPECT_FALSE(PathFileExistsW(missing.c_str()));
  // Read directly after the failing call, before another call can replace the error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A network path maps to no native file, so it is reported as absent.
  EXPECT_FALSE(PathFileExistsW(u"\\\\server\\share\\a.ksv"));
  EXPECT_FALSE(PathFileExistsW(nullptr));
  // The checks above are all EXPECTs, which do not end the test on failure, so this cleanup is
  // still reached.
  std::filesystem::remove_all(folder);
}
