/*
 * Exercises small system helpers: processor features, Shift_JIS decoding, the DirectX version,
 * temporary files, module versions and the registration of filter modules. Several tests first set
 * up real state in the registry, on disk or in the profile, then call the helper and clear up, as
 * later runs could otherwise see it. The filter tests steer RegisterFilterFile through the
 * Install_Dir setting, which must be written before the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CpuCaps.h"
#include "FilterRegistration.h"
#include "ModuleVersion.h"
#include "ShiftJisText.h"
#include "SystemInfo.h"
#include "TempFolder.h"
#include "base/unicode.h"
#include "test_support.h"

using namespace foundation_test;

namespace {

TEST(GetCPUCaps, AnswersFromTheProcessor) {
  EXPECT_EQ(GetCPUCaps(15), 0);
  EXPECT_EQ(GetCPUCaps(-1), 0);
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(GetCPUCaps(2), 1);
  EXPECT_EQ(GetCPUCaps(11), __builtin_cpu_supports("mmx") ? 1 : 0);
  EXPECT_EQ(GetCPUCaps(13), __builtin_cpu_supports("sse") ? 1 : 0);
  EXPECT_EQ(GetCPUCaps(14), __builtin_cpu_supports("sse2") ? 1 : 0);
  const int vendor = GetCPUCaps(0);
  EXPECT_EQ(vendor, __builtin_cpu_is("intel") ? 2 : (__builtin_cpu_is("amd") ? 1 : vendor));
#else
  EXPECT_EQ(GetCPUCaps(2), 0);
#endif
}

TEST(ShiftJisToUnicode, DecodesCharacterByCharacter) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  // The literal with \x80 is split before B because B is a hex digit and would join the escape.
  const Case cases[] = {
      {"\x41\x82\xA0", u"Aあ"},
      {"\x41\x82", u"A"},                          // truncated
      {"", u""},
      {"\x93\xFA\x96\x7B\xB1", u"日本ｱ"},           // a half-width kana is one byte
      {"A\x80" "B", u"A"},                         // stops at the first invalid byte
      {"\x87\x40", u"①"},                          // JIS X 0213 plane 1
      {"\x82\xF5", u"か"},                          // か with its mark: one unit, the base kept
      {"\xF0\x40", u"\xFFFD"},                       // a plane-2 character beyond U+FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    // The caller owns the returned array and frees it with delete[]. Bytes that cannot be decoded
    // still give a terminated string, not null.
    std::unique_ptr<WCHAR[]> text(ShiftJisToUnicode((const BYTE*)c.bytes.data(), (int)c.bytes.size()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text.get()), c.text);
  }
}

TEST(SystemInfo, DirectXVersionAndGuids) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\DirectX", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    // Starts from a missing value, which must read as version 0.
    RegDeleteValueW(key, u"Version");
    EXPECT_EQ(GetDirectXVersion(), 0);
    const WCHAR version[] = u"4.09.00.0904";
    // A registry string is sized in bytes with its terminator: 13 characters of 2 bytes make 26.
    RegSetValueExW(key, u"Version", 0, REG_SZ, (const BYTE*)version, sizeof version);
    EXPECT_EQ(GetDirectXVersion(), 0x900);
    RegDeleteValueW(key, u"Version");
    RegCloseKey(key);
  }
  EXPECT_GT(GetOSMajorVersion(), 0);

  const GUID a = {0x8DAF8296, 0xDA8C, 0x4DD0, {0xB4, 0x5A, 0xB9, 0x33, 0x43, 0xB2, 0x4E, 0xF9}};
  GUID b = a;
  EXPECT_TRUE(IsEqualGUID(&a, &b));
  // Changes only the lowest bit of the last byte, F9 to F8, so the comparison has to reach the end
  // of the 16 bytes.
  b.Data4[7] ^= 1;
  EXPECT_FALSE(IsEqualGUID(&a, &b));
}

TEST(TempFolder, FolderAndFileNames) {
  std::unique_ptr<WCHAR[]> folder(GetTempFolder(u"D:\\fallback\\"));
  ASSERT_NE(folder, nullptr);
  const CString path(folder.get());
  EXPECT_FALSE(path.IsEmpty());
  EXPECT_EQ(path.Right(1), CString(u"\\"));

  WCHAR name[MAX_PATH] = {};
  ASSERT_TRUE(MakeTempFileName(name, u"sk_", nullptr));
  const CString file(name);
  // This also proves that the file exists: for a missing one the call returns all bits set, the
  // directory bit included.
  EXPECT_EQ(GetFileAttributesW(name) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(file.Find(u"sk_"), -1);
  DeleteFileW(name);
  EXPECT_FALSE(MakeTempFileName(nullptr, u"sk_", nullptr));
}

TEST(ModuleVersion, FailedLoadGivesEmptyStrings) {
  CModuleVersion version;
  EXPECT_TRUE(version.QueryString(u"ProductVersion").IsEmpty());
  EXPECT_FALSE(version.LoadVersionInfo(u"C:\\no\\such\\module.dll"));
  EXPECT_TRUE(version.QueryString(u"ProductVersion").IsEmpty());
}

class FilterRegistration : public ::testing::Test {
 protected:
  void SetInstallDir(const CString& folder) { ProfileApp().WriteProfileString(u"", u"Install_Dir", folder); }
  // The profile outlives the process, so the entry is removed after each test; a null value
  // deletes it.
  void TearDown() override { ProfileApp().WriteProfileString(u"", u"Install_Dir", nullptr); }
};

TEST_F(FilterRegistration, RegistersAModuleOfTheInstallationFolder) {
  SetInstallDir(WinPathOf(FOUNDATION_TEST_FILTER_DIR));
  const CString name(PelkoUtf8ToUtf16(FOUNDATION_TEST_FILTER_NAME).c_str());
  EXPECT_TRUE(RegisterFilterFile(name));
  // With a trailing backslash in the setting as well.
  SetInstallDir(WinPathOf(FOUNDATION_TEST_FILTER_DIR) + u"\\");
  EXPECT_TRUE(RegisterFilterFile(name));
}

TEST_F(FilterRegistration, JudgesByTheExitCode) {
  ScratchFolder folder;
  WriteBytes(folder.Native("NotAModule.ax"), "plain text, no module");
  SetInstallDir(WinPathOf(folder.Native() + "/"));
  // regsvr32 runs and fails; the thread's last error says nothing about it.
  SetLastError(0);
  EXPECT_FALSE(RegisterFilterFile(u"NotAModule.ax"));
  EXPECT_FALSE(RunRegsvr32Silent(WinPathOf(folder.Native("NotAModule.ax"))));
}

TEST_F(FilterRegistration, RefusesModulesOutsideTheInstallationFolder) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder.Native("install"));
  // The file lies next to the install folder, so the names that climb out with .. to outside.ax
  // lead to a file that exists, not to a missing one.
  WriteBytes(folder.Native("outside.ax"), "x");
  SetInstallDir(WinPathOf(folder.Native("install")));
  for (const WCHAR* name : {u"missing.ax", u"..\\outside.ax", u"../outside.ax", u"C:\\outside.ax", u"", u".."}) {
    EXPECT_FALSE(RegisterFilterFile(name)) << PelkoUtf16ToUtf8(name);
  }
  // With a relative or an empty setting there is no absolute folder to look in, and the module is
  // refused.
  SetInstallDir(u"relative\\folder");
  EXPECT_FALSE(RegisterFilterFile(u"outside.ax"));
  SetInstallDir(u"");
  EXPECT_FALSE(RegisterFilterFile(u"outside.ax"));
  // A quotation mark cannot be part of a Windows file name; such a path is refused, as null is.
  EXPECT_FALSE(RunRegsvr32Silent(u"C:\\a\"b.ax"));
  EXPECT_FALSE(RunRegsvr32Silent(nullptr));
}

}  // namespace
