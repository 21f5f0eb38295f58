// A program's minimise and restore of its window as the desktop carries
// them out. Built twice: without a window manager, where X has nothing to
// minimise a window into and the window stays on the screen and restored, and
// with one (test_display_window_states_managed), which takes it off the
// screen until it is restored.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "screen_capture.h"
#include "sdl_test_support.h"
#include "x_probe.h"

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr char kTitle[] = "states-main";
// How long a window manager that does not answer is given.
constexpr int kDesktopMs = 15000;
// What a person waits before taking an unchanged screen as the answer.
constexpr int kSettleMs = 1000;

std::atomic<int> g_minimizedSizes{0};  // WM_SIZE with SIZE_MINIMIZED

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE && wParam == SIZE_MINIMIZED) ++g_minimizedSizes;
  if (message == WM_PAINT) {
    PaintInOneColour(hwnd, RGB(200, 120, 40));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow() {
  return MakeTestWindow(MainProc, u"PelkoWindowStatesTest", u"states-main", WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX,
                        120, 100, 300, 200);
}

// Whether the window is viewable on the X screen.
bool Viewable() { return RunTool({"xdotool", "search", "--onlyvisible", "--name", kTitle}).exitCode == 0; }

#ifdef TEST_WINDOW_MANAGER
constexpr bool kManaged = true;
#else
constexpr bool kManaged = false;
#endif

}  // namespace

// The layer's minimised state is what the desktop shows: minimised and off
// the screen where a window manager takes the window away, left restored and
// on the screen where nothing could; restored, it is back either way.
TEST(WindowStates, AProgramsMinimiseIsWhatTheDesktopDid) {
  NEED_XVFB();
  if (kManaged) ASSERT_TRUE(TestWindowManagerReady()) << "the window manager does not run (its package?)";
  HWND main = MakeWindow();
  ASSERT_NE(main, nullptr);
  SetForegroundWindow(main);
  ASSERT_TRUE(PumpUntil(Viewable, kDesktopMs)) << "the window never showed";

  ShowWindow(main, SW_MINIMIZE);
  if (kManaged) {
    EXPECT_TRUE(IsIconic(main));
    EXPECT_TRUE(PumpUntil([] { return !Viewable(); }, kDesktopMs)) << "the window manager kept it on the screen";
    EXPECT_EQ(g_minimizedSizes.load(), 1);
  } else {
    PumpUntil([] { return false; }, kSettleMs);
    EXPECT_FALSE(IsIconic(main)) << "marked minimised, yet on the screen";
    EXPECT_TRUE(Viewable());
    EXPECT_EQ(g_minimizedSizes.load(), 0);
  }
  WritePng(std::string(std::getenv("HOME")) + "/states_minimised_screen.png",
           CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));

  ShowWindow(main, SW_RESTORE);
  EXPECT_FALSE(IsIconic(main));
  EXPECT_TRUE(PumpUntil(Viewable, kDesktopMs)) << "the restored window did not come back";
  DestroyWindow(main);
}
