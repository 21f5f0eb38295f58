// The popup menu as the layer's own windows, as a person uses it on the real
// display, driven headless by injected input: hover opens a submenu, a click
// chooses, keys and mnemonics move and choose, Esc and a click elsewhere
// close; the owner is told as submenus open; WM_CANCELMODE and EndMenu end it;
// it keeps the mouse from other windows, and no tooltip shows over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <commctrl.h>
#include <windows.h>

#include "base/unicode.h"
#include "display/framebuffer.h"
#include "kernel/clock.h"
#include "resources/popup_menu_window.h"
#include "user/input_injection.h"

namespace {

constexpr UINT kOpen = 101, kChecked = 102, kInner = 201, kDisabled = 202;
constexpr int kAtX = 200, kAtY = 150;

std::vector<std::pair<HMENU, LPARAM>> g_initPopups;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP) g_initPopups.emplace_back((HMENU)wParam, lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class PopupMenuWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = OwnerProc;
      wc.lpszClassName = u"PelkoPopupMenuOwner";
      return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    owner = CreateWindowExW(0, u"PelkoPopupMenuOwner", u"owner", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr,
                            nullptr, nullptr, nullptr);
    SetFocus(owner);
    inner = CreatePopupMenu();
    AppendMenuW(inner, MF_STRING, kInner, u"&Inner");
    AppendMenuW(inner, MF_STRING | MF_GRAYED, kDisabled, u"Disabled");
    menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kOpen, u"&Open\tCtrl+O");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, (UINT_PTR)inner, u"Sub");
    AppendMenuW(menu, MF_STRING | MF_CHECKED, kChecked, u"&Checked");
    g_initPopups.clear();
  }
  void TearDown() override {
    DestroyMenu(menu);
    DestroyWindow(owner);
  }

  // Runs the menu; each step runs on a timer tick inside the menu's loop.
  UINT Run(std::vector<std::function<void()>> steps, POINT at = {kAtX, kAtY}) {
    script = std::move(steps);
    next = 0;
    current = this;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &PopupMenuWindow::Tick);
    const UINT chosen = PelkoRunPopupMenu(menu, at.x, at.y, owner, TRUE, 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(next, script.size()) << "the menu closed before the script ended";
    return chosen;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current->next < current->script.size()) {
      current->script[current->next++]();
    } else {
      ADD_FAILURE() << "the menu is still open after the script";
      Key(VK_ESCAPE);
      Key(VK_ESCAPE);
    }
  }
  static void Key(UINT key) {
    PelkoInjectKey(key, 0, TRUE, 0);
    PelkoInjectKey(key, 0, FALSE, 0);
  }
  // A point at height y of a level's window. Items are 20 px high and a
  // separator 9 px, inside a 3 px border: in the top level "Open" is at 13,
  // the separator at 27, "Sub" at 42; in the submenu "Inner" at 13, "Disabled" at 33.
  static POINT At(int level, int y) {
    RECT r{};
    GetWindowRect(MenuWindows().at(level), &r);
    return POINT{r.left + 30, r.top + y};
  }
  // The open levels, the top one first (each submenu opens to the right of its parent).
  static std::vector<HWND> MenuWindows() {
    std::vector<HWND> found;
    for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, u"#32768", nullptr)) != nullptr;) found.push_back(w);
    std::sort(found.begin(), found.end(), [](HWND a, HWND b) {
      RECT ra{}, rb{};
      GetWindowRect(a, &ra);
      GetWindowRect(b, &rb);
      return ra.left < rb.left;
    });
    return found;
  }
  static void Click(POINT p) {
    PelkoInjectMouseMove(p.x, p.y);
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, p.x, p.y);
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, p.x, p.y);
  }

  HWND owner = nullptr;
  HMENU menu = nullptr, inner = nullptr;
  std::vector<std::function<void()>> script;
  size_t next = 0;
  static PopupMenuWindow* current;
};

PopupMenuWindow* PopupMenuWindow::current = nullptr;

TEST_F(PopupMenuWindow, HoverOpensTheSubmenuAndAClickChoosesInIt) {
  size_t levelsAfterHover = 0;
  RECT top{};
  const UINT chosen = Run({
      [&] {
        ASSERT_EQ(MenuWindows().size(), 1u);
        GetWindowRect(MenuWindows()[0], &top);
        const POINT sub = At(0, 42);
        PelkoInjectMouseMove(sub.x, sub.y);
      },
      [&] {
        levelsAfterHover = MenuWindows().size();
        const std::string picture = ::testing::TempDir() + "popup_menu.png";
        PelkoSaveWindowImage(MenuWindows()[0], PelkoUtf8ToUtf16(picture).c_str());
        Click(At(1, 13));
      },
  });
  EXPECT_EQ(top.left, kAtX);
  EXPECT_EQ(top.top, kAtY);
  EXPECT_EQ(levelsAfterHover, 2u);
  EXPECT_EQ(chosen, kInner);
  // The owner was told of the submenu, at its position in the menu.
  ASSERT_EQ(g_initPopups.size(), 1u);
  EXPECT_EQ(g_initPopups[0], std::make_pair(inner, LPARAM(2)));
  EXPECT_TRUE(MenuWindows().empty());
}

TEST_F(PopupMenuWindow, ClicksOnADisabledItemOrASeparatorChooseNothingAndAClickElsewhereCloses) {
  const UINT chosen = Run({
      [&] { Click(At(0, 27)); },  // the separator
      [&] {
        EXPECT_EQ(MenuWindows().size(), 1u);
        PelkoInjectMouseMove(At(0, 42).x, At(0, 42).y);
      },
      [&] { Click(At(1, 33)); },  // "Disabled"
      [&] {
        EXPECT_EQ(MenuWindows().size(), 2u);
        Click(POINT{5, 500});
      },
  });
  EXPECT_EQ(chosen, 0u);
}

TEST_F(PopupMenuWindow, KeysMoveOpenAndChoose) {
  struct Case {
    int line;
    std::vector<UINT> keys;
    UINT chosen;
  } cases[] = {
      {__LINE__, {VK_DOWN, VK_RETURN}, kOpen},
      {__LINE__, {VK_UP, VK_RETURN}, kChecked},                     // from nothing, up wraps to the last
      {__LINE__, {VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, kInner},  // the separator is skipped; Enter opens
      {__LINE__, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN, VK_ESCAPE, VK_ESCAPE}, 0},  // disabled
      {__LINE__, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, kOpen},
      {__LINE__, {'C'}, kChecked},
      {__LINE__, {'X', 'O'}, kOpen},  // no item has X
      {__LINE__, {VK_ESCAPE}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::function<void()>> steps;
    for (UINT key : c.keys) steps.push_back([key] { Key(key); });
    EXPECT_EQ(Run(steps), c.chosen) << "line " << c.line;
    EXPECT_TRUE(MenuWindows().empty()) << "line " << c.line;
  }
}

// WM_CANCELMODE to the owner (what a close sends) ends the menu without a
// choice, its open submenu too; sent to another window it leaves the menu
// open. EndMenu ends the thread's menu.
TEST_F(PopupMenuWindow, CancelModeToTheOwnerAndEndMenuCloseItWithoutAChoice) {
  const HWND other = CreateWindowExW(0, u"PelkoPopupMenuOwner", u"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
  size_t openAfterOther = 0;
  const UINT chosen = Run({
      [&] { PelkoInjectMouseMove(At(0, 42).x, At(0, 42).y); },  // opens "Sub"
      [&] { SendMessageW(other, WM_CANCELMODE, 0, 0); },
      [&] {
        openAfterOther = MenuWindows().size();
        SendMessageW(owner, WM_CANCELMODE, 0, 0);
      },
  });
  EXPECT_EQ(openAfterOther, 2u);
  EXPECT_EQ(chosen, 0u);
  EXPECT_TRUE(MenuWindows().empty());

  BOOL ended = FALSE;
  EXPECT_EQ(Run({[&] { ended = EndMenu(); }}), 0u);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(EndMenu()) << "no menu is left to end";
  DestroyWindow(other);
}

// While the menu is tracked it keeps the mouse, and no tip shows over it, as
// on the platform: a window letting the mouse go or taking it as the pointer
// goes into the menu (a bar button's window on its leave, say) leaves the
// menu open for the choice; a tip that comes due stays away, and one up when
// the menu opens goes. After the menu the tool's tip comes again.
TEST_F(PopupMenuWindow, TheMenuKeepsTheMouseAndNoTipShowsOverIt) {
  InitCommonControls();
  // A tool at the owner's client point (10, 60), the screen's (20, 70).
  const HWND tool = CreateWindowExW(0, u"PelkoPopupMenuOwner", u"tool", WS_CHILD | WS_VISIBLE, 10, 60, 40, 20, owner,
                                    nullptr, nullptr, nullptr);
  const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                   owner, nullptr, nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  TTTOOLINFOW info{sizeof info, TTF_IDISHWND, owner, (UINT_PTR)tool};
  info.lpszText = const_cast<LPWSTR>(u"Options");
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&info));
  constexpr UINT kTipDelayMs = 60;
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, kTipDelayMs);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
  const auto pumpFor = [](uint64_t ms) {
    for (const uint64_t until = PelkoNow() + ms; PelkoNow() < until;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  };
  // The pointer onto the tool, as its window relays it.
  const auto hover = [&](int x) {
    PelkoInjectMouseMove(20 + x, 75);
    MSG move{tool, WM_MOUSEMOVE, 0, MAKELPARAM(x, 5)};
    SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&move);
  };
  struct Row {
    int line;
    const char* what;
    bool tipUpBefore;
    std::function<void()> meanwhile;
  } const rows[] = {
      {__LINE__, "a window lets the mouse go", false, [] { EXPECT_FALSE(ReleaseCapture()); }},
      {__LINE__, "a window takes the mouse", false, [&] { EXPECT_EQ(SetCapture(owner), nullptr); }},
      {__LINE__, "a tip comes due", false, [] {}},
      {__LINE__, "a tip is up when the menu opens", true, [] {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.what);
    MSG away{owner, WM_MOUSEMOVE, 0, MAKELPARAM(90, 5)};
    SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&away);
    hover(10);
    if (row.tipUpBefore) {
      pumpFor(kTipDelayMs * 3);
      ASSERT_TRUE(IsWindowVisible(tip)) << "no tip before the menu";
    }
    // The menu's ticks come every 20 ms: the tip comes due within three, and
    // one that is up looks each 100 ms whether it may stay.
    int ticksWithTip = 0;
    bool tipAtTheEnd = true;
    std::vector<std::function<void()>> steps{row.meanwhile};
    for (int tick = 0; tick < 15; ++tick) steps.push_back([&] { ticksWithTip += IsWindowVisible(tip) ? 1 : 0; });
    steps.push_back([&] {
      tipAtTheEnd = IsWindowVisible(tip) != FALSE;
      Key(VK_DOWN);
      Key(VK_RETURN);
    });
    EXPECT_EQ(Run(steps), kOpen) << "the menu did not stay for the choice";
    EXPECT_FALSE(tipAtTheEnd) << "a tip lies over the menu";
    if (!row.tipUpBefore) EXPECT_EQ(ticksWithTip, 0) << "a tip showed while the menu was up";
    hover(12);
    pumpFor(kTipDelayMs * 3);
    EXPECT_TRUE(IsWindowVisible(tip)) << "the tool's tip does not come after the menu";
    SendMessageW(tip, TTM_POP, 0, 0);
  }
  DestroyWindow(tip);
}

// The menu's top-left corner at the point; where that would cross the
// monitor's right or bottom edge it opens to the left of the point or above
// it, so that the pointer rests on no item: on the point's own monitor.
TEST_F(PopupMenuWindow, NearAScreensEdgeTheMenuOpensAwayFromIt) {
  // 'r' its left edge at the point, 'l' its right edge there; 'd' its top at
  // the point, 'u' its bottom there.
  struct Row {
    int line;
    const char* screens;
    POINT at;
    RECT monitor;
    char across, down;
  } const rows[] = {
      {__LINE__, "1920x1080", {200, 150}, {0, 0, 1920, 1080}, 'r', 'd'},
      {__LINE__, "1920x1080", {1915, 150}, {0, 0, 1920, 1080}, 'l', 'd'},
      {__LINE__, "1920x1080", {200, 1075}, {0, 0, 1920, 1080}, 'r', 'u'},
      {__LINE__, "1920x1080", {1915, 1075}, {0, 0, 1920, 1080}, 'l', 'u'},
      {__LINE__, "1280x800,1024x768", {1275, 400}, {0, 0, 1280, 800}, 'l', 'd'},
      {__LINE__, "1280x800,1024x768", {2300, 760}, {1280, 0, 2304, 768}, 'l', 'u'},
      {__LINE__, "1280x800,1024x768", {1285, 720}, {1280, 0, 2304, 768}, 'r', 'u'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    setenv("PELKO_SCREEN", row.screens, 1);
    RECT placed{};
    Run({[&] {
          GetWindowRect(MenuWindows()[0], &placed);
          EndMenu();
        }},
        row.at);
    unsetenv("PELKO_SCREEN");
    EXPECT_GE(placed.left, row.monitor.left);
    EXPECT_GE(placed.top, row.monitor.top);
    EXPECT_LE(placed.right, row.monitor.right);
    EXPECT_LE(placed.bottom, row.monitor.bottom);
    EXPECT_EQ(row.across == 'r' ? placed.left : placed.right, row.at.x);
    EXPECT_EQ(row.down == 'd' ? placed.top : placed.bottom, row.at.y);
  }
}

}  // namespace
