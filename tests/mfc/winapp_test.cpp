/*
 * Tests where an application object keeps its profile values, how it gets its names, which object
 * AfxGetApp returns, and how a command line is parsed. After SetRegistryKey the values live in the
 * registry; without that call the profile name is the path of an ini file. Both stores must give
 * the same results through the same calls. AfxGetApp depends on which application object is alive,
 * so each test makes its own and lets it end.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "afx.h"
#include "registry_reader.h"
#include "scratch_folder.h"
#include "mfc/commandlineinfo.h"
#include "mfc/winapp.h"

namespace {

class ProfileApp : public CWinApp {
 public:
  ProfileApp() : CWinApp(u"PelkoProfileTest") {}
};

TEST(WinAppProfile, RoundTripsThroughTheRegistry) {
  ProfileApp app;
  EXPECT_EQ(AfxGetApp(), &app);
  app.SetRegistryKey(u"");  // the player's form: HKCU\Software\<application name>
  EXPECT_EQ(CString(app.m_pszProfileName), CString(u"PelkoProfileTest"));
  for (const char16_t* section : {u"Settings\\general", u"Settings\\osd", u"Settings\\recentmedia"}) {
    // A null entry deletes the whole section; without this, values from an earlier run would
    // defeat the default checked first below.
    app.WriteProfileString(section, nullptr, nullptr);  // a clean start on a registry kept between runs
  }

  EXPECT_EQ(app.GetProfileInt(u"Settings\\general", u"ui_mode", 3), 3u);
  ASSERT_TRUE(app.WriteProfileInt(u"Settings\\general", u"ui_mode", 1));
  ASSERT_TRUE(app.WriteProfileInt(u"Settings\\general", u"region", -1));
  EXPECT_EQ(app.GetProfileInt(u"Settings\\general", u"UI_MODE", 3), 1u);
  // The result is unsigned, so a stored -1 comes back as its bit pattern and the cast restores the
  // sign. Section and entry names match whatever their case.
  EXPECT_EQ((int)app.GetProfileInt(u"settings\\General", u"region", 0), -1);

  EXPECT_EQ(app.GetProfileString(u"Settings\\osd", u"font_face", u"MS PGothic"), CString(u"MS PGothic"));
  EXPECT_EQ(app.GetProfileString(u"Settings\\osd", u"font_face"), CString(u""));
  ASSERT_TRUE(app.WriteProfileString(u"Settings\\general", u"rec_folder", u"C:\\録画フォルダ\\"));
  EXPECT_EQ(app.GetProfileString(u"Settings\\general", u"rec_folder"), CString(u"C:\\録画フォルダ\\"));
  // Reads the value by its full path, without the application object, to prove where it was really
  // written.
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, u"Software\\PelkoProfileTest\\Settings\\general", u"rec_folder"),
            u"C:\\録画フォルダ\\");
  // A value of another type is not read as this one.
  EXPECT_EQ(app.GetProfileInt(u"Settings\\general", u"rec_folder", 9), 9u);
  // ui_mode was stored as a number, so reading it as text yields the default.
  EXPECT_EQ(app.GetProfileString(u"Settings\\general", u"ui_mode", u"d"), CString(u"d"));

  BYTE position[8] = {1, 2, 3, 4, 5, 6, 7, 0xFF};
  ASSERT_TRUE(app.WriteProfileBinary(u"Settings\\recentmedia", u"pos00", position, 8));
  LPBYTE data = nullptr;
  UINT size = 0;
  ASSERT_TRUE(app.GetProfileBinary(u"Settings\\recentmedia", u"pos00", &data, &size));
  ASSERT_EQ(size, 8u);
  EXPECT_EQ(memcmp(data, position, 8), 0);
  // The successful read allocated this buffer with new[], and the caller owns it.
  delete[] data;
  EXPECT_FALSE(app.GetProfileBinary(u"Settings\\recentmedia", u"pos01", &data, &size));
  // data still held the freed address before this call, so null here shows that a failed read
  // clears the pointer.
  EXPECT_EQ(data, nullptr);

  // NULL value deletes the entry, NULL entry the section.
  ASSERT_TRUE(app.WriteProfileString(u"Settings\\general", u"rec_folder", nullptr));
  EXPECT_EQ(app.GetProfileString(u"Settings\\general", u"rec_folder", u"gone"), CString(u"gone"));
  ASSERT_TRUE(app.WriteProfileString(u"Settings\\recentmedia", nullptr, nullptr));
  EXPECT_FALSE(app.GetProfileBinary(u"Settings\\recentmedia", u"pos00", &data, &size));

  // With a key name the path gains one level, between Software and the application name.
  app.SetRegistryKey(u"Morvek");  // the record manager's form
  ASSERT_TRUE(app.WriteProfileString(u"Settings\\general", u"path", u"C:\\rec"));
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, u"Software\\Morvek\\PelkoProfileTest\\Settings\\general", u"path"),
            u"C:\\rec");
}

TEST(WinAppProfile, WithoutRegistryKeyUsesTheIniFile) {
  ScratchFolder folder("pelko-app");
  ProfileApp app;
  std::u16string ini = PelkoFromNativePath(folder.Native("app.ini"));
  // The name is replaced by hand, so it is released with free and renewed with _wcsdup to stay
  // with the same allocator; the application object keeps the pointer.
  free((void*)app.m_pszProfileName);
  app.m_pszProfileName = _wcsdup(ini.c_str());

  EXPECT_EQ(app.GetProfileInt(u"general", u"volume", 40), 40u);
  ASSERT_TRUE(app.WriteProfileInt(u"general", u"volume", 55));
  ASSERT_TRUE(app.WriteProfileString(u"general", u"名前", u"値"));
  EXPECT_EQ(app.GetProfileInt(u"GENERAL", u"volume", 40), 55u);
  EXPECT_EQ(app.GetProfileString(u"general", u"名前"), CString(u"値"));
  // Long enough that a small fixed read buffer would cut it short.
  CString longValue(u'x', 1000);
  ASSERT_TRUE(app.WriteProfileString(u"general", u"long", longValue));
  EXPECT_EQ(app.GetProfileString(u"general", u"long"), longValue);
  // Starts with a zero byte, which would end the data early if it were handled as plain text.
  BYTE bytes[3] = {0x00, 0x7F, 0xA5};
  ASSERT_TRUE(app.WriteProfileBinary(u"general", u"bin", bytes, 3));
  LPBYTE data = nullptr;
  UINT size = 0;
  ASSERT_TRUE(app.GetProfileBinary(u"general", u"bin", &data, &size));
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(memcmp(data, bytes, 3), 0);
  delete[] data;
}

TEST(WinAppProfile, DefaultNamesComeFromTheProgramFile) {
  // No name is given, so all three names come from the executable; renaming the test program
  // breaks these checks.
  CWinApp app;
  app.SetRegistryKey(u"Pelko");
  EXPECT_EQ(CString(app.m_pszAppName), CString(u"test_mfc"));
  EXPECT_EQ(CString(app.m_pszExeName), CString(u"test_mfc"));
  EXPECT_EQ(CString(app.m_pszProfileName), CString(u"test_mfc"));
  EXPECT_EQ(CString(app.m_pszRegistryKey), CString(u"Pelko"));
}

TEST(WinAppProfile, AnApplicationObjectInALoadedModuleLeavesTheProgramsAlone) {
  ProfileApp app;
  // Loading the module constructs its own global CWinApp while app is already current, and that
  // must not replace it.
  void* module = dlopen(MFC_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto moduleApp = reinterpret_cast<CWinApp* (*)()>(dlsym(module, "ModuleApp"));
  ASSERT_NE(moduleApp, nullptr);
  EXPECT_EQ(AfxGetApp(), &app);
  EXPECT_EQ(CString(moduleApp()->m_pszAppName), CString(u"ModuleApp"));
  // The module's code and object may be gone after this, so moduleApp must not be called again.
  dlclose(module);
  EXPECT_EQ(AfxGetApp(), &app);
}

TEST(WinAppProfile, AfxGetAppFollowsTheObjectsLife) {
  {
    ProfileApp app;
    EXPECT_EQ(AfxGetApp(), &app);
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

// What a command line asks for: a switch is its sign and one word, so a full
// path stays the file to open whether or not it exists, and whatever its name.
TEST(WinAppCommandLine, TellsSwitchesFromPaths) {
  struct Row {
    int line;
    std::u16string commandLine;
    int shellCommand;
    std::u16string fileName;
    bool embedded;
  };
  const int open = CCommandLineInfo::FileOpen, none = CCommandLineInfo::FileNew;
  // "/tmp" and "-gone.ksv" start like switches yet are expected as files, while "/INSTANT" names
  // no file, so the leading sign alone cannot decide. After "/iEPG" the next argument is the file,
  // with its quotes removed.
  const Row rows[] = {
      {__LINE__, u"/home/me/Videos/gone.ksv", open, u"/home/me/Videos/gone.ksv", false},
      {__LINE__, u"\"/home/me/My Videos/gone.ts\"", open, u"/home/me/My Videos/gone.ts", false},
      {__LINE__, u"/gone.ksv", open, u"/gone.ksv", false},
      {__LINE__, u"/home/me/\uFFFD\uFFFD.ksv", open, u"/home/me/\uFFFD\uFFFD.ksv", false},
      {__LINE__, u"-gone.ksv", open, u"-gone.ksv", false},
      {__LINE__, u"/tmp", open, u"/tmp", false},
      {__LINE__, u"gone.ksv", open, u"gone.ksv", false},
      {__LINE__, u"/INSTANT", none, u"", false},
      {__LINE__, u"/iEPG \"C:\\予約\\番組 表.tvpid\"", open, u"C:\\予約\\番組 表.tvpid", false},
      {__LINE__, u"/iEPG /home/me/gone.tvpi", open, u"/home/me/gone.tvpi", false},
      {__LINE__, u"-Embedding", none, u"", true},
      {__LINE__, u"/pt /home/me/a.ksv printer", CCommandLineInfo::FilePrintTo, u"/home/me/a.ksv", false},
      {__LINE__, u"/Unregserver", CCommandLineInfo::AppUnregister, u"", false},
  };
  ProfileApp app;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    // The command line is passed as a writable pointer, so each const row is copied first; the
    // copy must live until parsing is done.
    std::u16string line = row.commandLine;
    app.m_lpCmdLine = line.data();
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, row.shellCommand);
    EXPECT_EQ(std::u16string((const WCHAR*)info.m_strFileName), row.fileName);
    EXPECT_EQ(info.m_bRunEmbedded != FALSE, row.embedded);
  }
  // The last copy ended with the loop, so the pointer is cleared before it can be followed.
  app.m_lpCmdLine = nullptr;
}

}  // namespace
