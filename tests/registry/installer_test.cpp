// PelkoInstall: the values the installer leaves, the filter registrations, and
// that running it again changes nothing.
#include <cstdio>

#include "paths/pathmap.h"
#include "registry_fixture.h"

namespace {

// Each test runs the installer program on a scratch folder and then reads back what it left
// through the Reg* functions, the hive files and a log. The fixture fakes what the installer looks
// for there: empty module files and a shell script named regsvr32 that notes its arguments. The
// fakes have to be in place before RunInstaller is called. The log is only appended to, so the
// lines of several runs within one test add up.
class Installer : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    bin_ = dir_ + "/bin";
    std::filesystem::create_directories(bin_);
  }

  // A regsvr32 that logs its arguments and ends with the given status.
  void FakeRegsvr32(int status) {
    std::string path = bin_ + "/regsvr32";
    // "$*" joins the arguments with spaces, so each call leaves one line such as "/s <module
    // path>". The temporary stream closes at the end of the statement, so the script is complete
    // before it is run.
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" << bin_ << "/regsvr32.log\"\nexit " << status << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  void FakeModules() {
    // Empty files are enough, since the fake regsvr32 logs the path and never loads the module.
    for (const char* name : {PELKO_SOURCE_FILTER_FILE, PELKO_SPLITTER_FILE}) std::ofstream(bin_ + "/" + name) << "";
  }
  std::string Log() { return ReadWholeFile(bin_ + "/regsvr32.log"); }
  int RunInstaller(const std::string& folder, std::string* err = nullptr) {
    return RunProgram({PELKO_INSTALL_PROGRAM, folder}, nullptr, err);
  }

  std::string bin_;
};

}  // namespace

TEST_F(Installer, WritesTheValuesAndRegistersBothServersOnceEachRun) {
  FakeRegsvr32(0);
  FakeModules();
  ASSERT_EQ(RunInstaller(bin_), 0);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  std::string installDir = GetString(key, u"Install_Dir");
  RegCloseKey(key);
  // canonical() resolves symbolic links, so the stored path must be the resolved one, in Windows
  // form.
  EXPECT_EQ(installDir, PelkoUtf16ToUtf8(PelkoFromNativePath(std::filesystem::canonical(bin_).string())));
  EXPECT_EQ(PelkoToNativePath(PelkoUtf8ToUtf16(installDir).c_str()), std::filesystem::canonical(bin_).string());

  // The start-up check reads "a.b.c.d" as (b << 8) | c and wants 0x800 or more.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\DirectX", 0, KEY_READ, &key), ERROR_SUCCESS);
  std::string version = GetString(key, u"Version");
  RegCloseKey(key);
  int a = 0, b = 0, c = 0, d = 0;
  ASSERT_EQ(std::sscanf(version.c_str(), "%d.%d.%d.%d", &a, &b, &c, &d), 4) << version;
  EXPECT_GE((b << 8) | c, 0x800);

  std::string windowsBin = PelkoUtf16ToUtf8(PelkoFromNativePath(std::filesystem::canonical(bin_).string()));
  // The order is checked too: the source filter first, then the splitter.
  std::string expected = "/s " + windowsBin + "\\" + PELKO_SOURCE_FILTER_FILE + "\n/s " + windowsBin + "\\" +
                         PELKO_SPLITTER_FILE + "\n";
  EXPECT_EQ(Log(), expected);

  // Again: the same registrations, and the registry files are left as they were.
  std::string user = ReadWholeFile(HiveFile("user.reg")), machine = ReadWholeFile(HiveFile("machine.reg"));
  // The write time catches a rewrite with identical bytes, which comparing the contents would
  // miss.
  auto userTime = std::filesystem::last_write_time(HiveFile("user.reg"));
  ASSERT_EQ(RunInstaller(bin_), 0);
  EXPECT_EQ(Log(), expected + expected);
  EXPECT_EQ(ReadWholeFile(HiveFile("user.reg")), user);
  EXPECT_EQ(ReadWholeFile(HiveFile("machine.reg")), machine);
  EXPECT_EQ(std::filesystem::last_write_time(HiveFile("user.reg")), userTime);
}

TEST_F(Installer, SkipsWhatIsNotBuiltAndReportsAFailedRegistration) {
  FakeModules();
  EXPECT_EQ(RunInstaller(bin_), 0);  // no regsvr32 yet: the values all the same
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_NE(GetString(key, u"Install_Dir").find("bin"), std::string::npos);
  RegCloseKey(key);

  FakeRegsvr32(5);
  std::string report;
  // The installer's own status is 3; the 5 from regsvr32 shows up only in the report, next to the
  // module's name.
  EXPECT_EQ(RunInstaller(bin_, &report), 3);
  EXPECT_NE(report.find(PELKO_SOURCE_FILTER_FILE), std::string::npos) << report;
  EXPECT_NE(report.find("exit status 5"), std::string::npos) << report;

  EXPECT_EQ(RunInstaller(dir_ + "/no-such-folder"), 2);
}
