// The one rule by which Windows paths name Linux files.
#include <gtest/gtest.h>

#include "base/unicode.h"
#include "paths/pathmap.h"

TEST(PathMap, WindowsPathsMapByTheDriveRule) {
  struct Case {
    const char16_t* windows;
    const char* native;
  } cases[] = {
      {u"C:\\data\\a.ts", "/data/a.ts"},
      {u"d:\\data\\a.ts", "/data/a.ts"},  // every drive is the root
      {u"C:\\", "/"},
      {u"C:", "/"},
      {u"C:rec\\a.ksv", "/rec/a.ksv"},
      {u"\\tmp\\Pelko.tmp", "/tmp/Pelko.tmp"},
      {u"C:/mixed\\seps/x", "/mixed/seps/x"},
      {u"rec\\a.ksv", "rec/a.ksv"},  // relative stays relative
      {u"..\\a", "../a"},
      {u"\\\\?\\C:\\long\\path", "/long/path"},
      {u"C:\\録画フォルダ\\局_20240101.ksv", "/録画フォルダ/局_20240101.ksv"},
      {u"\\\\server\\share\\a", ""},  // network paths name no file here
      {u"\\\\?\\UNC\\server\\share", ""},
      {u"\\\\.\\Pelko", ""},
      {u"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PelkoToNativePath(c.windows), c.native) << PelkoUtf16ToUtf8(c.windows);
  }
  EXPECT_EQ(PelkoToNativePath(nullptr), "");
}

TEST(PathMap, NativePathsComeBackOnDriveC) {
  EXPECT_EQ(PelkoFromNativePath("/home/me/Documents"), u"C:\\home\\me\\Documents");
  EXPECT_EQ(PelkoFromNativePath("/"), u"C:\\");
  EXPECT_EQ(PelkoFromNativePath("rec/a.ksv"), u"rec\\a.ksv");
  // And the round trip lands on the same file.
  EXPECT_EQ(PelkoToNativePath(PelkoFromNativePath("/tmp/x y/z").c_str()), "/tmp/x y/z");
}
