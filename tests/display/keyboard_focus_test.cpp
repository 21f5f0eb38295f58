// The keyboard stays with the window the user works in while tooltips,
// popup menus and other windows come and go on the desktop: keys typed by
// xdotool after each reach the main window, also after a window manager
// came, was replaced or went. Built twice: without a window manager, where
// SDL gives every window the keyboard as it maps it, and with one
// (test_display_focus_managed).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <commctrl.h>
#include <mutex>
#include <string>
#include <thread>

#include "display/framebuffer.h"
#include "screen_capture.h"
#include "sdl_test_support.h"
#include "x_probe.h"

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr COLORREF kMainColour = RGB(40, 120, 200), kOtherColour = RGB(200, 80, 40);

std::mutex g_keysLock;
std::vector<WPARAM> g_keys;  // the main window's WM_KEYDOWN keys
HWND g_tip = nullptr;        // told of the main window's mouse moves, as a program relays them


LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) {
    std::lock_guard<std::mutex> hold(g_keysLock);
    g_keys.push_back(wParam);
  }
  if (message == WM_MOUSEMOVE && g_tip != nullptr) {
    MSG relayed{hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
    GetCursorPos(&relayed.pt);
    SendMessageW(g_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
  }
  if (message == WM_PAINT) {
    PaintInOneColour(hwnd, kMainColour);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow(const WCHAR* title, int x, int y, int width, int height, HWND owner) {
  return MakeTestWindow(MainProc, u"PelkoFocusTestWindow", title, WS_POPUP | WS_VISIBLE, x, y, width, height, owner);
}

// Whether the window's pixels are on the X screen as its framebuffer holds them.
bool OnScreen(HWND window) {
  RECT at{};
  GetWindowRect(window, &at);
  const ScreenPicture screen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
  if (screen.width != kScreenWidth || at.right <= at.left) return false;
  for (int y = at.top; y < at.bottom; ++y)
    for (int x = at.left; x < at.right; ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window, x - at.left, y - at.top, &argb);
      if (screen.At(x, y) != (argb & 0xFFFFFF)) return false;
    }
  return true;
}

void Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), args.begin(), args.end());
  RunTool(command);
}

// Down typed on the desktop reaches the main window.
bool DownReaches() {
  {
    std::lock_guard<std::mutex> hold(g_keysLock);
    g_keys.clear();
  }
  Xdotool({"key", "Down"});
  return PumpUntil([] {
    std::lock_guard<std::mutex> hold(g_keysLock);
    return std::find(g_keys.begin(), g_keys.end(), (WPARAM)VK_DOWN) != g_keys.end();
  }, 3000);
}

class KeyboardFocus : public testing::Test {
 protected:
  void SetUp() override {
    if (TestXvfb().Display().empty() || !PelkoDisplayIsInteractive()) return;
#ifdef TEST_WINDOW_MANAGER
    ASSERT_TRUE(TestWindowManagerReady()) << TEST_WINDOW_MANAGER << " does not run (its package?)";
#endif
    InitCommonControls();
    m_main = MakeWindow(u"focus-main", 100, 100, 300, 200, nullptr);
    SetForegroundWindow(m_main);
    // The window is on the screen and has the keyboard to begin with.
    const bool shown = PumpUntil([&] { return OnScreen(m_main); }, 15000);
    if (!shown) WritePng(std::string(std::getenv("HOME")) + "/focus_start_screen.png",
           CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
    ASSERT_TRUE(shown);
    ASSERT_TRUE(DownReaches()) << "no keyboard at the start";
  }
  void TearDown() override {
    if (m_main != nullptr) DestroyWindow(m_main);
  }
  // Opens a popup menu of the main window; `hand` acts on it from another
  // thread once it is on the screen. What the menu chose.
  UINT RunMenu(const std::function<void(HWND popup)>& hand) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 101, u"&Open");
    AppendMenuW(menu, MF_STRING, 102, u"&Close");
    std::thread helper([&] {
      HWND popup = nullptr;
      for (int i = 0; i < 200 && (popup == nullptr || !OnScreen(popup)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        popup = FindWindowW(u"#32768", nullptr);
      }
      hand(popup);
      // A menu still open after a while is closed from its queue, so that the test goes on.
      for (int i = 0; i < 50 && FindWindowW(u"#32768", nullptr) != nullptr; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (HWND still = FindWindowW(u"#32768", nullptr)) {
        m_menuStayed = true;
        PostMessageW(still, WM_KEYDOWN, VK_ESCAPE, 0);
      }
    });
    const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, 200, 150, 0, m_main, nullptr);
    helper.join();
    DestroyMenu(menu);
    return chosen;
  }
  HWND m_main = nullptr;
  std::atomic<bool> m_menuStayed{false};
};

TEST_F(KeyboardFocus, ATooltipLeavesTheKeyboardWithItsWindow) {
  NEED_XVFB();
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, m_main, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  TTTOOLINFOW tool{sizeof tool};
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = m_main;
  tool.uId = reinterpret_cast<UINT_PTR>(m_main);
  tool.lpszText = const_cast<WCHAR*>(u"A tip for the window");
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
  g_tip = tip;
  // Hovering until the tip shows, as a user does.
  Xdotool({"mousemove", "--sync", "200", "180"});
  Xdotool({"mousemove", "--sync", "210", "185"});
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) && OnScreen(tip); }, 10000))
      << "the tip never showed";
  WritePng(std::string(std::getenv("HOME")) + "/focus_tooltip_screen.png",
           CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
  EXPECT_TRUE(DownReaches()) << "while the tip shows";
  Xdotool({"mousemove", "--sync", "700", "500"});
  ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(tip); }, 10000));
  PumpUntil([] { return false; }, 300);  // the tip's window leaves the screen
  EXPECT_TRUE(DownReaches()) << "once the tip went";
  g_tip = nullptr;
  DestroyWindow(tip);
}

TEST_F(KeyboardFocus, EscAndAClickOutsideCloseAPopupMenuAndTheKeyboardStays) {
  NEED_XVFB();
  EXPECT_EQ(RunMenu([](HWND) { Xdotool({"key", "Escape"}); }), 0u);
  EXPECT_FALSE(m_menuStayed.exchange(false)) << "Esc did not close the menu";
  EXPECT_TRUE(DownReaches()) << "after Esc closed the menu";
  // A click on the desktop, away from every window of the program.
  EXPECT_EQ(RunMenu([](HWND) { Xdotool({"mousemove", "--sync", "700", "550", "click", "1"}); }), 0u);
  EXPECT_FALSE(m_menuStayed.exchange(false)) << "the click outside did not close the menu";
  EXPECT_TRUE(DownReaches()) << "after a click outside closed the menu";
  // Down in the menu and Return choose the second item.
  EXPECT_EQ(RunMenu([](HWND) { Xdotool({"key", "Down", "Down", "Return"}); }), 102u);
  EXPECT_TRUE(DownReaches()) << "after a choice closed the menu";
}

// Round after round: the keyboard lost as the window holding it goes is
// handed on each time, not only the first.
TEST_F(KeyboardFocus, AWindowThatHadTheKeyboardGivesItBackToItsOwnerAsItCloses) {
  NEED_XVFB();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    HWND owned = MakeWindow(u"focus-owned", 300, 250, 200, 120, m_main);
    SetForegroundWindow(owned);
    ASSERT_TRUE(PumpUntil([&] { return OnScreen(owned); }, 15000));
#ifdef TEST_WINDOW_MANAGER
    EXPECT_EQ(OwnerTitle(TestXvfb().Display(), "focus-owned"), "focus-main") << "it does not say whose it is";
#endif
    {
      std::lock_guard<std::mutex> hold(g_keysLock);
      g_keys.clear();
    }
    Xdotool({"key", "Up"});
    EXPECT_TRUE(PumpUntil([] {
      std::lock_guard<std::mutex> hold(g_keysLock);
      return !g_keys.empty();
    }, 3000));
    EXPECT_EQ(GetFocus(), owned);
    DestroyWindow(owned);
    EXPECT_TRUE(DownReaches()) << "after the owned window closed";
    EXPECT_EQ(GetForegroundWindow(), m_main);
  }
}

// How the desktop's window manager changes while the program runs.
enum class ManagerChange { kStarts, kReplaced, kEnds, kDies };

// The main window (100,100 300x200) and another window of the program
// (250,200 200x120), each in its colour, and a point of both that stays so
// when a manager's frame shifts them by its title bar: the colour there
// tells which is in front. Read from the screen alone: the windows a
// manager makes and drops come and go under a probe of the window tree.
constexpr POINT kOverlap{320, 270};
// What a person waits before taking an unchanged screen as the answer.
constexpr int kSettleMs = 1000;

LRESULT CALLBACK OtherProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintInOneColour(hwnd, kOtherColour);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool FrontAtOverlap(COLORREF colour) {
  const uint32_t wanted = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
  return PumpUntil([&] {
    const ScreenPicture screen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
    return screen.width == kScreenWidth && screen.At(kOverlap.x, kOverlap.y) == wanted;
  }, 15000);
}

// A window manager that starts after the windows exist, is replaced
// (openbox --replace), ends (openbox --exit) or dies (its connection
// dropped) while the program runs. After each change the program lives on,
// and as without a change: another window of the program put in front of the
// main window and then right behind it is behind it on the screen, and a
// click on the main window gives it the keyboard (Down typed on the desktop
// reaches it).
// The plain program starts without a manager: one starts, is replaced, ends,
// starts again and dies. The _managed one starts under openbox: it is
// replaced, dies, one starts again, ends, and one starts for the cases after.
TEST_F(KeyboardFocus, AManagerThatComesAndGoesLeavesTheWindowsInOrderWithTheKeyboard) {
  NEED_XVFB();
  struct Change {
    int line;
    ManagerChange change;
    const char* name;
  };
#define ROW(change) Change{__LINE__, ManagerChange::change, #change}
#ifdef TEST_WINDOW_MANAGER
  const Change changes[] = {ROW(kReplaced), ROW(kDies), ROW(kStarts), ROW(kEnds), ROW(kStarts)};
#else
  const Change changes[] = {ROW(kStarts), ROW(kReplaced), ROW(kEnds), ROW(kStarts), ROW(kDies)};
#endif
#undef ROW
  const std::string display = TestXvfb().Display();
  HWND other = MakeTestWindow(OtherProc, u"PelkoFocusTestOther", u"focus-other", WS_POPUP | WS_VISIBLE, 250, 200,
                              200, 120);
  ASSERT_TRUE(PumpUntil([&] { return OnScreen(m_main) || OnScreen(other); }, 15000));
  SetWindowPos(m_main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(m_main);
  for (const Change& c : changes) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
    switch (c.change) {
      case ManagerChange::kStarts: ASSERT_TRUE(StartWindowManager(display, "openbox")); break;
      case ManagerChange::kReplaced: ASSERT_TRUE(StartWindowManager(display, "openbox --replace")); break;
      case ManagerChange::kEnds: ASSERT_TRUE(EndWindowManager(display, false)); break;
      case ManagerChange::kDies: ASSERT_TRUE(EndWindowManager(display, true)); break;
    }
    // What the desktop did with the windows there is its own; what the
    // program and the person do from then on is carried out as without a change.
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PumpUntil([] { return false; }, kSettleMs);
    SetWindowPos(other, m_main, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(FrontAtOverlap(kMainColour)) << "the other window did not go behind";
    WritePng(std::string(std::getenv("HOME")) + "/focus_manager_" + c.name + "_screen.png",
             CaptureScreen(display, kScreenWidth, kScreenHeight));
    Xdotool({"mousemove", "--sync", "150", "250", "click", "1"});
    EXPECT_TRUE(DownReaches()) << "after a click on the main window";
  }
  DestroyWindow(other);
}

TEST_F(KeyboardFocus, ADropDownListOpensWithAClickStaysAndAnotherClickChooses) {
  NEED_XVFB();
  HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 20, 20,
                               160, 200, m_main, nullptr, nullptr, nullptr);
  for (const WCHAR* region : {u"北海道", u"東京", u"大阪"})
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(region));
  ASSERT_TRUE(PumpUntil([&] { return OnScreen(m_main); }, 5000));
  RECT field{};
  GetWindowRect(combo, &field);
  Xdotool({"mousemove", "--sync", std::to_string(field.left + 40), std::to_string((field.top + field.bottom) / 2),
           "click", "1"});
  HWND list = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    list = FindWindowW(u"ComboLBox", nullptr);
    return list != nullptr && IsWindowVisible(list) && OnScreen(list);
  }, 5000)) << "the list did not drop";
  PumpUntil([] { return false; }, 500);
  ASSERT_TRUE(IsWindow(list) && IsWindowVisible(list)) << "the list closed by itself";
  WritePng(std::string(std::getenv("HOME")) + "/focus_drop_down_screen.png",
           CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
  // The second row.
  RECT rows{};
  GetWindowRect(list, &rows);
  const int rowHeight = (int)SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
  Xdotool({"mousemove", "--sync", std::to_string(rows.left + 30), std::to_string(rows.top + 1 + rowHeight + rowHeight / 2),
           "click", "1"});
  EXPECT_TRUE(PumpUntil([&] { return SendMessageW(combo, CB_GETCURSEL, 0, 0) == 1; }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return FindWindowW(u"ComboLBox", nullptr) == nullptr; }, 5000));
  // The keys go to the field that has the focus: Down picks the next row.
  Xdotool({"key", "Down"});
  EXPECT_TRUE(PumpUntil([&] { return SendMessageW(combo, CB_GETCURSEL, 0, 0) == 2; }, 3000)) << "no keyboard";
  DestroyWindow(combo);
}

TEST_F(KeyboardFocus, AClickGivesTheKeyboardBack) {
  NEED_XVFB();
  // Another program takes the keyboard, or the desktop drops it.
  ASSERT_TRUE(DropInputFocus(TestXvfb().Display()));
  PumpUntil([] { return false; }, 300);
  Xdotool({"mousemove", "--sync", "150", "150", "click", "1"});
  EXPECT_TRUE(DownReaches()) << "after a click on the window";
}

}  // namespace
