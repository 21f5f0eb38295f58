// The headless display's monitors as PELKO_SCREEN lays them out, and the
// screen metrics and monitor queries over them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "test_window.h"

namespace {

// Checks screen metrics, monitor lookup by point, rectangle and window, and monitor enumeration
// against layouts given through the PELKO_SCREEN environment variable. A Screen object holds the
// variable for its own lifetime, and the queries must follow whatever value stands when they are
// called. Enumeration results come back through callbacks that append to a vector passed as the
// LPARAM. RECT has no equality of its own, so the tests compare rectangles field by field with
// this operator, inside EXPECT_TRUE.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Lays the screen out for one test and restores the default afterwards.
class Screen {
 public:
  // The last argument lets the new value replace one already set. The variable belongs to the
  // whole process, so of two Screen objects alive at once, the first to be destroyed would unset
  // it for both.
  explicit Screen(const char* setting) { setenv("PELKO_SCREEN", setting, 1); }
  ~Screen() { unsetenv("PELKO_SCREEN"); }
};

struct Visit {
  HMONITOR monitor;
  RECT part;
};

// The data argument must point to a std::vector<Visit>; the cast is unchecked. The rectangle is
// copied because the pointer is only good during the call, and returning TRUE keeps the
// enumeration going.
BOOL CALLBACK Collect(HMONITOR monitor, HDC dc, LPRECT part, LPARAM data) {
  EXPECT_EQ(dc, nullptr);
  reinterpret_cast<std::vector<Visit>*>(data)->push_back({monitor, *part});
  return TRUE;
}

// Unlike Collect, this needs a std::vector<HMONITOR> behind the data argument. Returning FALSE
// ends the enumeration after one visit.
BOOL CALLBACK StopAtFirst(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
  return FALSE;
}

MONITORINFOEXW InfoOf(HMONITOR monitor) {
  MONITORINFOEXW info{};
  // The size tells GetMonitorInfoW which structure it was given; with the larger one it also fills
  // szDevice.
  info.cbSize = sizeof info;
  EXPECT_TRUE(GetMonitorInfoW(monitor, &info));
  return info;
}

TEST(Monitors, DefaultScreenIsOnePrimaryMonitor) {
  // This test has no Screen object, so it clears a value inherited from the environment itself.
  unsetenv("PELKO_SCREEN");
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(-5), 0);

  std::vector<Visit> visits;
  EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, Collect, (LPARAM)&visits));
  ASSERT_EQ(visits.size(), 1u);
  const MONITORINFOEXW info = InfoOf(visits[0].monitor);
  // The extra parentheses keep the macro from splitting the braced rectangle at its commas.
  EXPECT_TRUE(info.rcMonitor == (RECT{0, 0, 1920, 1080}));
  EXPECT_TRUE(info.rcWork == info.rcMonitor);
  EXPECT_EQ(info.dwFlags, (DWORD)MONITORINFOF_PRIMARY);
  EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY1");
  EXPECT_EQ(MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTONULL), visits[0].monitor);
  RECT desktop{};
  EXPECT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
  EXPECT_TRUE(desktop == info.rcMonitor);

  RECT work{};
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_TRUE(work == info.rcWork);
  EXPECT_FALSE(SystemParametersInfoW(0x1234, 0, &work, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST(Monitors, SettingsThatDoNotParseGiveTheDefaultScreen) {
  // One bad part spoils the whole setting: "800x600,junk" starts with a valid monitor, yet the
  // expected width is 1920, not 800.
  for (const char* setting : {"", "abc", "0x100", "800x", "800x600,junk", "800x600;1024x768", "-800x600"}) {
    Screen screen(setting);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920) << setting;
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1) << setting;
  }
  // An upper-case X separates the sizes just as well. The loop's Screen objects are gone by now,
  // so none of them can unset this value.
  Screen small("800X600");
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
}

class TwoMonitors : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so this must stay above the two lookups.
  // Otherwise they would see the default screen, where (1280, 0) falls inside the single
  // 1920-pixel-wide monitor.
  Screen screen_{"1280x720,1920x1080"};
  HMONITOR primary_ = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL);
  HMONITOR second_ = MonitorFromPoint(POINT{1280, 0}, MONITOR_DEFAULTTONULL);
};

TEST_F(TwoMonitors, MetricsAndInformation) {
  ASSERT_NE(primary_, nullptr);
  ASSERT_NE(second_, nullptr);
  ASSERT_NE(primary_, second_);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);  // the primary monitor's size
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
  // The monitors stand side by side, so the widths add up, 1280 + 1920 = 3200, while the height is
  // the larger of 720 and 1080.
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);

  const MONITORINFOEXW second = InfoOf(second_);
  EXPECT_TRUE(second.rcMonitor == (RECT{1280, 0, 3200, 1080}));
  EXPECT_TRUE(second.rcWork == second.rcMonitor);
  EXPECT_EQ(second.dwFlags, 0u);
  EXPECT_EQ(std::u16string(second.szDevice), u"\\\\.\\DISPLAY2");

  MONITORINFO plain{};
  plain.cbSize = sizeof plain;
  EXPECT_TRUE(GetMonitorInfoW(primary_, &plain));
  EXPECT_TRUE(plain.rcMonitor == (RECT{0, 0, 1280, 720}));
  EXPECT_EQ(plain.dwFlags, (DWORD)MONITORINFOF_PRIMARY);

  // This size matches neither MONITORINFO nor MONITORINFOEXW, so the call must refuse it even
  // though the handle is valid.
  plain.cbSize = sizeof plain + 4;
  EXPECT_FALSE(GetMonitorInfoW(primary_, &plain));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  // With a valid size again, the next failure can only come from the handle.
  plain.cbSize = sizeof plain;
  EXPECT_FALSE(GetMonitorInfoW((HMONITOR)0x1234, &plain));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_MONITOR_HANDLE);
}

TEST_F(TwoMonitors, PointsAndRectanglesFindTheirMonitor) {
  // Right and bottom edges are exclusive, so x = 1279 is the primary's last column and 1280 the
  // second's first. For the nearest monitor, (1000, 900) is about 180 px below the primary but 280
  // px left of the second, while (1250, 1000) is about 280 px below the primary and only 30 px
  // from the second.
  struct Case {
    POINT point;
    DWORD flags;
    int expected;  // 0 none, 1 primary, 2 second
  } cases[] = {
      {{1279, 719}, MONITOR_DEFAULTTONULL, 1},      {{1280, 719}, MONITOR_DEFAULTTONULL, 2},
      {{1000, 900}, MONITOR_DEFAULTTONULL, 0},      {{1000, 900}, MONITOR_DEFAULTTONEAREST, 1},  // below the primary
      {{1250, 1000}, MONITOR_DEFAULTTONEAREST, 2},  // closer to the second's left edge
      {{5000, 10}, MONITOR_DEFAULTTONEAREST, 2},    {{5000, 10}, MONITOR_DEFAULTTOPRIMARY, 1},
      {{-10, -10}, MONITOR_DEFAULTTONEAREST, 1},    {{-10, -10}, MONITOR_DEFAULTTONULL, 0},
  };
  for (const Case& c : cases) {
    const HMONITOR expected = c.expected == 0 ? nullptr : c.expected == 1 ? primary_ : second_;
    EXPECT_EQ(MonitorFromPoint(c.point, c.flags), expected) << c.point.x << "," << c.point.y << " flags " << c.flags;
  }

  // The top left corner lies on the primary, so this shows that the larger overlap decides: 32,000
  // square pixels against 28,000.
  const RECT mostlySecond{1000, 0, 1600, 100};  // 280 px on the primary, 320 on the second
  EXPECT_EQ(MonitorFromRect(&mostlySecond, MONITOR_DEFAULTTONULL), second_);
  const RECT empty{100, 100, 100, 100};  // counts as its corner
  EXPECT_EQ(MonitorFromRect(&empty, MONITOR_DEFAULTTONULL), primary_);
  EXPECT_EQ(MonitorFromRect(nullptr, MONITOR_DEFAULTTONEAREST), nullptr);

  HWND window = MakeTestWindow();
  EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), primary_);
  // The window now covers x 2000 to 2300 and y 500 to 700, wholly on the second monitor.
  MoveWindow(window, 2000, 500, 300, 200, FALSE);
  EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), second_);
  // The lookup has to use screen coordinates: the child's own 0, 0 taken as a screen position
  // would give the primary.
  HWND child = MakeTestWindow(window, WS_CHILD | WS_VISIBLE);  // at 0, 0 of its parent
  EXPECT_EQ(MonitorFromWindow(child, MONITOR_DEFAULTTONULL), second_);
  MoveWindow(window, 4000, 2000, 300, 200, FALSE);
  EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), second_);
  // A destroyed window gives null even with MONITOR_DEFAULTTONEAREST, since the fallback is for
  // windows that exist but lie off the monitors.
  DestroyWindow(window);
  EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(TwoMonitors, EnumerationClipsAndStops) {
  std::vector<Visit> visits;
  EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, Collect, (LPARAM)&visits));
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[0].monitor, primary_);  // the primary first
  EXPECT_EQ(visits[1].monitor, second_);
  EXPECT_TRUE(visits[1].part == (RECT{1280, 0, 3200, 1080}));

  visits.clear();
  // The clip straddles the edge at x = 1280 and reaches below the primary's bottom at 720, so each
  // callback gets the clip cut down to its own monitor.
  const RECT clip{1200, 700, 1400, 800};
  EXPECT_TRUE(EnumDisplayMonitors(nullptr, &clip, Collect, (LPARAM)&visits));
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_TRUE(visits[0].part == (RECT{1200, 700, 1280, 720}));
  EXPECT_TRUE(visits[1].part == (RECT{1280, 700, 1400, 800}));

  visits.clear();
  // A monitor that the clip does not touch gets no callback at all, rather than one with an empty
  // rectangle.
  const RECT onlySecond{2000, 800, 2100, 900};
  EXPECT_TRUE(EnumDisplayMonitors(nullptr, &onlySecond, Collect, (LPARAM)&visits));
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].monitor, second_);

  std::vector<HMONITOR> seen;
  // A callback that stops the enumeration does not make it fail: the result is still TRUE.
  EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, StopAtFirst, (LPARAM)&seen));
  EXPECT_EQ(seen.size(), 1u);

  EXPECT_FALSE(EnumDisplayMonitors(nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(EnumDisplayMonitors((HDC)0x55, nullptr, Collect, (LPARAM)&visits));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
}

}  // namespace
