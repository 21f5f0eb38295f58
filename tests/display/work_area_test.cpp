// The desktop's work area as a program reads it (SystemParametersInfo's
// SPI_GETWORKAREA, GetMonitorInfo's rcWork) and how its changes reach the
// program's windows. Built twice: without a window manager, where nothing
// keeps a panel's part of the screen free, and with one
// (test_display_work_area_managed), which does and publishes what is left.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "sdl_test_support.h"
#include "x_probe.h"

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr int kPanelHeight = 40, kGrownPanelHeight = 60;
// How long a window manager that does not answer is given.
constexpr int kDesktopMs = 15000;
// What a person waits before taking an unchanged screen as the answer.
constexpr int kSettleMs = 1000;

// Each window's WM_SETTINGCHANGE with SPI_SETWORKAREA: how many came, and
// where the window was at the last one.
struct Told {
  int count = 0;
  RECT rectThen{};
};
std::map<HWND, Told> g_told;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA) {
    ++g_told[hwnd].count;
    GetWindowRect(hwnd, &g_told[hwnd].rectThen);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow(const char16_t* title, int x, int y) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"PelkoWorkAreaTest";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, u"PelkoWorkAreaTest", title, WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX, x, y, 300, 200,
                         nullptr, nullptr, nullptr, nullptr);
}

bool Viewable(const char* title) {
  return RunTool({"xdotool", "search", "--onlyvisible", "--name", title}).exitCode == 0;
}

RECT Rect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

#ifdef TEST_WINDOW_MANAGER
constexpr bool kManaged = true;
#else
constexpr bool kManaged = false;
#endif

enum class Step { kAtStart, kPanelGoes, kPanelComes, kPanelGrows, kDesktopPastTheList, kDesktopAllOnes };

struct Case {
  Step step;
  const char* name;
  int managedWorkBottom;  // with a window manager; without one it is the screen's bottom
  int line;
};
#define ROW(step, managedWorkBottom) Case{Step::step, #step, managedWorkBottom, __LINE__}

}  // namespace

// The platform's work area is what the desktop keeps free of nothing now:
//   step                                  without a manager   with one
//   at start, a panel made before         whole screen        screen less the panel
//   the panel goes                        whole, not told     whole screen, told
//   a panel comes                         whole, not told     screen less the panel, told
//   it grows                              whole, not told     screen less the grown panel, told
//   a client names a desktop the list     whole, not told     the first desktop's, not told
//   lacks (1000, 0xFFFFFFFF)
// A work area left on the root by a manager that ended counts for nothing.
// Told: each top-level window gets one WM_SETTINGCHANGE with SPI_SETWORKAREA;
// a maximised window is fitted to the new work area before it is told, a
// normal one stays where it is.
TEST(WorkArea, IsWhatTheDesktopKeepsFreeNowAndItsChangesAreTold) {
  if (TestXvfb().Display().empty()) GTEST_SKIP() << "no X server for the test: " << TestXvfb().Failure();
  if (kManaged) {
    ASSERT_TRUE(TestWindowManagerReady()) << "the window manager does not run (its package?)";
  }
  const std::string display = TestXvfb().Display();
  // Before the program's display starts.
  auto panel = std::make_unique<DesktopPanel>(display, kScreenWidth, kScreenHeight, kPanelHeight);
  if (kManaged) {
    ASSERT_TRUE(PumpUntil([&] { return PublishedWorkArea(display).height == kScreenHeight - kPanelHeight; },
                          kDesktopMs))
        << "the window manager did not keep the panel's part free";
  } else {
    LeaveWorkAreaOnRoot(display, PublishedArea{0, 0, kScreenWidth, kScreenHeight - kPanelHeight});
  }
  NEED_XVFB();
  HWND maximized = MakeWindow(u"work-area-maximized", 40, 40);
  HWND normal = MakeWindow(u"work-area-normal", 200, 150);
  ASSERT_NE(maximized, nullptr);
  ASSERT_NE(normal, nullptr);
  // Maximised once the desktop shows it, as a person maximises a window.
  ASSERT_TRUE(PumpUntil([] { return Viewable("work-area-maximized"); }, kDesktopMs)) << "the window never showed";
  ShowWindow(maximized, SW_MAXIMIZE);
  PumpUntil([] { return false; }, kSettleMs);
  const RECT screen{0, 0, kScreenWidth, kScreenHeight};

  const Case cases[] = {
      ROW(kAtStart, kScreenHeight - kPanelHeight),
      ROW(kPanelGoes, kScreenHeight),
      ROW(kPanelComes, kScreenHeight - kPanelHeight),
      ROW(kPanelGrows, kScreenHeight - kGrownPanelHeight),
      ROW(kDesktopPastTheList, kScreenHeight - kGrownPanelHeight),
      ROW(kDesktopAllOnes, kScreenHeight - kGrownPanelHeight),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
    g_told.clear();
    const RECT normalBefore = Rect(normal);
    switch (c.step) {
      case Step::kAtStart: break;
      case Step::kPanelGoes: panel.reset(); break;
      case Step::kPanelComes:
        panel = std::make_unique<DesktopPanel>(display, kScreenWidth, kScreenHeight, kPanelHeight);
        break;
      case Step::kPanelGrows: panel->Reserve(kGrownPanelHeight); break;
      case Step::kDesktopPastTheList: WriteCurrentDesktopOnRoot(display, 1000); break;
      case Step::kDesktopAllOnes: WriteCurrentDesktopOnRoot(display, 0xFFFFFFFF); break;
    }
    const RECT expected{0, 0, kScreenWidth, kManaged ? c.managedWorkBottom : kScreenHeight};
    const bool changes = c.step == Step::kPanelGoes || c.step == Step::kPanelComes || c.step == Step::kPanelGrows;
    const bool told = kManaged && changes;
    if (told) {
      EXPECT_TRUE(PumpUntil([&] { return g_told[maximized].count > 0 && g_told[normal].count > 0; }, kDesktopMs))
          << "the windows were not told";
    }
    PumpUntil([] { return false; }, kSettleMs);  // nothing more comes
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(Text(work), Text(expected));
    MONITORINFO monitor{sizeof monitor};
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(normal, MONITOR_DEFAULTTONEAREST), &monitor));
    EXPECT_EQ(Text(monitor.rcWork), Text(expected));
    EXPECT_EQ(Text(monitor.rcMonitor), Text(screen));
    EXPECT_EQ(g_told[maximized].count, told ? 1 : 0);
    EXPECT_EQ(g_told[normal].count, told ? 1 : 0);
    EXPECT_TRUE(IsZoomed(maximized));
    EXPECT_EQ(Text(Rect(maximized)), Text(expected));
    if (told) {
      EXPECT_EQ(Text(g_told[maximized].rectThen), Text(expected)) << "told before it was fitted";
    }
    EXPECT_TRUE(Same(Rect(normal), normalBefore)) << Text(Rect(normal));
  }
  DestroyWindow(normal);
  DestroyWindow(maximized);
  panel.reset();
  // The desktop settles before the program ends: its display thread still
  // takes the desktop's events while the process tears down.
  PumpUntil([] { return !Viewable("work-area-maximized") && !Viewable("work-area-normal"); }, kDesktopMs);
  PumpUntil([] { return false; }, kSettleMs);
}
