// The player end to end, as a user meets it: a first start without settings
// asks for a channel scan, Yes runs it in the scan dialog; Ctrl+1 shows the
// station's picture; Ctrl+R, ten seconds and Ctrl+E leave a recording ffprobe
// reads; time-shift holds the picture and Space goes on from it; Ctrl+S a
// snapshot; F4 closes the channel and Ctrl+O plays the recording to its end;
// Alt+X closes the player; a second start comes back with the channels, the
// last channel, the volume, the play list and the window's place, and records
// the reservation the record manager left in its list.
// Keys pass the program's own pump: injected on the headless display, typed
// by xdotool on the SDL display (the "_screen" build), where every step's
// screen is also held against the window's framebuffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ChannelLookup.h"
#include "MainWindowCommands.h"
#include "QuarnApp.h"
#include "base/unicode.h"
#include "commdlg/open_file_name.h"
#include "device/tuner_control.h"
#include "dialogs_scan_ids.h"
#include "display/framebuffer.h"
#include "engine_test_support.h"
#include "first_start_support.h"
#include "kernel/clock.h"
#include "paths/pathmap.h"
#include "user/input_injection.h"
#include "user/messagebox.h"
#ifdef E2E_ON_SCREEN
#include "screen_capture.h"
#include "sdl_test_support.h"
#endif

namespace {

constexpr int kPatienceMs = 30000;
constexpr int kPacket = 188;
constexpr int kHeaderBytes = 400;
constexpr int kPicturesPerSecond = 15;

CQuarnApp theApp;

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = kPatienceMs) {
  return app_test::PumpUntil(condition, timeoutMs);
}
using app_test::PumpFor;

// Virtual time passes faster for a while, as the run waits on it.
struct FastClock {
  explicit FastClock(double speed) { PelkoSetClockSpeed(speed); }
  ~FastClock() { PelkoSetClockSpeed(1.0); }
};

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

std::string Home() { return std::getenv("HOME"); }

// A local time some seconds from now on the layer's clock.
SYSTEMTIME LocalTimeIn(int seconds) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FILETIME at{};
  SystemTimeToFileTime(&now, &at);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = at.dwLowDateTime;
  ticks.HighPart = at.dwHighDateTime;
  ticks.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000ULL;
  at.dwLowDateTime = ticks.LowPart;
  at.dwHighDateTime = ticks.HighPart;
  SYSTEMTIME later{};
  FileTimeToSystemTime(&at, &later);
  return later;
}

std::u16string TimeText(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return PelkoUtf8ToUtf16(text);
}

struct Reservation {
  std::u16string station;
  int channel;
  SYSTEMTIME start, end;
};

// The reservation list as the record manager leaves it for the player:
// UTF-16LE with its mark, LF line ends, entries numbered from 0.
void WriteReservationList(const std::string& path, const std::vector<Reservation>& entries) {
  std::u16string text = u"Version=1.1\nEntries=" + PelkoUtf8ToUtf16(std::to_string(entries.size())) + u"\n";
  for (size_t k = 0; k < entries.size(); ++k) {
    const std::u16string n = PelkoUtf8ToUtf16(std::to_string(k));
    text += u"SName" + n + u"=" + entries[k].station + u"\n";
    text += u"CH" + n + u"=" + PelkoUtf8ToUtf16(std::to_string(entries[k].channel)) + u"\n";
    text += u"Start" + n + u"=" + TimeText(entries[k].start) + u"\n";
    text += u"End" + n + u"=" + TimeText(entries[k].end) + u"\n";
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write("\xFF\xFE", 2);
  for (char16_t c : text) out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8));
}

// Where a drawn picture stands in the sample broadcast's loop of pictures.
class PictureClock {
 public:
  explicit PictureClock(const std::vector<size_t>& sequence) : m_count(static_cast<int>(sequence.size())) {
    for (int i = 0; i < m_count; ++i) m_index.emplace(sequence[i], i);
  }
  // The picture's number in the loop, -1 for a picture the broadcast does not have.
  int IndexOf(size_t hash) const {
    const auto found = m_index.find(hash);
    return found == m_index.end() ? -1 : found->second;
  }
  // Pictures from a forward to b, over the loop's end.
  int Ahead(int a, int b) const { return m_count == 0 ? 0 : ((b - a) % m_count + m_count) % m_count; }

 private:
  int m_count;
  std::unordered_map<size_t, int> m_index;
};

#ifdef E2E_ON_SCREEN
constexpr int kScreenWidth = 800, kScreenHeight = 600;  // the size sdl_test_support starts Xvfb with

// The X window showing that window: a visible one with its title and its place.
std::string XWindowOf(HWND window) {
  WCHAR title[128] = {};
  GetWindowTextW(window, title, 128);
  RECT at{};
  GetWindowRect(window, &at);
  const ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name",
                                    "^" + PelkoUtf16ToUtf8(title) + "$", "getwindowgeometry", "%@"});
  // "Window <id>\n  Position: x,y (screen: 0)\n  Geometry: wxh\n" for each.
  std::string id;
  for (size_t pos = 0; (pos = found.out.find("Window ", pos)) != std::string::npos;) {
    const std::string candidate = found.out.substr(pos + 7, found.out.find('\n', pos) - pos - 7);
    int x = -1, y = -1, w = -1, h = -1;
    const size_t position = found.out.find("Position:", pos), geometry = found.out.find("Geometry:", pos);
    if (position == std::string::npos || geometry == std::string::npos) break;
    std::sscanf(found.out.c_str() + position, "Position: %d,%d", &x, &y);
    std::sscanf(found.out.c_str() + geometry, "Geometry: %dx%d", &w, &h);
    if (id.empty() || (x == at.left && y == at.top && w == at.right - at.left && h == at.bottom - at.top)) id = candidate;
    pos = geometry;
  }
  return id;
}

// The window gets the keyboard, as a click on it would give it.
void FocusOnScreen(HWND window) {
  if (GetFocus() == window || IsChild(window, GetFocus())) return;
  const std::string id = XWindowOf(window);
  if (id.empty()) return;
  RunTool({"xdotool", "windowfocus", "--sync", id});
  ::PumpUntil([&] { return GetFocus() == window || IsChild(window, GetFocus()); }, 3000);
}
#endif

// Drives the scan dialog from inside its own message loop, as a user would:
// Scan, then, once the scan has found its stations, OK.
struct ScanUser {
  static inline bool started = false;
  static inline bool confirmed = false;
  static inline std::u16string found;
  static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
#ifdef E2E_ON_SCREEN
    // The question is a real box on the screen: Return chooses its default, Yes.
    HWND active = GetActiveWindow();
    if (PelkoMessageBoxHistory().empty() && active != nullptr && active != theApp.GetMainWndHandle() &&
        FindWindowW(kScanWindowClass, nullptr) == nullptr) {
      FocusOnScreen(active);
      RunTool({"xdotool", "key", "Return"});
      return;
    }
#endif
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

// The user's hands and eyes: keys injected on the headless display or typed
// by xdotool into the SDL window; each step's window picture kept, and on the
// screen the X screen held against the window's framebuffer.
class User {
 public:
  bool OnScreen() const {
#ifdef E2E_ON_SCREEN
    return true;
#else
    return false;
#endif
  }
  void Press(HWND window, UINT key, const std::vector<UINT>& held = {}) {
#ifdef E2E_ON_SCREEN
    FocusOnScreen(window);
    std::string combo;
    for (UINT h : held) combo += h == VK_LCONTROL ? "ctrl+" : h == VK_LMENU ? "alt+" : "shift+";
    combo += key == VK_SPACE ? "space" : key == VK_F4 ? "F4" : std::string(1, static_cast<char>(std::tolower(key)));
    RunTool({"xdotool", "key", combo});
    PumpFor(100);
#else
    (void)window;
    app_test::Press(key, held);
#endif
  }
  // The window as the user sees it at this step: its picture is kept as
  // e2e_<step>.png; on the screen the frame (the window's shape less the
  // moving picture) must show what the framebuffer holds, within 1 % of its
  // pixels (a clock digit or a blinking sign that changed between the two
  // reads), and the screen is kept as e2e_<step>_screen.png.
  void Step(CMenuWnd* window, const std::string& step) {
    app_test::KeepWindowPicture(window->m_hWnd, "e2e_" + step + ".png");
#ifdef E2E_ON_SCREEN
    const HWND hwnd = window->m_hWnd;
    RECT at{};
    GetWindowRect(hwnd, &at);
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    const bool shaped = GetWindowRgn(hwnd, shape) != ERROR;
    const RECT picture = window->Player() != nullptr ? RECT(window->VideoRect()) : RECT{};
    ScreenPicture screen;
    int wrong = 0, compared = 0;
    auto matches = [&] {
      ScreenPicture now = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
      if (now.width != kScreenWidth) return false;
      screen = std::move(now);
      wrong = compared = 0;
      for (int y = 0; y < at.bottom - at.top; ++y)
        for (int x = 0; x < at.right - at.left; ++x) {
          const POINT p{x, y};
          if ((shaped && !PtInRegion(shape, x, y)) || PtInRect(&picture, p)) continue;
          if (at.left + x < 0 || at.top + y < 0 || at.left + x >= kScreenWidth || at.top + y >= kScreenHeight) continue;
          DWORD argb = 0;
          PelkoFramebufferPixel(hwnd, x, y, &argb);
          ++compared;
          wrong += screen.At(at.left + x, at.top + y) != (argb & 0xFFFFFF);
        }
      return compared > 0 && wrong * 100 <= compared;
    };
    const bool matched = ::PumpUntil(matches, 8000);
    const std::string name = "e2e_" + step + "_screen.png";
    SavePng(screen, Home() + "/" + name);
    if (const char* keep = std::getenv("PELKO_KEEP_SHOTS")) SavePng(screen, std::string(keep) + "/" + name);
    EXPECT_TRUE(matched) << step << ": " << wrong << " of " << compared << " frame pixels differ on the screen ("
                         << Home() << "/" << name << ")";
    DeleteObject(shape);
#else
    (void)window;
    (void)step;
#endif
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
    std::filesystem::remove_all(DataFolder());
    std::filesystem::remove(Home() + "/Pelko.ksp");
    PelkoSetMessageBoxPolicy(nullptr);
  }
  void TearDown() override {
    PelkoSetOpenFilePolicy(nullptr);
    PelkoSetClockSpeed(1.0);
    Stop();
  }
  void Stop() {
    if (!m_running) return;
    app_test::CloseMainWindow(theApp);
    m_running = false;
  }
  static std::string DataFolder() { return std::string(std::getenv("XDG_DOCUMENTS_DIR")) + "/Pelko"; }

  CMenuWnd* Start() {
    CMenuWnd* window = app_test::StartMainWindow(theApp);
    if (window == nullptr) return nullptr;
    m_running = true;
    app_test::TakeKeyboard(window->m_hWnd);
    // The play list is kept in the test's home: the program folder is the
    // test programs' shared one. It is read again from there, as the start
    // read it from the program folder.
    app_test::KeepPlaylistInHome(window);
    window->LoadPlaylist();
    return window;
  }
  bool m_running = false;
  User m_user;
};

TEST_F(PlayerRun, FromTheFirstStartToARestart) {
#ifdef E2E_ON_SCREEN
  NEED_XVFB();
#endif
  const PictureClock pictures(ConverterPictureSequence(std::string(SAMPLE_BROADCAST) + "/uhf27.ts"));

  // The first start asks for a scan; Yes opens the scan dialog, which scans the air.
  ScanUser::started = ScanUser::confirmed = false;
  const UINT_PTR scanUser = SetTimer(nullptr, 0, 100, &ScanUser::Step);
  CMenuWnd* window = nullptr;
  {
    FastClock fast(10.0);
    window = Start();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([] { return ScanUser::confirmed; }, 120000)) << "the scan ran and was confirmed";
  }
  KillTimer(nullptr, scanUser);
  const HWND hwnd = window->m_hWnd;
  PumpFor(200);
  ASSERT_FALSE(PelkoMessageBoxHistory().empty());
  EXPECT_EQ(PelkoMessageBoxHistory().front().text, kScanQuestionText);
  EXPECT_EQ(PelkoMessageBoxHistory().front().answer, IDYES);
  EXPECT_EQ(PelkoUtf16ToUtf8(ScanUser::found), "スキャンされたチャンネル : 3");
  EXPECT_EQ(GetChannelCount(), 3);
  EXPECT_EQ(window->m_nRegion, -1);
  const int index = app_test::StationIndex(kStationKHz);
  ASSERT_GE(index, 0);
  CString station;
  {
    int khz = 0, rate = 0;
    CString broadcaster;
    GetChannelInfo(index, &khz, &broadcaster, &station, &rate);
  }
  RECT firstFrame{};
  GetWindowRect(hwnd, &firstFrame);
  m_user.Step(window, "scanned");

  // The station's key: its picture in the window and its name in the title.
  DrawnFrames frames;
  m_user.Press(hwnd, '1' + index, {VK_LCONTROL});
  ASSERT_TRUE(PumpUntil([&] { return window->Player() != nullptr && frames.Count() >= 30; })) << "two seconds of pictures";
  WCHAR title[128] = {};
  GetWindowTextW(hwnd, title, 128);
  EXPECT_EQ(std::u16string(title), std::u16string(station) + u" - Pelko");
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
  ASSERT_FALSE(frames.Hashes().empty());
  EXPECT_GE(pictures.IndexOf(frames.Hashes().back()), 0) << "a picture of the broadcast";
  m_user.Step(window, "live");

  // Ctrl+R, ten seconds of the virtual clock, Ctrl+E: a recording ffprobe reads.
  std::filesystem::create_directories(Home() + "/captures");
  window->m_strCaptureFolder = (PelkoFromNativePath(Home()) + u"\\captures").c_str();
  m_user.Press(hwnd, 'R', {VK_LCONTROL});
  ASSERT_TRUE(window->m_bRecordRequested) << "recording";
  const CString recordingPath = window->m_strRecordingPath;
  const std::string recording = PelkoToNativePath(recordingPath);
  {
    FastClock fast(2.0);
    PumpFor(2500);
    m_user.Step(window, "recording");
    PumpFor(2500);
  }
  const int recordedUpTo = pictures.IndexOf(frames.Hashes().back());
  m_user.Press(hwnd, 'E', {VK_LCONTROL});
  EXPECT_FALSE(window->m_bRecordRequested);
  const std::string file = ReadFile(recording);
  ASSERT_GT(file.size(), kHeaderBytes + 1000u * kPacket) << recording;
  EXPECT_EQ((file.size() - kHeaderBytes) % kPacket, 0u);
  const std::string probe = RunCommand("ffprobe -v error -skip_initial_bytes 400 -f mpegts -show_entries "
                                       "stream=codec_name -show_entries format=duration -of default=nw=1 " +
                                       recording);
  EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_name=aac"), std::string::npos) << probe;
  const size_t at = probe.find("duration=");
  ASSERT_NE(at, std::string::npos) << probe;
  EXPECT_GT(std::atof(probe.c_str() + at + 9), 8.0) << probe;

  // Time-shift holds the picture; five seconds later Space goes on from the
  // held picture, not from the air; time-shift off is the air again.
  SendMessageW(hwnd, WM_COMMAND, ID_TIMESHIFT, 0);
  ASSERT_TRUE(PumpUntil([&] { return window->Player()->IsTimeShifting() == 1; }, 10000)) << "time-shift";
  EXPECT_EQ(window->Player()->State(), kPlayerPaused);
  PumpFor(300);
  const size_t heldCount = frames.Hashes().size();
  const int held = pictures.IndexOf(frames.Hashes().back());
  ASSERT_GE(held, 0);
  {
    FastClock fast(2.0);
    PumpFor(2500);
  }
  m_user.Step(window, "timeshift_paused");
  for (size_t i = heldCount; i < frames.Hashes().size(); ++i)
    EXPECT_LE(pictures.Ahead(held, pictures.IndexOf(frames.Hashes()[i])), 1) << "the picture held while paused";
  const size_t beforeResume = frames.Hashes().size();
  m_user.Press(hwnd, VK_SPACE);
  ASSERT_TRUE(PumpUntil([&] { return frames.Hashes().size() >= beforeResume + 10; })) << "pictures after Space";
  const int resumed = pictures.IndexOf(frames.Hashes()[beforeResume]);
  EXPECT_LE(pictures.Ahead(held, resumed), kPicturesPerSecond) << "held at " << held << ", resumed at " << resumed;
  EXPECT_EQ(window->Player()->State(), kPlayerRunning);
  m_user.Step(window, "timeshift_resumed");
  // Off: the pictures jump ahead by the five seconds held, to the air.
  const size_t beforeLive = frames.Hashes().size();
  SendMessageW(hwnd, WM_COMMAND, ID_TIMESHIFT, 0);
  EXPECT_EQ(window->Player()->IsTimeShifting(), 0);
  auto jumpedToTheAir = [&] {
    const std::vector<size_t> all = frames.Hashes();
    for (size_t i = beforeLive; i < all.size(); ++i) {
      const int ahead = pictures.Ahead(pictures.IndexOf(all[i - 1]), pictures.IndexOf(all[i]));
      if (ahead >= 3 * kPicturesPerSecond && ahead <= 8 * kPicturesPerSecond) return true;
    }
    return false;
  };
  EXPECT_TRUE(PumpUntil(jumpedToTheAir, 10000)) << "live pictures again, held at " << held;

  // Ctrl+S: a snapshot in the station's folder.
  m_user.Press(hwnd, 'S', {VK_LCONTROL});
  const std::string captures = Home() + "/captures";
  auto snapshots = [&] {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(captures, error))
      if (entry.path().extension() == ".bmp" && entry.file_size() >= 320u * 180 * 3) return true;
    return false;
  };
  EXPECT_TRUE(PumpUntil(snapshots, 10000)) << "a snapshot under " << captures;

  // F4 closes the channel; Ctrl+O opens the recording in the file dialog and
  // it plays to its end, where the view stops.
  m_user.Press(hwnd, VK_F4);
  EXPECT_TRUE(PumpUntil([&] { return window->Player() == nullptr; }, 10000));
  m_user.Step(window, "closed");
  std::vector<PelkoOpenFileRecord> asked;
  PelkoSetOpenFilePolicy([&](const PelkoOpenFileRecord& dialog) {
    asked.push_back(dialog);
    return PelkoOpenFileAnswer{true, {recordingPath.GetString()}, 0};
  });
  const size_t beforeFile = frames.Hashes().size();
  m_user.Press(hwnd, 'O', {VK_LCONTROL});
  EXPECT_EQ(asked.size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return window->Player() != nullptr && window->Player()->IsFile(); }, 10000));
  EXPECT_EQ(std::u16string(window->Player()->SourceName()), std::u16string(recordingPath));
  ASSERT_TRUE(PumpUntil([&] { return frames.Hashes().size() >= beforeFile + 15; })) << "the recording's pictures";
  m_user.Step(window, "file");
  {
    FastClock fast(2.0);
    EXPECT_TRUE(PumpUntil([&] { return window->Player() == nullptr; }, 60000)) << "played to its end";
  }
  // Its last pictures are those shown when Ctrl+E was pressed (late ones
  // dropped on a loaded machine, pictures buffered at the stop written).
  // (The very last may be cut short in the file and decoded as no broadcast picture.)
  int lastPlayed = -1;
  const std::vector<size_t> filePictures = frames.Hashes();
  for (size_t i = filePictures.size(); i > beforeFile && lastPlayed < 0; --i) lastPlayed = pictures.IndexOf(filePictures[i - 1]);
  EXPECT_LE(std::min(pictures.Ahead(lastPlayed, recordedUpTo), pictures.Ahead(recordedUpTo, lastPlayed)),
            3 * kPicturesPerSecond)
      << "the recording ends at " << recordedUpTo << ", its playing at " << lastPlayed;
  ASSERT_EQ(window->m_playlist.GetCount(), 1);
  EXPECT_EQ(std::u16string(window->m_playlist.GetHead().text), std::u16string(recordingPath));

  // The volume as the user left it, the window moved; Alt+X quits.
  window->m_nVolume = 17;
  SetWindowPos(hwnd, nullptr, 140, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpFor(100);
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  m_user.Press(hwnd, 'X', {VK_LMENU});
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 10000));
  Stop();

  // The record manager leaves a reservation due in a few seconds on the
  // station, and one for tomorrow.
  const SYSTEMTIME due = LocalTimeIn(6), dueEnd = LocalTimeIn(14);
  const SYSTEMTIME tomorrow = LocalTimeIn(24 * 3600), tomorrowEnd = LocalTimeIn(24 * 3600 + 1800);
  WriteReservationList(DataFolder() + "/Pelko.ksr", {{std::u16string(station), index, due, dueEnd},
                                                     {std::u16string(station), index, tomorrow, tomorrowEnd}});

  // A second start asks nothing and has the channels, the last channel, the
  // volume, the play list, the window's place and the reservations back.
  PelkoClearMessageBoxHistory();
  window = Start();
  ASSERT_NE(window, nullptr);
  PumpFor(300);
  EXPECT_TRUE(PelkoMessageBoxHistory().empty());
  EXPECT_EQ(GetChannelCount(), 3);
  EXPECT_EQ(window->m_nLastChannel, index);
  EXPECT_EQ(window->m_nVolume, 17);
  ASSERT_EQ(window->m_playlist.GetCount(), 1);
  EXPECT_EQ(std::u16string(window->m_playlist.GetHead().text), std::u16string(recordingPath));
  EXPECT_EQ(window->m_nPlaylistIndex, 0);
  RECT restored{};
  GetWindowRect(window->m_hWnd, &restored);
  EXPECT_EQ(restored.left, frame.left);
  EXPECT_EQ(restored.top, frame.top);
  // The size is the idle layout's, as at the first start (the window had
  // the file layout's when it closed).
  EXPECT_EQ(restored.right - restored.left, firstFrame.right - firstFrame.left);
  EXPECT_EQ(restored.bottom - restored.top, firstFrame.bottom - firstFrame.top);
  EXPECT_EQ(window->m_reservations.GetCount(), 2);
  m_user.Step(window, "restarted");

  // The due reservation tunes the station and records until its end; tomorrow's stays.
  {
    FastClock fast(2.0);
    ASSERT_TRUE(PumpUntil([&] { return window->m_bReservedRecording != FALSE; })) << "the reservation fired";
    EXPECT_NE(window->Player(), nullptr);
    EXPECT_EQ(window->m_nLastChannel, index);
    const int drawn = frames.Count();
    EXPECT_TRUE(PumpUntil([&] { return frames.Count() >= drawn + 15; })) << "the station's pictures while recording";
    m_user.Step(window, "reservation");
    EXPECT_TRUE(PumpUntil([&] { return window->m_bReservedRecording == FALSE; })) << "the reservation ended";
  }
  // Named after the programme's title once it was known.
  const CString reserved = window->m_strRecordingPath;
  EXPECT_NE(reserved, recordingPath);
  const std::string reservedFile = ReadFile(PelkoToNativePath(reserved));
  EXPECT_GT(reservedFile.size(), kHeaderBytes + 500u * kPacket) << PelkoToNativePath(reserved);
  EXPECT_EQ(window->m_reservations.GetCount(), 1);
}

}  // namespace
