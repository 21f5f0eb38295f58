// The runtime folder shared by the user's processes: a folder someone else
// took first, a socket path too long, damaged window lists and the leftovers
// of a killed process. Each case runs real second processes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "first_instance.h"
#include "file_contents.h"
#include "scratch_folder.h"
#include "test_window.h"
#include "user/remote_messages.h"
#include "user/window_directory.h"

namespace {

namespace fs = std::filesystem;


// Waits (bounded) for a file to appear, or to hold `text` when given.
bool WaitForFile(const std::string& path, const std::string& text = "") {
  for (int i = 0; i < 1000; ++i) {
    if (fs::exists(path) && (text.empty() || ReadWholeFile(path).find(text) != std::string::npos)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(RuntimeFolder, ASharedFolderTakenByAnotherStillGivesOneInstance) {
  struct Row {
    int line;
    const char* squat;
    bool needsRoot;  // only root can make a folder that belongs to another user
  };
  for (const Row& row : {Row{__LINE__, "symlink to a folder of the squatter", false},
                         Row{__LINE__, "folder of another user, open to all", true},
                         Row{__LINE__, "plain file", false}}) {
    SCOPED_TRACE(row.line);
    if (row.needsRoot && geteuid() != 0) continue;
    ScratchFolder scratch("pelko-runtime-test");
    const std::string temp = scratch.Native() + "/tmp", cache = scratch.Native() + "/cache";
    ASSERT_EQ(mkdir(temp.c_str(), 01777), 0);
    chmod(temp.c_str(), 01777);
    const std::string shared = temp + "/pelko-" + std::to_string(getuid());
    if (std::string(row.squat).starts_with("symlink")) {
      ASSERT_EQ(mkdir((scratch.Native() + "/squatter").c_str(), 0777), 0);
      ASSERT_EQ(symlink((scratch.Native() + "/squatter").c_str(), shared.c_str()), 0);
    } else if (std::string(row.squat).starts_with("folder")) {
      ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
      ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
    } else {
      std::ofstream(shared) << "taken";
    }
    auto environment = EnvironmentWith(CurrentEnvironment(), "XDG_RUNTIME_DIR", nullptr);
    environment = EnvironmentWith(environment, "TMPDIR", temp.c_str());
    environment = EnvironmentWith(environment, "XDG_CACHE_HOME", cache.c_str());

    FirstInstance first({}, environment, scratch.Native() + "/first-errors.txt");
    const std::string fallback = cache + "/pelko/runtime";
    ASSERT_TRUE(WaitForFile(fallback + "/" + std::to_string(first.Pid()) + ".sock"));
    struct stat st {};
    ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
    const std::string report = ReadWholeFile(scratch.Native() + "/first-errors.txt");
    EXPECT_NE(report.find(shared + " cannot be used"), std::string::npos) << report;
    EXPECT_NE(report.find("using " + fallback), std::string::npos) << report;

    FirstInstance second({}, environment, scratch.Native() + "/second-errors.txt");
    EXPECT_EQ(second.ExitCodeWithin(10000), 3);  // "Pelko_DARVOLT" already exists
    if (fs::is_directory(shared)) {
      EXPECT_TRUE(fs::is_empty(shared));  // nothing of ours went to the squatter
    }
  }
}

TEST(RuntimeFolder, ASocketPathTooLongIsReported) {
  ScratchFolder scratch("pelko-runtime-test");
  const std::string runtime = scratch.Native() + "/" + std::string(100, 'r');
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  const auto environment = EnvironmentWith(CurrentEnvironment(), "XDG_RUNTIME_DIR", runtime.c_str());
  FirstInstance first({}, environment, scratch.Native() + "/errors.txt");
  EXPECT_TRUE(WaitForFile(scratch.Native() + "/errors.txt", "longer than the 107 a socket may have"))
      << ReadWholeFile(scratch.Native() + "/errors.txt");
}

TEST(WindowDirectory, DamagedListsAreSkippedAndAKilledProcessLeavesNothing) {
  FirstInstance first;
  HWND main = first.WaitForWindow();
  ASSERT_NE(main, nullptr);
  // pid 1 is always alive, so its list is always read.
  const std::string list = PelkoRuntimeFolder() + "/1.windows";
  const std::string good = "100000005 1 50656c6b6f5f44616d61676564 -";  // "Pelko_Damaged", pid 1
  struct Row {
    int line;
    const char* damaged;
  };
  for (const Row& row : {Row{__LINE__, "zz 1 - -"}, Row{__LINE__, "123456789012345678901234567890 1 - -"},
                         Row{__LINE__, "100000006 99999999999 - -"}, Row{__LINE__, "100000006 x - -"},
                         Row{__LINE__, "100000006 1 abc -"}, Row{__LINE__, "100000006 1 zz -"},
                         Row{__LINE__, "100000006 1 - 4G"}, Row{__LINE__, "100000006 1"},
                         Row{__LINE__, "100000006 1 - - extra"}, Row{__LINE__, "-1 1 - -"},
                         Row{__LINE__, "\x01\xff"}}) {
    SCOPED_TRACE(row.line);
    std::ofstream(list, std::ios::trunc) << row.damaged << '\n' << good << '\n' << row.damaged;
    EXPECT_EQ(FindWindowW(u"Pelko_1Seg", nullptr), main);
    HWND damagedList = FindWindowW(u"Pelko_Damaged", nullptr);
    EXPECT_EQ((uintptr_t)damagedList, 0x100000005u);  // the sound line still counts
  }
  std::remove(list.c_str());

  const std::string socket = PelkoProcessSocketPath(first.Pid());
  const std::string windows = PelkoRuntimeFolder() + "/" + std::to_string(first.Pid()) + ".windows";
  EXPECT_TRUE(fs::exists(socket));
  first.Kill();
  EXPECT_EQ(FindWindowW(u"Pelko_1Seg", nullptr), nullptr);
  EXPECT_FALSE(fs::exists(windows));
  EXPECT_FALSE(fs::exists(socket));
}

// The list is replaced only when a line of it changes: a title set again to
// what it was leaves the file alone, and a list file someone removed comes back.
TEST(WindowDirectory, TheListIsReplacedOnlyWhenItChanges) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Pelko_ListTest";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"Pelko_ListTest", u"one", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const std::string list = PelkoRuntimeFolder() + "/" + std::to_string(getpid()) + ".windows";
  auto inode = [&] {
    struct stat st {};
    return stat(list.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  struct Row {
    int line;
    const char16_t* title;
    bool removeFirst;
    bool replaced;
  };
  for (const Row& row : {Row{__LINE__, u"one", false, false}, Row{__LINE__, u"two", false, true},
                         Row{__LINE__, u"two", false, false}, Row{__LINE__, u"two", true, true},
                         Row{__LINE__, u"one", false, true}}) {
    SCOPED_TRACE(row.line);
    const std::string text = ReadWholeFile(list);
    if (row.removeFirst) std::remove(list.c_str());
    const ino_t before = inode();
    ASSERT_TRUE(SetWindowTextW(window, row.title));
    ASSERT_NE(inode(), 0u);
    EXPECT_EQ(inode() != before, row.replaced);
    EXPECT_EQ(ReadWholeFile(list) != text, row.replaced && !row.removeFirst);
  }
  DestroyWindow(window);
}

}  // namespace
