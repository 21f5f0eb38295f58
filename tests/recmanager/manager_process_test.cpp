// The record manager as a real process beside a stand-in player installed as
// Install_Dir's Pelko, all on one sped-up clock shared with this process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ListFileText.h"
#include "crt/time64.h"
#include "device/tuner_control.h"
#include "file_contents.h"
#include "kernel/clock.h"
#include "paths/pathmap.h"
#include "scratch_folder.h"

namespace {

// These tests steer the manager only from outside, through the list file, the registry,
// environment variables and posted messages, and judge it by its process handle, its window and
// two log files. SetUp has to come before a ManagerProcess is built, because a child process takes
// its environment at creation. Logs grow during a test, so the counts taken from them add up over
// all managers and players it starts. Waits run on the layer clock, so 10 s there take about one
// real second.
constexpr double kClockSpeed = 10;

// Waits on the layer's clock until ready() holds; false after virtualMs.
bool WaitFor(const std::function<bool()>& ready, uint64_t virtualMs) {
  // The condition is tested before the deadline, so even a wait of 0 ms looks once.
  const uint64_t end = PelkoNow() + virtualMs;
  while (!ready()) {
    if (PelkoNow() >= end) return false;
    Sleep(100);
  }
  return true;
}

// A file that does not exist yet gives no lines, so a log nobody has written to counts as zero
// entries.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The local time of a moment in the file's form.
std::u16string FileTime(__time64_t moment) {
  struct tm parts {};
  _localtime64_s(&parts, &moment);
  const std::string text = std::to_string(parts.tm_year + 1900) + "/" + std::to_string(parts.tm_mon + 1) + "/" +
                           std::to_string(parts.tm_mday) + " " + std::to_string(parts.tm_hour) + ":" +
                           std::to_string(parts.tm_min) + ":" + std::to_string(parts.tm_sec);
  return PelkoUtf8ToUtf16(text);
}

// Times are seconds since 1970; ListFile turns them into local time text.
struct Reservation {
  std::u16string station;
  int channel;
  __time64_t start, end;
};

// Keys are numbered by position in the vector. The result serves both as input for the manager and
// as the exact bytes expected after it rewrites the list.
std::string ListFile(const std::vector<Reservation>& entries) {
  CString text;
  text.Format(u"Version=1.1\nEntries=%d\n", (int)entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    text.AppendFormat(u"SName%d=%s\nCH%d=%d\nStart%d=%s\nEnd%d=%s\n", (int)k, entries[k].station.c_str(), (int)k,
                      entries[k].channel, (int)k, FileTime(entries[k].start).c_str(), (int)k, FileTime(entries[k].end).c_str());
  }
  return ListFileBytes(text);
}

// Owns one manager process from construction to destruction. If the start fails, m_info stays
// zeroed, Started() is false and the destructor has nothing to do.
class ManagerProcess {
 public:
  ManagerProcess() {
    const std::u16string program = PelkoFromNativePath(RECORD_MANAGER);
    STARTUPINFOW startup{sizeof startup};
    if (CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info))
      CloseHandle(m_info.hThread);
  }
  ~ManagerProcess() {
    if (m_info.hProcess == nullptr) return;
    // A manager that a failed assertion left running is killed, and the wait below makes sure it
    // is gone before the next test looks for a manager window.
    if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_info.hProcess, 9);
    WaitForSingleObject(m_info.hProcess, INFINITE);
    CloseHandle(m_info.hProcess);
  }
  bool Started() const { return m_info.hProcess != nullptr; }
  bool Ended() const { return WaitForSingleObject(m_info.hProcess, 0) == WAIT_OBJECT_0; }
  // Ended within virtualMs of the layer's clock.
  bool EndsWithin(uint64_t virtualMs) {
    return WaitFor([&] { return Ended(); }, virtualMs);
  }
  // Its hidden window, once it exists.
  HWND Window() {
    HWND found = nullptr;
    WaitFor(
        [&] {
          found = FindWindowW(u"Pelko-manager", nullptr);
          DWORD pid = 0;
          // The class name alone could match another manager's window, so the owner's process id
          // has to agree as well.
          return found != nullptr && GetWindowThreadProcessId(found, &pid) && pid == m_info.dwProcessId;
        },
        60000);
    return found;
  }

 private:
  PROCESS_INFORMATION m_info{};
};

class ManagerProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    PelkoSetClockSpeed(kClockSpeed);
    ASSERT_EQ(symlink(STANDIN_PLAYER, m_install.Native("Pelko").c_str()), 0);
    SetInstallDir(PelkoFromNativePath(m_install.Native()));
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    ASSERT_NE(documents, nullptr);
    mkdir((std::string(documents) + "/Pelko").c_str(), 0700);
    m_listPath = std::string(documents) + "/Pelko/Pelko.ksr";
    unlink(m_listPath.c_str());
    // Both log paths reach the manager by inheritance, and the player through the manager that
    // starts it.
    setenv("PELKO_STANDIN_LOG", m_logs.Native("standin.log").c_str(), 1);
    setenv("PELKO_MESSAGEBOX_LOG", m_logs.Native("boxes.log").c_str(), 1);
    // Answers set by an earlier test would otherwise be inherited by this test's manager.
    unsetenv("PELKO_MESSAGEBOX_ANSWERS");
    PelkoTunerSetPresence(true, false);
  }
  void TearDown() override {
    // Players are processes of their own and can outlive the manager that started them. Each is
    // asked to close and awaited before the next lookup; one still there after 20 s is asked
    // again.
    for (HWND player; (player = FindWindowW(u"Pelko_1Seg", nullptr)) != nullptr;) {
      PostMessageW(player, WM_CLOSE, 0, 0);
      WaitFor([&] { return FindWindowW(u"Pelko_1Seg", nullptr) != player; }, 20000);
    }
    PelkoTunerSetPresence(true, false);
    unlink(m_listPath.c_str());
    PelkoSetClockSpeed(1);
  }

  // An empty folder removes the value instead of storing an empty string. An ASSERT that fails
  // here leaves only this function, not the calling test.
  static void SetInstallDir(const std::u16string& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    if (folder.empty()) {
      RegDeleteValueW(key, u"Install_Dir");
    } else {
      // The size is in bytes and includes the terminating null: a folder of 4 characters gives (4
      // + 1) * 2 = 10.
      RegSetValueExW(key, u"Install_Dir", 0, REG_SZ, (const BYTE*)folder.c_str(),
                     (DWORD)((folder.size() + 1) * sizeof(char16_t)));
    }
    RegCloseKey(key);
  }

  void WriteList(const std::vector<Reservation>& entries) {
    std::ofstream(m_listPath, std::ios::binary) << ListFile(entries);
  }
  size_t PlayerStarts() const { return Lines(m_logs.Native("standin.log")).size(); }
  std::vector<std::string> Boxes() const { return Lines(m_logs.Native("boxes.log")); }
  // The wall clock of a box's log line, in ms.
  static long long BoxTime(const std::string& line) { return std::stoll(line.substr(0, line.find('\t'))); }

  ScratchFolder m_install{"rman-install"};
  ScratchFolder m_logs{"rman-logs"};
  std::string m_listPath;
};

}  // namespace

TEST_F(ManagerProcessTest, OneManagerRunsAndWmCloseEndsIt) {
  ManagerProcess first;
  ASSERT_TRUE(first.Started());
  const HWND window = first.Window();
  ASSERT_NE(window, nullptr);
  ManagerProcess second;
  // The second manager has to end by itself, since nothing closes it.
  EXPECT_TRUE(second.EndsWithin(20000));
  EXPECT_EQ(FindWindowW(u"Pelko-manager", nullptr), window);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(first.EndsWithin(20000));

  // Two starts at the same moment still leave one manager.
  ManagerProcess a, b;
  ASSERT_TRUE(WaitFor([&] { return a.Ended() || b.Ended(); }, 60000));
  // One has ended by now; the pause gives the other time to end too, which would make both flags
  // equal and fail the check below.
  Sleep(4000);
  // Taken before the close: once both have ended, the flags no longer tell which one survived.
  const bool aEnded = a.Ended();
  EXPECT_NE(aEnded, b.Ended());
  const HWND survivor = FindWindowW(u"Pelko-manager", nullptr);
  ASSERT_NE(survivor, nullptr);
  PostMessageW(survivor, WM_CLOSE, 0, 0);
  EXPECT_TRUE(aEnded ? b.EndsWithin(20000) : a.EndsWithin(20000));
}

TEST_F(ManagerProcessTest, StartsTheDuePlayerOnceWhileItLivesAndAgainAfter) {
  ManagerProcess manager;
  const HWND window = manager.Window();
  ASSERT_NE(window, nullptr);
  const __time64_t now = _time64(nullptr);
  // The end lies 600 s ahead, beyond the longest run of waits here (60 + 35 + 60 s), so the
  // reservation is still due when the player is started again.
  WriteList({{u"NHK", 0, now - 60, now + 600}});

  ASSERT_TRUE(WaitFor([&] { return PlayerStarts() == 1; }, 60000));
  // Three more polls find the player running.
  Sleep(35000);
  EXPECT_EQ(PlayerStarts(), 1u);

  const HWND player = FindWindowW(u"Pelko_1Seg", nullptr);
  ASSERT_NE(player, nullptr);
  PostMessageW(player, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return PlayerStarts() == 2; }, 60000));

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(manager.EndsWithin(20000));
}

TEST_F(ManagerProcessTest, NothingStartsForAnEndingReservationOrWithoutInstallDir) {
  ManagerProcess manager;
  ASSERT_NE(manager.Window(), nullptr);
  // The first poll comes at most 10 s from now, when fewer than 5 s are left.
  const __time64_t now = _time64(nullptr);
  WriteList({{u"NHK", 0, now - 60, now + 14}});
  // The wait runs past the end at 14 s as well, so a start that came late would also be counted.
  Sleep(25000);
  EXPECT_EQ(PlayerStarts(), 0u);

  // The manager keeps running, so the removal has to take effect without a restart.
  SetInstallDir(u"");
  WriteList({{u"NHK", 0, now - 60, now + 120}});
  // With 30 s between idle polls, a first poll near 10 s is followed by one near 40 s, inside this
  // wait from about 25 to 50 s. The entry, ending at 120 s, is due all that time.
  Sleep(25000);
  EXPECT_EQ(PlayerStarts(), 0u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ManagerProcessTest, WithoutTheTunerNoKeepsTheFileAndYesRemovesOnlyThatEntry) {
  PelkoTunerSetPresence(false, false);
  const __time64_t now = _time64(nullptr);
  // One entry is over, one is due and one is still to come, so a box or a removal that picks the
  // wrong one shows up.
  const std::vector<Reservation> entries = {
      {u"Ended", 4, now - 600, now - 300}, {u"Due", 7, now - 60, now + 300}, {u"Later", 2, now + 900, now + 1200}};
  WriteList(entries);
  const std::string before = ReadWholeFile(m_listPath);
  {
    // Set before the manager is created, which inherits it; one answer for each of the two boxes
    // awaited.
    setenv("PELKO_MESSAGEBOX_ANSWERS", "no,no", 1);
    ManagerProcess manager;
    ASSERT_TRUE(WaitFor([&] { return Boxes().size() >= 2; }, 40000));
    const std::vector<std::string> boxes = Boxes();
    // The line break inside the message appears in the log as a backslash and an n, which keeps
    // each box on one line for Lines to count.
    EXPECT_NE(boxes[0].find("\tPelko - 予約録画\tPelko 受信機をオープンすることができません。\\n予約録画を取り消しますか？"),
              std::string::npos)
        << boxes[0];
    // Asked again about 10 s after the answer.
    const long long between = BoxTime(boxes[1]) - BoxTime(boxes[0]);
    EXPECT_GE(between, 9000);
    EXPECT_LE(between, 15000);
    EXPECT_EQ(ReadWholeFile(m_listPath), before);
    EXPECT_EQ(PlayerStarts(), 0u);
    PostMessageW(manager.Window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(manager.EndsWithin(20000));
  }
  // Without this the boxes of the first manager would be counted in the check for a single box
  // below.
  unlink(m_logs.Native("boxes.log").c_str());
  setenv("PELKO_MESSAGEBOX_ANSWERS", "yes", 1);
  ManagerProcess manager;
  ASSERT_TRUE(WaitFor([&] { return ReadWholeFile(m_listPath) != before; }, 40000));
  // The ended entry stays although its time is past, and the later one moves from key number 2 to
  // 1.
  EXPECT_EQ(ReadWholeFile(m_listPath), ListFile({entries[0], entries[2]}));
  EXPECT_EQ(Boxes().size(), 1u);
  PostMessageW(manager.Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(manager.EndsWithin(20000));
}

TEST_F(ManagerProcessTest, TrayNotifyFromAnotherProcessOpensTheMenuAndItsExitEndsTheManager) {
  ManagerProcess manager;
  const HWND window = manager.Window();
  ASSERT_NE(window, nullptr);
  // Other mouse messages leave the menu closed.
  PostMessageW(window, WM_USER + 100, 0, WM_MOUSEMOVE);
  // As in a tray icon's notification, the mouse message travels in lParam.
  PostMessageW(window, WM_USER + 100, 0, WM_RBUTTONUP);
  HWND menu = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (menu = FindWindowW(u"BitmapMenu", u"Pelko-menu")) != nullptr; }, 20000));
  PostMessageW(menu, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return FindWindowW(u"BitmapMenu", u"Pelko-menu") == nullptr; }, 20000));
  // Closing the menu without a choice must not end the manager.
  EXPECT_FALSE(manager.Ended());
  // The menu's "終了".
  PostMessageW(window, WM_COMMAND, 32772, 0);
  EXPECT_TRUE(manager.EndsWithin(20000));
}
