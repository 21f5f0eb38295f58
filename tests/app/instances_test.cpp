// Two real player processes of one user: the second start hands over to the
// first and ends; the first is a host running the real application object
// whose window reports what it was handed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

#include "base/unicode.h"
#include "paths/pathmap.h"
#include "device/tuner_control.h"
#include "first_start_support.h"
#include "player_process.h"
#include "registry/registry.h"
#include "user/messagebox.h"
#include "user/window.h"

namespace {

// A loaded machine starts programs slowly; the waits end as soon as things happen.
constexpr int kStartMs = 60000;
constexpr int kEndMs = 30000;
constexpr int kQuietMs = 500;

// The host's reports that come within the time.
std::vector<std::string> Reports(PlayerProcess& host, int timeoutMs) {
  std::vector<std::string> reports;
  for (const std::string& line : host.LinesWithin(timeoutMs))
    if (line.rfind("host: ", 0) == 0) reports.push_back(line.substr(6));
  return reports;
}

// Reads the host's output until its window is shown.
bool WaitUntilReady(PlayerProcess& host) {
  std::string line;
  while (host.NextLine(line, kStartMs))
    if (line == "host: ready") return true;
  return false;
}

// The window of the real player started as `player`, once it is there.
HWND WaitForWindow(PlayerProcess& player) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
  while (std::chrono::steady_clock::now() < end && player.Running()) {
    HWND window = FindWindowW(u"Pelko_1Seg", nullptr);
    DWORD owner = 0;
    if (window != nullptr && GetWindowThreadProcessId(window, &owner) && (pid_t)owner == player.Pid()) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// Every player started here finds the machine installed and declines the
// first start's scan question (a Yes would leave it in the scan dialog).
class FirstStarts : public testing::Environment {
 public:
  void SetUp() override {
    app_test::WriteInstalledDirectXVersion();
    setenv("PELKO_MESSAGEBOX_ANSWERS", "no", 1);
  }
};
testing::Environment* const kFirstStarts = testing::AddGlobalTestEnvironment(new FirstStarts);

class TwoPlayers : public testing::Test {
 protected:
  void SetUp() override { PelkoTunerSetPresence(true, false); }

  // The first player, its window shown.
  std::unique_ptr<PlayerProcess> StartFirst() {
    auto first = std::make_unique<PlayerProcess>(SHELL_HOST, std::vector<std::string>{});
    EXPECT_TRUE(WaitUntilReady(*first)) << "the first player did not start: " << first->Errors();
    return first;
  }

  // Runs a second start to its end; its standard error.
  std::string RunSecond(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    PlayerProcess second(PLAYER_PROGRAM, arguments, environment);
    int status = 0;
    EXPECT_TRUE(second.EndedWithin(kEndMs, status)) << "the second start ends by itself";
    return second.Errors();
  }
};

TEST_F(TwoPlayers, SecondStartPingsTheFirstAndEnds) {
  auto first = StartFirst();
  RunSecond({});
  EXPECT_EQ(Reports(*first, kQuietMs), std::vector<std::string>{"ping"});
  EXPECT_TRUE(first->Running());
}

TEST_F(TwoPlayers, SecondStartHandsOverAnIepgFile) {
  auto first = StartFirst();
  const std::string name = "C:\\予約\\番組 表.tvpid";
  RunSecond({"/iEPG", name});
  const size_t characters = PelkoUtf8ToUtf16(name).size();
  EXPECT_EQ(Reports(*first, kQuietMs),
            (std::vector<std::string>{"ping", "copydata 0x400 " + std::to_string(characters * 2 + 2) + " 1",
                                      "import " + name, "reservations 0"}));
  EXPECT_TRUE(first->Running());
}

// The private messages carry pointers into the receiver: from another
// process the main window takes a ping, a copied path and the update check only.
TEST_F(TwoPlayers, AnotherProcessReachesTheMainWindowOnlyWithWhatItTakes) {
  auto first = StartFirst();
  HWND window = FindWindowW(u"Pelko_1Seg", nullptr);
  ASSERT_NE(window, nullptr);
  const struct {
    UINT message;
    WPARAM wParam;
  } refused[] = {{WM_USER + 6005, 0}, {WM_USER + 1201, 0}, {WM_USER + 1061, 0}, {WM_COMMAND, 57665}, {WM_CLOSE, 0}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.message);
    DWORD_PTR answer = 0;
    SetLastError(0);
    EXPECT_FALSE(SendMessageTimeoutW(window, r.message, r.wParam, 0x1000, SMTO_BLOCK, 5000, &answer));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(window, r.message, r.wParam, 0x1000));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  }
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(window, WM_USER + 5000, 0, 0, SMTO_BLOCK, 5000, &answer));
  EXPECT_EQ(answer, 1u);
  EXPECT_EQ(Reports(*first, kQuietMs), std::vector<std::string>{"ping"});
  EXPECT_TRUE(first->Running());
}

// The dialog of that title the player started as `player` shows, once it is there.
HWND WaitForDialog(PlayerProcess& player, const WCHAR* title) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndMs);
  while (std::chrono::steady_clock::now() < end && player.Running()) {
    HWND dialog = FindWindowW(u"#32770", title);
    DWORD owner = 0;
    if (dialog != nullptr && GetWindowThreadProcessId(dialog, &owner) && (pid_t)owner == player.Pid()) return dialog;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// A read-only iEPG file for a station of the region reaches the first's
// reservation list once the user confirms it in the first's property dialog;
// the second start does not wait for that answer.
TEST_F(TwoPlayers, AnIepgFileGivenToTheSecondBecomesTheFirstsReservation) {
  const std::string documents = std::getenv("XDG_DOCUMENTS_DIR");
  std::filesystem::remove(documents + "/Pelko/Pelko.ksr");
  HKEY settings = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &settings, nullptr),
            ERROR_SUCCESS);
  const DWORD hokkaido = 0;
  RegSetValueExW(settings, u"region", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hokkaido), sizeof hokkaido);
  RegCloseKey(settings);
  const std::string copy = std::string(std::getenv("HOME")) + "/future.tvpi";
  std::filesystem::remove(copy);
  std::filesystem::copy_file(std::string(APP_FIXTURES) + "/iepg/future_crlf.tvpi", copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_read);
  const std::string path = PelkoUtf16ToUtf8(PelkoFromNativePath(copy));

  auto first = StartFirst();
  const std::string told = RunSecond({"/iEPG", path});
  EXPECT_EQ(told.find("[MessageBox]"), std::string::npos) << "the hand-over succeeded: " << told;
  HWND property = WaitForDialog(*first, u"予約録画 修正");
  ASSERT_NE(property, nullptr) << "the first asks the user about the programme";
  EXPECT_TRUE(PostMessageW(property, WM_COMMAND, IDOK, 0));
  const std::vector<std::string> reports = Reports(*first, kQuietMs);
  ASSERT_GE(reports.size(), 4u);
  EXPECT_EQ(reports[2], "import " + path);
  EXPECT_EQ(reports[3], "reservations 1");
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[4], "first ＮＨＫ総合 2 2030/01/05 20:00-21:00");
  first.reset();
  std::filesystem::remove(documents + "/Pelko/Pelko.ksr");
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  std::filesystem::remove(copy);
  RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general");
}

// Only this very program is ended: the first is the real player here.
TEST_F(TwoPlayers, AStoppedFirstIsEndedOnlyWhenTheUserSaysSo) {
  auto first = std::make_unique<PlayerProcess>(PLAYER_PROGRAM, std::vector<std::string>{});
  ASSERT_NE(WaitForWindow(*first), nullptr) << first->Errors();
  first->Signal(SIGSTOP);
  // The sped-up clock makes the 5 s of waiting for an answer short.
  const std::string told = RunSecond({}, {"PELKO_CLOCK_SPEED=20", "PELKO_MESSAGEBOX_ANSWERS=no"});
  EXPECT_NE(told.find("[MessageBox] Pelko: 起動中のPelkoが応答しません。"), std::string::npos) << told;
  EXPECT_TRUE(first->Running());

  first->Signal(SIGCONT);
  const std::string answered = RunSecond({});
  EXPECT_EQ(answered.find("[MessageBox]"), std::string::npos) << "the first answers again: " << answered;

  first->Signal(SIGSTOP);
  RunSecond({}, {"PELKO_CLOCK_SPEED=20", "PELKO_MESSAGEBOX_ANSWERS=yes"});
  int status = 0;
  ASSERT_TRUE(first->EndedWithin(kEndMs, status));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(TwoPlayers, HostReportsTheVersionBlock) {
  PlayerProcess host(SHELL_HOST, {});
  std::string line;
  while (host.NextLine(line, kStartMs) && line.rfind("host: ", 0) != 0) {
  }
  EXPECT_EQ(line, "host: version 1 0 2 0");
}

TEST(Player, WithoutTheTunerTellsTheUserAndEnds) {
  PelkoTunerSetPresence(false, false);
  PlayerProcess player(PLAYER_PROGRAM, {});
  int status = 0;
  ASSERT_TRUE(player.EndedWithin(kEndMs, status));
  PelkoTunerSetPresence(true, false);
  EXPECT_NE(player.Errors().find("[MessageBox] Pelko: Pelko 受信機をオープンすることができません。"), std::string::npos)
      << player.Errors();
}

TEST(Player, TerminationSignalsCloseItAsTheCloseButtonDoes) {
  PelkoTunerSetPresence(true, false);
  const std::string documents = std::getenv("XDG_DOCUMENTS_DIR");
  const std::string reservations = documents + "/Pelko/Pelko.ksr";
  const std::string playlist = std::filesystem::path(SHELL_HOST).parent_path().string() + "/Pelko.ksp";
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove(reservations);
    std::filesystem::remove(playlist);
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general");
    PlayerProcess player(SHELL_HOST, {});
    ASSERT_TRUE(WaitUntilReady(player));
    player.Signal(signal);
    int status = 0;
    ASSERT_TRUE(player.EndedWithin(kEndMs, status));
    EXPECT_TRUE(WIFEXITED(status)) << "closed, not killed";
    EXPECT_TRUE(std::filesystem::exists(reservations));
    EXPECT_TRUE(std::filesystem::exists(playlist));
    HKEY settings = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, KEY_READ, &settings),
              ERROR_SUCCESS);
    if (settings != nullptr) RegCloseKey(settings);
  }
  std::filesystem::remove(playlist);
}

// Where no person sees the screen, the playback error box is answered as the
// other boxes are: told on standard error and in the box log, answered by the
// run's answers; SIGTERM then closes the player as the close button does.
TEST(Player, ThePlaybackErrorBoxOfAHeadlessRunIsAnsweredAsAMessageBox) {
  PelkoTunerSetPresence(true, false);
  const std::string home = std::getenv("HOME");
  const std::string empty = home + "/empty.ksv", log = home + "/boxes.log";
  std::ofstream(empty, std::ios::trunc).close();
  std::filesystem::remove(log);
  PlayerProcess player(PLAYER_PROGRAM, {PelkoUtf16ToUtf8(PelkoFromNativePath(empty))},
                       {"PELKO_MESSAGEBOX_ANSWERS=ok,no", "PELKO_MESSAGEBOX_LOG=" + log});
  const std::string told = "再生エラー\tファイルを再生することができなかったです。";
  auto answered = [&] {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {}).find("\t1\t" + told) != std::string::npos;
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
  while (!answered() && player.Running() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(answered()) << "the box answered OK from the run's answers";
  player.Signal(SIGTERM);
  int status = 0;
  ASSERT_TRUE(player.EndedWithin(kEndMs, status));
  EXPECT_TRUE(WIFEXITED(status)) << "closed, not killed";
  EXPECT_NE(player.Errors().find("[MessageBox] 再生エラー: ファイルを再生することができなかったです。"), std::string::npos)
      << player.Errors();
  std::filesystem::remove(empty);
}

// A file manager hands the player full paths. One that cannot play is named
// in one box, whether it is missing, of a kind the player does not play, a
// folder with nothing to play in it, or has a name that is no UTF-8 (which
// comes to the player with its bytes replaced, so names no file).
TEST(Player, AFullPathNamedAtStartThatCannotPlayIsToldInOneBox) {
  PelkoTunerSetPresence(true, false);
  const std::string home = std::getenv("HOME");
  const std::string log = home + "/named_boxes.log";
  HKEY settings = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &settings, nullptr),
            ERROR_SUCCESS);
  const DWORD region = 31;  // the sample broadcast's: no scan question
  RegSetValueExW(settings, u"region", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&region), sizeof region);
  RegCloseKey(settings);
  const std::string notPlayable = home + "/named.ts";
  {
    std::string packets(1000 * 188, '\0');  // the broadcast's first packets: a stream of a kind not played
    std::ifstream(std::string(SAMPLE_BROADCAST) + "/uhf27.ts", std::ios::binary).read(packets.data(), packets.size());
    std::ofstream(notPlayable, std::ios::binary | std::ios::trunc) << packets;
  }
  const std::string notUtf8 = home + "/\x83\x65\x83\x58\x83\x67.ksv";  // "テスト" in code page 932
  std::ofstream(notUtf8, std::ios::trunc) << "present under its own bytes";
  const std::string folder = home + "/Notes";
  std::filesystem::create_directories(folder + "/2026");
  std::ofstream(folder + "/2026/todo.txt", std::ios::trunc) << "no media here";
  struct Row {
    int line;
    std::string path;
    std::string cause;
  };
  const Row rows[] = {
      {__LINE__, home + "/Videos/gone.ksv", "- 該当の経路にファイルが存在しないです。"},
      {__LINE__, notPlayable, "- このファイルはわからないメディアタイプです。"},
      {__LINE__, notUtf8, "- 該当の経路にファイルが存在しないです。"},
      {__LINE__, folder, "- 該当の経路にファイルが存在しないです。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    std::filesystem::remove(log);
    PlayerProcess player(PLAYER_PROGRAM, {row.path}, {"PELKO_MESSAGEBOX_ANSWERS=ok", "PELKO_MESSAGEBOX_LOG=" + log});
    auto boxes = [&] {
      std::vector<std::string> lines;
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      return lines;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    while (boxes().empty() && player.Running() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(WaitForWindow(player), nullptr) << "the player runs on";
    player.Signal(SIGTERM);
    int status = 0;
    ASSERT_TRUE(player.EndedWithin(kEndMs, status));
    EXPECT_TRUE(WIFEXITED(status)) << "closed, not killed";
    const std::vector<std::string> told = boxes();
    EXPECT_EQ(told.size(), 1u) << player.Errors();
    if (told.empty()) continue;
    const std::string named = PelkoUtf16ToUtf8(PelkoUtf8ToUtf16(row.path));  // as the player reads it
    EXPECT_NE(told[0].find(named), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(row.cause), std::string::npos) << told[0];
  }
  std::filesystem::remove(notPlayable);
  std::filesystem::remove(notUtf8);
  std::filesystem::remove_all(folder);
  std::filesystem::remove(log);
  RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general");
}

}  // namespace
