// Monitor rectangles of a window, the monitor globals and the minimized test,
// on a headless screen laid out by PELKO_SCREEN.
#include <gtest/gtest.h>

#include <cstdlib>

#include "WindowMonitors.h"

namespace {

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow(int x, int y) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"FoundationMonitorWindow";
    return RegisterClassExW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExW(0, u"FoundationMonitorWindow", u"", WS_POPUP | WS_VISIBLE, x, y, 400, 300, nullptr, nullptr,
                         nullptr, nullptr);
}

class TwoScreens : public ::testing::Test {
 protected:
  void SetUp() override { setenv("PELKO_SCREEN", "1280x720,1920x1080", 1); }
  void TearDown() override { unsetenv("PELKO_SCREEN"); }
};

TEST_F(TwoScreens, RectsOfTheNearestMonitor) {
  HWND window = MakeWindow(2000, 100);
  RECT work{}, monitor{};
  GetWindowMonitorRects(window, &work, &monitor);
  EXPECT_TRUE(Same(monitor, RECT{1280, 0, 3200, 1080}));
  EXPECT_TRUE(Same(work, monitor));

  MoveWindow(window, -900, 900, 400, 300, FALSE);  // off every screen, nearest to the primary
  RECT onlyWork{1, 1, 1, 1};
  GetWindowMonitorRects(window, &onlyWork, nullptr);
  EXPECT_TRUE(Same(onlyWork, RECT{0, 0, 1280, 720}));
  GetWindowMonitorRects(window, nullptr, nullptr);  // nothing to fill
  DestroyWindow(window);

  // A window that is gone: the system's work area and the whole primary screen.
  work = monitor = RECT{5, 5, 5, 5};
  GetWindowMonitorRects(window, &work, &monitor);
  EXPECT_TRUE(Same(work, RECT{0, 0, 1280, 720}));
  EXPECT_TRUE(Same(monitor, RECT{0, 0, 1280, 720}));
}

TEST_F(TwoScreens, EnumerationFillsTheGlobals) {
  g_isMultiMonitor = -1;
  EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, 0));
  EXPECT_EQ(g_isMultiMonitor, 1);
  EXPECT_EQ(g_primaryScreenWidth, 1280);
  EXPECT_EQ(g_primaryScreenHeight, 720);
  EXPECT_EQ(g_secondScreenWidth, 1920);  // the second monitor's own size
  EXPECT_EQ(g_secondScreenHeight, 1080);

  // Whatever the order of the monitors, two of them make a multi-monitor system.
  g_isMultiMonitor = 0;
  RECT unused{};
  EXPECT_TRUE(MonitorEnumProc(MonitorFromPoint(POINT{1300, 0}, MONITOR_DEFAULTTONULL), nullptr, &unused, 0));
  EXPECT_TRUE(MonitorEnumProc(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL), nullptr, &unused, 0));
  EXPECT_EQ(g_isMultiMonitor, 1);

  unsetenv("PELKO_SCREEN");  // back to one 1920x1080 monitor
  EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, 0));
  EXPECT_EQ(g_isMultiMonitor, 0);
  EXPECT_EQ(g_primaryScreenWidth, 1920);
  EXPECT_EQ(g_primaryScreenHeight, 1080);
  EXPECT_EQ(g_secondScreenWidth, 0);
  EXPECT_TRUE(MonitorEnumProc((HMONITOR)0x77, nullptr, &unused, 0));  // an unknown monitor changes nothing
  EXPECT_EQ(g_isMultiMonitor, 0);
}

TEST(IsWindowMinimized, FollowsThePlacement) {
  HWND window = MakeWindow(0, 0);
  EXPECT_FALSE(IsWindowMinimized(window));
  ShowWindow(window, SW_MINIMIZE);
  EXPECT_TRUE(IsWindowMinimized(window));
  ShowWindow(window, SW_HIDE);  // hiding keeps the minimized state
  EXPECT_TRUE(IsWindowMinimized(window));
  ShowWindow(window, SW_RESTORE);
  EXPECT_FALSE(IsWindowMinimized(window));
  ShowWindow(window, SW_MAXIMIZE);
  EXPECT_FALSE(IsWindowMinimized(window));
  DestroyWindow(window);
  EXPECT_FALSE(IsWindowMinimized(window));
}

}  // namespace
