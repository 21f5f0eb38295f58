// The runtime folder shared by the user's processes: a folder someone else
// took first, a folder too deep for its sockets, damaged window lists and the leftovers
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

// A candidate folder is passed over when "<folder>/<pid>.sock" would not fit
// the 107 characters of a socket address for some process id (ten digits),
// so a deep home or build folder still gives a folder others can reach.
TEST(RuntimeFolder, AFolderTooDeepForItsSocketsIsPassedOver) {
  constexpr size_t kDeepest = 107 - std::string("/2147483647.sock").size();
  enum Chosen { kRuntime, kTemp, kCache, kNone };
  struct Row {
    int line;
    size_t runtime, temp, cache;  // each candidate's length
    Chosen chosen;
  };
  for (const Row& row : {Row{__LINE__, kDeepest, 60, 60, kRuntime}, Row{__LINE__, kDeepest + 1, 60, 60, kTemp},
                         Row{__LINE__, kDeepest + 1, kDeepest + 1, kDeepest, kCache},
                         Row{__LINE__, kDeepest + 1, kDeepest + 1, kDeepest + 1, kNone}}) {
    SCOPED_TRACE(row.line);
    ScratchFolder scratch("pelko-runtime-test");
    // A folder under the scratch one whose candidate, `tail` added, is `length` long.
    auto base = [&](const char* name, const std::string& tail, size_t length) {
      std::string folder = scratch.Native() + "/" + name;
      folder += std::string(length - folder.size() - tail.size(), 'd');
      fs::create_directories(folder);
      return folder;
    };
    const std::string uid = std::to_string(getuid());
    const std::string runtime = base("r", "/pelko", row.runtime);
    const std::string temp = base("t", "/pelko-" + uid, row.temp);
    const std::string cache = base("c", "/pelko/runtime", row.cache);
    const std::string candidates[] = {runtime + "/pelko", temp + "/pelko-" + uid, cache + "/pelko/runtime"};
    ASSERT_EQ(candidates[0].size(), row.runtime);
    ASSERT_EQ(candidates[1].size(), row.temp);
    ASSERT_EQ(candidates[2].size(), row.cache);
    auto environment = EnvironmentWith(CurrentEnvironment(), "XDG_RUNTIME_DIR", runtime.c_str());
    environment = EnvironmentWith(environment, "TMPDIR", temp.c_str());
    environment = EnvironmentWith(environment, "XDG_CACHE_HOME", cache.c_str());

    const std::string errors = scratch.Native() + "/errors.txt";
    FirstInstance first({}, environment, errors);
    if (row.chosen == kNone) {
      EXPECT_TRUE(WaitForFile(errors, "cannot be reached")) << ReadWholeFile(errors);
    } else {
      const std::string chosen = candidates[row.chosen];
      EXPECT_TRUE(WaitForFile(chosen + "/" + std::to_string(first.Pid()) + ".sock")) << ReadWholeFile(errors);
    }
    const std::string report = ReadWholeFile(errors);
    for (int k = 0; k < (row.chosen == kNone ? 3 : row.chosen); ++k)
      EXPECT_NE(report.find(candidates[k] + " cannot be used (the message sockets' paths in it would be too long)"),
                std::string::npos)
          << report;
    if (row.chosen != kNone && row.chosen != kRuntime) {
      EXPECT_NE(report.find("using " + candidates[row.chosen]), std::string::npos) << report;
    }
    if (row.chosen == kRuntime) {
      EXPECT_EQ(report.find("cannot be used"), std::string::npos) << report;
    }
  }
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
