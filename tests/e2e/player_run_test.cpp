// The player end to end, as a user meets it: a first start without settings
// asks for a channel scan, Yes runs it in the scan dialog; Ctrl+1 shows the
// station's picture; Ctrl+R, ten seconds and Ctrl+E leave a recording ffprobe
// reads; Ctrl+S a snapshot; F4 closes the channel and Alt+X the player; a
// second start comes back with the channels, the last channel and the volume.
// Keys are injected as typed and pass the program's own pump.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ChannelLookup.h"
#include "QuarnApp.h"
#include "base/unicode.h"
#include "device/tuner_control.h"
#include "dialogs_scan_ids.h"
#include "display/framebuffer.h"
#include "engine_test_support.h"
#include "first_start_support.h"
#include "kernel/clock.h"
#include "paths/pathmap.h"
#include "user/input_injection.h"
#include "user/messagebox.h"

namespace {

constexpr int kPatienceMs = 30000;
constexpr int kPacket = 188;

CQuarnApp theApp;

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = kPatienceMs) {
  return app_test::PumpUntil(condition, timeoutMs);
}
using app_test::Press;
using app_test::PumpFor;

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Drives the scan dialog from inside its own message loop, as a user would:
// Scan, then, once the scan has found its stations, OK.
struct ScanUser {
  static inline bool started = false;
  static inline bool confirmed = false;
  static inline std::u16string found;
  static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
    HWND scan = FindWindowW(kScanWindowClass, nullptr);
    if (scan == nullptr || !IsWindowVisible(scan) || confirmed) return;
    HWND start = GetDlgItem(scan, IDC_SCAN_START);
    if (!started) {
      if (!IsWindowEnabled(start)) return;
      started = true;
      PostMessageW(scan, WM_COMMAND, MAKEWPARAM(IDC_SCAN_START, BN_CLICKED), (LPARAM)start);
      return;
    }
    // Idle again with the start button back: the scan has ended.
    if (!IsWindowVisible(start) || !IsWindowEnabled(GetDlgItem(scan, IDOK))) return;
    WCHAR text[64] = {};
    GetDlgItemTextW(scan, IDC_SCAN_FOUND, text, 64);
    found = text;
    confirmed = true;
    PostMessageW(scan, WM_COMMAND, IDOK, 0);
  }
};

class PlayerRun : public testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override {
    LiveEnvironment::PlaySampleBroadcast();
    // A user who has never run the player: no settings, channels or lists.
    std::filesystem::remove(std::string(std::getenv("XDG_CONFIG_HOME")) + "/pelko/user.reg");
    std::filesystem::remove_all(std::string(std::getenv("XDG_DOCUMENTS_DIR")) + "/Pelko");
    PelkoSetMessageBoxPolicy(nullptr);
  }
  void TearDown() override {
    PelkoSetClockSpeed(1.0);
    Stop();
  }
  void Stop() {
    if (!m_running) return;
    app_test::CloseMainWindow(theApp);
    m_running = false;
  }
  static std::string Home() { return std::getenv("HOME"); }

  CMenuWnd* Start() {
    CMenuWnd* window = app_test::StartMainWindow(theApp);
    if (window == nullptr) return nullptr;
    m_running = true;
    app_test::KeepPlaylistInHome(window);
    app_test::TakeKeyboard(window->m_hWnd);
    return window;
  }
  void Keep(HWND window, const std::string& name) { app_test::KeepWindowPicture(window, name); }
  bool m_running = false;
};

TEST_F(PlayerRun, FromTheFirstStartToARestart) {
  // The first start asks for a scan; Yes opens the scan dialog, which scans the air.
  ScanUser::started = ScanUser::confirmed = false;
  const UINT_PTR scanUser = SetTimer(nullptr, 0, 100, &ScanUser::Step);
  PelkoSetClockSpeed(10.0);
  CMenuWnd* window = Start();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  ASSERT_TRUE(PumpUntil([] { return ScanUser::confirmed; }, 120000)) << "the scan ran and was confirmed";
  KillTimer(nullptr, scanUser);
  PelkoSetClockSpeed(1.0);
  PumpFor(200);
  ASSERT_FALSE(PelkoMessageBoxHistory().empty());
  EXPECT_EQ(PelkoMessageBoxHistory().front().text, kScanQuestionText);
  EXPECT_EQ(PelkoMessageBoxHistory().front().answer, IDYES);
  EXPECT_EQ(PelkoUtf16ToUtf8(ScanUser::found), "スキャンされたチャンネル : 3");
  EXPECT_EQ(GetChannelCount(), 3);
  EXPECT_EQ(window->m_nRegion, -1);
  const int index = app_test::StationIndex(kStationKHz);
  ASSERT_GE(index, 0);

  // The station's key: its picture in the window and its name in the title.
  DrawnFrames frames;
  Press('1' + index, {VK_LCONTROL});
  ASSERT_NE(window->Player(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return frames.Count() >= 30; })) << "two seconds of pictures";
  WCHAR title[128] = {};
  GetWindowTextW(hwnd, title, 128);
  CString station;
  {
    int khz = 0, rate = 0;
    CString broadcaster;
    GetChannelInfo(index, &khz, &broadcaster, &station, &rate);
  }
  EXPECT_EQ(std::u16string(title), std::u16string(station) + u" - Pelko");
  Keep(hwnd, "e2e_live.png");
  // The picture area is not the idle background's flat colour: it moves.
  const CRect video = window->VideoRect();
  DWORD first = 0, other = 0;
  int differing = 0;
  PelkoFramebufferPixel(hwnd, video.left + 10, video.top + 10, &first);
  for (int x = video.left; x < video.right; x += 7) {
    PelkoFramebufferPixel(hwnd, x, video.CenterPoint().y, &other);
    differing += other != first;
  }
  EXPECT_GT(differing, 10) << "a picture, not a flat area";

  // Ctrl+R, ten seconds of the virtual clock, Ctrl+E: a recording ffprobe reads.
  std::filesystem::create_directories(Home() + "/captures");
  window->m_strCaptureFolder = (PelkoFromNativePath(Home()) + u"\\captures").c_str();
  Press('R', {VK_LCONTROL});
  ASSERT_TRUE(window->m_bRecordRequested) << "recording";
  const std::string recording = PelkoToNativePath(window->m_strRecordingPath);
  PelkoSetClockSpeed(2.0);
  PumpFor(5000);
  PelkoSetClockSpeed(1.0);
  Press('E', {VK_LCONTROL});
  EXPECT_FALSE(window->m_bRecordRequested);
  const std::string file = ReadFile(recording);
  ASSERT_GT(file.size(), 400u + 1000 * kPacket) << recording;
  EXPECT_EQ((file.size() - 400) % kPacket, 0u);
  const std::string probe = RunCommand("ffprobe -v error -skip_initial_bytes 400 -f mpegts -show_entries "
                                       "stream=codec_name -show_entries format=duration -of default=nw=1 " +
                                       recording);
  EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_name=aac"), std::string::npos) << probe;
  const size_t at = probe.find("duration=");
  ASSERT_NE(at, std::string::npos) << probe;
  EXPECT_GT(std::atof(probe.c_str() + at + 9), 8.0) << probe;

  // Ctrl+S: a snapshot in the station's folder.
  Press('S', {VK_LCONTROL});
  const std::string captures = Home() + "/captures";
  auto snapshots = [&] {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(captures, error))
      if (entry.path().extension() == ".bmp" && entry.file_size() >= 320u * 180 * 3) return true;
    return false;
  };
  EXPECT_TRUE(PumpUntil(snapshots, 10000)) << "a snapshot under " << captures;

  // F4 closes the channel; the volume is set as the user left it; Alt+X quits.
  Press(VK_F4);
  EXPECT_TRUE(PumpUntil([&] { return window->Player() == nullptr; }, 10000));
  window->m_nVolume = 17;
  Press('X', {VK_LMENU});
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 10000));
  Stop();

  // A second start asks nothing and has the channels, the last channel and the volume back.
  PelkoClearMessageBoxHistory();
  window = Start();
  ASSERT_NE(window, nullptr);
  PumpFor(500);
  EXPECT_TRUE(PelkoMessageBoxHistory().empty());
  EXPECT_EQ(GetChannelCount(), 3);
  EXPECT_EQ(window->m_nLastChannel, index);
  EXPECT_EQ(window->m_nVolume, 17);
  Keep(window->m_hWnd, "e2e_restart.png");
}

}  // namespace
