// Known folders follow the XDG variables and the program-folder setting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "base/unicode.h"
#include "paths/knownfolders.h"
#include "paths/pathmap.h"
#include "scratch_folder.h"

namespace {

// Isolates each test from the machine's settings: the five variables are saved and cleared, HOME
// then points into a scratch folder, and TearDown puts the old values back.
class KnownFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "PELKO_PROGRAM_DIR"}) {
      const char* value = std::getenv(name);
      // Copied before unsetenv, which may invalidate the pointer. The optional keeps an unset
      // variable apart from one set to an empty string, so each is restored as it was.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    // Must follow the loop, which clears HOME as well.
    setenv("HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

  // The folder's native path, with the result code.
  std::string Folder(int csidl, HRESULT* result = nullptr) {
    WCHAR path[MAX_PATH];
    HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_DEFAULT, path);
    if (result) *result = hr;
    // S_FALSE counts as success, so a folder that does not exist still yields its path.
    return FAILED(hr) ? "<failed>" : PelkoToNativePath(path);
  }

  ScratchFolder scratch_{"pelko-kfolders"};
  // Initialised from scratch_, which therefore has to be declared first.
  const std::string root_ = scratch_.Native();
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST_F(KnownFolders, DocumentsFollowTheXdgSettingsInTheirOrder) {
  // Nothing set: ~/Documents.
  EXPECT_EQ(Folder(CSIDL_PERSONAL), root_ + "/Documents");

  // user-dirs.dirs, with $HOME, in the configuration folder.
  std::filesystem::create_directories(root_ + "/cfg");
  setenv("XDG_CONFIG_HOME", (root_ + "/cfg").c_str(), 1);
  std::ofstream(root_ + "/cfg/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                  "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                  "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n";
  // $HOME expands to root_, and the desktop entry above the documents entry is passed over.
  EXPECT_EQ(Folder(CSIDL_PERSONAL), root_ + "/ドキュメント");

  // The variable wins; a relative one is ignored.
  setenv("XDG_DOCUMENTS_DIR", "relative/docs", 1);
  EXPECT_EQ(Folder(CSIDL_PERSONAL), root_ + "/ドキュメント");
  setenv("XDG_DOCUMENTS_DIR", (root_ + "/docs").c_str(), 1);
  EXPECT_EQ(Folder(CSIDL_PERSONAL), root_ + "/docs");
}

TEST_F(KnownFolders, ReportMissingFoldersAndCreateThemWhenAsked) {
  setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
  HRESULT hr = E_FAIL;
  EXPECT_EQ(Folder(CSIDL_APPDATA, &hr), root_ + "/data");
  EXPECT_EQ(hr, S_FALSE);  // filled in, but not there
  // The create flag is combined with the folder id. The same path gave S_FALSE above and gives
  // S_OK now that the folder is made.
  EXPECT_EQ(Folder(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, &hr), root_ + "/data");
  EXPECT_EQ(hr, S_OK);
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/data"));

  WCHAR path[MAX_PATH];
  // This call returns a BOOL and has no counterpart to S_FALSE: a missing folder is a plain FALSE
  // until the last argument asks for its creation.
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE));
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, TRUE));
  EXPECT_EQ(PelkoToNativePath(path), root_ + "/Documents");
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0024 /* CSIDL_WINDOWS */, nullptr, 0, path), E_INVALIDARG);
}

TEST_F(KnownFolders, ProgramFolderIsTheSettingElseTheExecutablesFolder) {
  char exe[4096];
  // readlink writes no terminator, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string exeFolder = std::filesystem::path(std::string(exe, n)).parent_path().string();
  EXPECT_EQ(PelkoProgramFolder(), exeFolder);
  // The program files folder is the parent of the program folder: /opt/pelko/bin below gives
  // /opt/pelko.
  EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES), std::filesystem::path(exeFolder).parent_path().string());

  setenv("PELKO_PROGRAM_DIR", "/opt/pelko/bin", 1);
  EXPECT_EQ(PelkoProgramFolder(), "/opt/pelko/bin");
  EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES), "/opt/pelko");
}
