// The record manager's tray menu on a real X display: another process asks
// for it, a picture of the screen shows it, and xdotool chooses "終了".
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "crt/time64.h"
#include "device/tuner_control.h"
#include "kernel/clock.h"
#include "paths/pathmap.h"
#include "screen_capture.h"
#include "xvfb_session.h"

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 720;

bool WaitFor(const std::function<bool()>& ready, int realMs) {
  for (int waited = 0; waited < realMs; waited += 50) {
    if (ready()) return true;
    Sleep(50);
  }
  return ready();
}

// The same on the wall clock, which a faster layer clock does not shorten.
bool WaitForReal(const std::function<bool()>& ready, int realMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The layer clock's local time `seconds` from now, as the reservation list writes it.
std::string LocalFileTime(int seconds) {
  const __time64_t moment = _time64(nullptr) + seconds;
  struct tm parts {};
  _localtime64_s(&parts, &moment);
  return std::to_string(parts.tm_year + 1900) + "/" + std::to_string(parts.tm_mon + 1) + "/" +
         std::to_string(parts.tm_mday) + " " + std::to_string(parts.tm_hour) + ":" + std::to_string(parts.tm_min) +
         ":" + std::to_string(parts.tm_sec);
}

// The manager started as a process of its own that alone gets the X display;
// this process stays headless. Null when it does not start.
HANDLE StartManagerOnDisplay() {
  setenv("PELKO_DISPLAY", "sdl", 1);
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  const std::u16string program = PelkoFromNativePath(RECORD_MANAGER);
  const BOOL started =
      CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
  setenv("PELKO_DISPLAY", "headless", 1);
  if (!started) return nullptr;
  CloseHandle(info.hThread);
  return info.hProcess;
}

int Geometry(const std::string& shell, const std::string& key) {
  std::istringstream lines(shell);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key + "=", 0) == 0) return std::atoi(line.c_str() + key.size() + 1);
  return -1;
}

}  // namespace

TEST(ManagerMenuOnXDisplay, OpensForAnotherProcessAndItsExitEndsTheManager) {
  XvfbSession x;
  if (!x.Start(kScreenWidth, kScreenHeight)) GTEST_SKIP() << x.Failure();
  setenv("DISPLAY", x.Display().c_str(), 1);
  RunTool({"xdotool", "mousemove", "300", "300"});
  const HANDLE manager = StartManagerOnDisplay();
  ASSERT_NE(manager, nullptr);
  auto ended = [&] { return WaitForSingleObject(manager, 0) == WAIT_OBJECT_0; };

  HWND window = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(u"Pelko-manager", nullptr)) != nullptr; }, 20000));
  PostMessageW(window, WM_USER + 100, 0, WM_RBUTTONUP);
  std::string menu;
  ASSERT_TRUE(WaitFor(
      [&] {
        const ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "Pelko-menu"});
        menu = found.out.substr(0, found.out.find('\n'));
        return found.exitCode == 0 && !menu.empty();
      },
      20000));
  Sleep(500);  // painted
  const std::string shell = RunTool({"xdotool", "getwindowgeometry", "--shell", menu}).out;
  const int left = Geometry(shell, "X"), top = Geometry(shell, "Y");
  const int width = Geometry(shell, "WIDTH"), height = Geometry(shell, "HEIGHT");
  ASSERT_GT(width, 24);
  ASSERT_GT(height, 40);
  ASSERT_GE(left, 0);
  ASSERT_GE(top, 0);
  ASSERT_LE(left + width, kScreenWidth);
  ASSERT_LE(top + height, kScreenHeight);

  const ScreenPicture screen = CaptureScreen(x.Display(), kScreenWidth, kScreenHeight);
  ASSERT_EQ(screen.width, kScreenWidth);
  WritePng(std::string(std::getenv("HOME")) + "/manager-menu-on-x.png", screen);
  // The side bar's gradient ends in red near the bottom, and starts black at the top.
  const uint32_t bottom = screen.At(left + 10, top + height - 8);
  EXPECT_GT((bottom >> 16) & 0xFF, 200u) << std::hex << bottom;
  EXPECT_LT((bottom >> 8) & 0xFF, 130u) << std::hex << bottom;
  const uint32_t topColour = screen.At(left + 10, top + 4);
  EXPECT_LT((topColour >> 16) & 0xFF, 60u) << std::hex << topColour;

  // "終了" is the last item.
  RunTool({"xdotool", "mousemove", std::to_string(left + width / 2), std::to_string(top + height - 12)});
  RunTool({"xdotool", "click", "1"});
  EXPECT_TRUE(WaitFor(ended, 20000));
  if (!ended()) TerminateProcess(manager, 9);
  WaitForSingleObject(manager, INFINITE);
  CloseHandle(manager);
}

// A close from outside (WM_CLOSE, as another program or a logout sends it)
// ends the manager while its tray menu, or its box about a tuner that does
// not open, is up: the menu closes without a choice and the box as No, so
// the due reservation stays.
TEST(ManagerMenuOnXDisplay, ACloseEndsTheManagerWhileItsMenuOrBoxIsUp) {
  XvfbSession x;
  if (!x.Start(kScreenWidth, kScreenHeight)) GTEST_SKIP() << x.Failure();
  setenv("DISPLAY", x.Display().c_str(), 1);
  // The box comes at the first poll, ten seconds in: on a clock ten times as fast.
  PelkoSetClockSpeed(10);
  const std::string list = std::string(std::getenv("XDG_DOCUMENTS_DIR")) + "/Pelko/Pelko.ksr";
  std::filesystem::create_directories(std::filesystem::path(list).parent_path());
  struct Case {
    const char* hold;
    bool tunerThere;
    int line;
  } cases[] = {{"tray menu", true, __LINE__}, {"tuner box", false, __LINE__}};
  std::ostringstream times;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.hold);
    PelkoTunerSetPresence(c.tunerThere, false);
    const std::string due = "Version=1.1\nEntries=1\nSName0=NHK\nCH0=0\nStart0=" + LocalFileTime(-60) +
                            "\nEnd0=" + LocalFileTime(600) + "\n";
    if (c.tunerThere)
      std::filesystem::remove(list);
    else
      std::ofstream(list, std::ios::binary | std::ios::trunc) << due;
    const HANDLE process = StartManagerOnDisplay();
    ASSERT_NE(process, nullptr);
    auto ended = [&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; };
    HWND manager = nullptr;
    EXPECT_TRUE(WaitForReal([&] { return (manager = FindWindowW(u"Pelko-manager", nullptr)) != nullptr; }, 20000));
    if (c.tunerThere) {
      PostMessageW(manager, WM_USER + 100, 0, WM_RBUTTONUP);
      EXPECT_TRUE(WaitForReal(
          [&] { return RunTool({"xdotool", "search", "--onlyvisible", "--name", "Pelko-menu"}).exitCode == 0; },
          20000));
    } else {
      EXPECT_TRUE(WaitForReal([&] { return FindWindowW(u"#32770", u"Pelko - 予約録画") != nullptr; }, 20000));
    }
    const auto closed = std::chrono::steady_clock::now();
    PostMessageW(manager, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitForReal(ended, 20000)) << "still running after the close";
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed).count();
    times << "  " << c.hold << ": ended " << ms << " ms after the close\n";
    if (!ended()) TerminateProcess(process, 9);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    if (!c.tunerThere) {
      std::ifstream in(list, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), due) << "the due reservation stays";
    }
  }
  std::cout << times.str();
  std::filesystem::remove(list);
  PelkoTunerSetPresence(true, false);
  PelkoSetClockSpeed(1);
}
