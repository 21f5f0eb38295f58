/*
 * Runs the player program on an X server held by the suite and measures what appears there.
 * SetUpTestSuite makes the server through UseScreenOfSize, SetUp skips a test when the server or
 * the wanted window manager is lacking, and Start launches a player pointed at that display.
 * ShowsMainWindow then joins two views: the windows the process publishes, and the places xdotool
 * reads from the server. The static session and g_screen are shared, so changing the screen
 * affects every later measurement and screenshot.
 */
#include "process_screen_support.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "device/tuner_control.h"
#include "engine_test_support.h"
#include "first_start_support.h"
#include "screen_capture.h"
#include "user/window_directory.h"
#include "x_probe.h"
#include "xvfb_session.h"

namespace {

// A value of xdotool's --shell output (KEY=value lines); -1 without it.
int ShellValue(const std::string& shell, const std::string& key) {
  std::istringstream lines(shell);
  // The "=" is part of the match and must follow the key from the line's first character: with key
  // "WIDTH", the line "WIDTH=640" gives 640.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key + "=", 0) == 0) return std::atoi(line.c_str() + key.size() + 1);
  return -1;
}

// Must follow the real screen: MainWindowOnScreen uses its width to leave out the desktop, and
// Screenshot captures this much.
SIZE g_screen{kScreenWidth, kScreenHeight};

}  // namespace

std::string Text(const XPlace& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" +
         std::to_string(p.height);
}

void Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), args.begin(), args.end());
  RunTool(command);
}

// With --sync xdotool returns only after the pointer has moved, so a click sent next lands at the
// new place.
void PointerTo(POINT at) { Xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)}); }

bool ShowsWindowOfClass(pid_t pid, const char16_t* className) {
  for (const PelkoPublishedWindow& w : PelkoReadOtherProcessesWindows())
    if (w.pid == pid && w.className == className) return true;
  return false;
}

bool ShowsWindowTitled(pid_t pid, const std::u16string& title) {
  for (const PelkoPublishedWindow& w : PelkoReadOtherProcessesWindows())
    if (w.pid == pid && w.title == title) return true;
  return false;
}

std::vector<XPlace> ShownXWindows(XDepth depth) {
  std::vector<std::string> search{"xdotool", "search", "--onlyvisible"};
  if (depth == XDepth::kTopLevel) search.insert(search.end(), {"--maxdepth", "1"});
  search.insert(search.end(), {"--name", ""});
  std::vector<XPlace> shown;
  std::istringstream ids(RunTool(search).out);
  for (std::string id; std::getline(ids, id);) {
    const std::string shell = RunTool({"xdotool", "getwindowgeometry", "--shell", id}).out;
    shown.push_back({std::strtoul(id.c_str(), nullptr, 10), ShellValue(shell, "X"), ShellValue(shell, "Y"),
                     ShellValue(shell, "WIDTH"), ShellValue(shell, "HEIGHT")});
  }
  return shown;
}

XPlace MainWindowOnScreen(XDepth depth) {
  XPlace main;
  // Starting from area 0 with a strict comparison, the first of two equally large windows wins. On
  // a 1024 wide screen a 1024x768 window is passed over, and 600x400 (240000) beats 200x100
  // (20000).
  for (const XPlace& r : ShownXWindows(depth))
    if (r.width < g_screen.cx && r.width * r.height > main.width * main.height) main = r;
  return main;
}

XPlace ShownXWindow(unsigned long id) {
  for (const XPlace& r : ShownXWindows())
    if (r.id == id) return r;
  return XPlace{};
}

void WriteStationStartSettings(bool tray) {
  // Clears values left by an earlier test, so the player finds just the three written below.
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings");
  HKEY general = nullptr;
  // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for the
  // failure itself.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &general, nullptr),
            ERROR_SUCCESS);
  const DWORD region = 31, playAtStart = 1, trayOption = tray ? 1 : 0;
  RegSetValueExW(general, u"region", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&region), sizeof region);
  RegSetValueExW(general, u"play_at_start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&playAtStart),
                 sizeof playAtStart);
  RegSetValueExW(general, u"tray", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&trayOption), sizeof trayOption);
  RegCloseKey(general);
}

testing::AssertionResult PlayerOnScreen::ShowsMainWindow(const PlayerProcess& player, XPlace& main, int startMs,
                                                         int settleMs) {
  // Each of the two waits has its own startMs, so a slow start can take twice that, plus settleMs.
  if (!app_test::WaitFor([&] { return ShowsWindowOfClass(player.Pid(), u"Pelko_1Seg"); }, startMs))
    return testing::AssertionFailure() << "the player showed no main window: " << player.Errors();
  if (!app_test::WaitFor([&] { return (main = MainWindowOnScreen()).width > 0; }, startMs))
    return testing::AssertionFailure() << "the main window did not show on the screen";
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  // Measured again because the window may have been moved or resized since it first showed.
  main = MainWindowOnScreen();
  return testing::AssertionSuccess();
}

XvfbSession* PlayerOnScreen::s_x = nullptr;
bool PlayerOnScreen::s_managerReady = false;

void PlayerOnScreen::SetUpTestSuite() {
  // The result can be ignored here: SetUp looks at the session and s_managerReady, and skips with
  // the reason.
  UseScreenOfSize(kScreenWidth, kScreenHeight);
  LiveEnvironment::Register();
  app_test::WriteInstalledDirectXVersion();
}

bool PlayerOnScreen::UseScreenOfSize(int width, int height) {
  delete s_x;
  s_x = new XvfbSession;
  // Cleared before the start, so that a failure cannot leave the previous server's answer behind.
  // s_x stays set even then, because SetUp reads Failure() from it.
  s_managerReady = false;
  g_screen = SIZE{width, height};
  if (!s_x->Start(width, height)) return false;
  // For xdotool; this process stays headless (PELKO_DISPLAY).
  setenv("DISPLAY", s_x->Display().c_str(), 1);
#ifdef TEST_WINDOW_MANAGER
  s_managerReady = StartWindowManager(s_x->Display(), TEST_WINDOW_MANAGER);
  return s_managerReady;
#else
  return true;
#endif
}

SIZE PlayerOnScreen::ScreenSize() { return g_screen; }

void PlayerOnScreen::TearDownTestSuite() {
  delete s_x;
  // The next suite's UseScreenOfSize deletes s_x again, which is harmless only for null.
  s_x = nullptr;
}

void PlayerOnScreen::SetUp() {
  if (s_x->Display().empty()) GTEST_SKIP() << "no X server for the test: " << s_x->Failure();
  if (kManaged && !s_managerReady) GTEST_SKIP() << "the window manager did not start";
  PelkoTunerSetPresence(true, false);
}

std::unique_ptr<PlayerProcess> PlayerOnScreen::Start(const std::vector<std::string>& arguments) {
  return std::make_unique<PlayerProcess>(
      PLAYER_PROGRAM, arguments,
      std::vector<std::string>{"DISPLAY=" + s_x->Display(), "PELKO_DISPLAY=sdl", "PELKO_AUDIO=null",
                               std::string("PELKO_TUNER_DIR=") + SAMPLE_BROADCAST});
}

void PlayerOnScreen::Screenshot(const std::string& name) {
  WritePng(std::string(std::getenv("HOME")) + "/" + name + ".png",
           CaptureScreen(s_x->Display(), g_screen.cx, g_screen.cy));
}
