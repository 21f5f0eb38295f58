// The user's input on the interactive display, played by xdotool and an XDND
// drag source on the test's X server: it reaches the right windows as the
// messages Windows would send, in order.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "paths/pathmap.h"
#include "sdl_test_support.h"
#include "user/drops.h"
#include "user/input_injection.h"
#include "x_probe.h"
// Last: X's names (None among them) would stand in for gtest's.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::mutex g_logLock;
std::vector<Logged> g_log;
HWND g_caption = nullptr;  // answers HTCAPTION everywhere, so that a drag moves it

std::vector<Logged> LoggedOf(std::initializer_list<UINT> kinds) {
  std::lock_guard<std::mutex> hold(g_logLock);
  std::vector<Logged> out;
  for (const Logged& l : g_log)
    for (UINT kind : kinds)
      if (l.message == kind) out.push_back(l);
  return out;
}

void ForgetLogged() {
  std::lock_guard<std::mutex> hold(g_logLock);
  g_log.clear();
}

bool WasLogged(HWND hwnd, UINT message) {
  std::lock_guard<std::mutex> hold(g_logLock);
  for (const Logged& l : g_log)
    if (l.hwnd == hwnd && l.message == message) return true;
  return false;
}

LRESULT CALLBACK LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> hold(g_logLock);
    g_log.push_back({hwnd, message, wParam, lParam});
  }
  if (message == WM_NCHITTEST && hwnd == g_caption) return HTCAPTION;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow(int x, int y, int width, int height, const WCHAR* title) {
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = u"PelkoSdlInputTestWindow";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  HWND hwnd = CreateWindowExW(0, u"PelkoSdlInputTestWindow", title, WS_POPUP | WS_VISIBLE, x, y, width, height,
                              nullptr, nullptr, nullptr, nullptr);
  HDC dc = GetDC(hwnd);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, (HBRUSH)GetStockObject(GRAY_BRUSH));
  ReleaseDC(hwnd, dc);
  return hwnd;
}

// The X window showing a window with this title, once the display mapped it.
std::string XWindowOf(const char* title) {
  std::string id;
  PumpUntil([&] {
    const ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name", title});
    id = found.out.substr(0, found.out.find('\n'));
    return found.exitCode == 0 && !id.empty();
  });
  return id;
}

bool Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return RunTool(args).exitCode == 0;
}

std::vector<UINT> MessagesOf(const std::vector<Logged>& logged) {
  std::vector<UINT> out;
  for (const Logged& l : logged) out.push_back(l.message);
  return out;
}

TEST(SdlInput, ClicksDoubleClicksAndTheWheelReachTheWindowUnderThePointer) {
  NEED_XVFB();
  HWND left = MakeWindow(100, 100, 200, 150, u"input-left");
  HWND right = MakeWindow(400, 100, 200, 150, u"input-right");
  ASSERT_FALSE(XWindowOf("input-left").empty());
  ASSERT_FALSE(XWindowOf("input-right").empty());
  SetForegroundWindow(left);
  ForgetLogged();

  ASSERT_TRUE(Xdotool({"mousemove", "--sync", "150", "130"}));
  ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "100", "1"}));
  // Buttons 4 and 5 turn the wheel, 6 and 7 the sideways wheel (left, right).
  ASSERT_TRUE(Xdotool({"click", "3", "click", "4", "click", "5", "click", "6", "click", "7"}));
  const std::initializer_list<UINT> kinds = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                             WM_RBUTTONUP,   WM_MOUSEWHEEL, WM_MOUSEHWHEEL};
  EXPECT_TRUE(PumpUntil([&] { return LoggedOf(kinds).size() >= 10; }));
  std::vector<Logged> seen = LoggedOf(kinds);
  EXPECT_EQ(MessagesOf(seen),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONDOWN,
                               WM_RBUTTONUP, WM_MOUSEWHEEL, WM_MOUSEWHEEL, WM_MOUSEHWHEEL, WM_MOUSEHWHEEL}));
  for (const Logged& l : seen) {
    EXPECT_EQ(l.hwnd, left);
    // Buttons in client coordinates, the wheels on the screen.
    const bool wheel = l.message == WM_MOUSEWHEEL || l.message == WM_MOUSEHWHEEL;
    EXPECT_EQ(l.lParam, wheel ? MAKELPARAM(150, 130) : MAKELPARAM(50, 30)) << std::hex << l.message;
  }
  if (seen.size() == 10) {
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[6].wParam), WHEEL_DELTA);  // button 4: away from the user
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[7].wParam), -WHEEL_DELTA);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[8].wParam), -WHEEL_DELTA);  // button 6: to the left
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[9].wParam), WHEEL_DELTA);
  }
  const std::vector<Logged> moves = LoggedOf({WM_MOUSEMOVE});
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().lParam, MAKELPARAM(50, 30));

  // The other window, at its own client point; a click there activates it.
  ForgetLogged();
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", "590", "240", "click", "1"}));
  EXPECT_TRUE(PumpUntil([&] { return WasLogged(right, WM_LBUTTONUP); }));
  seen = LoggedOf({WM_LBUTTONDOWN});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].hwnd, right);
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(190, 140));
  EXPECT_EQ(GetForegroundWindow(), right);
  DestroyWindow(left);
  DestroyWindow(right);
}

TEST(SdlInput, TypedKeysArriveWithTheirCharactersAndJapaneseTextAsUtf16) {
  NEED_XVFB();
  HWND hwnd = MakeWindow(100, 300, 200, 100, u"input-keys");
  const std::string xwindow = XWindowOf("input-keys");
  ASSERT_FALSE(xwindow.empty());
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", "150", "350"}));
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", xwindow}));
  EXPECT_TRUE(PumpUntil([&] { return GetFocus() == hwnd; }));
  ForgetLogged();

  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "Ab1"}));
  ASSERT_TRUE(Xdotool({"key", "--delay", "30", "Return", "ctrl+a", "F5", "KP_Add", "Pause"}));
  const std::initializer_list<UINT> kinds = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR};
  // xdotool lets go of the modifiers before the key they held.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'},      {WM_CHAR, 'A'},           {WM_KEYUP, VK_SHIFT},
      {WM_KEYUP, 'A'},        {WM_KEYDOWN, 'B'},      {WM_CHAR, 'b'},           {WM_KEYUP, 'B'},
      {WM_KEYDOWN, '1'},      {WM_CHAR, '1'},         {WM_KEYUP, '1'},          {WM_KEYDOWN, VK_RETURN},
      {WM_CHAR, '\r'},        {WM_KEYUP, VK_RETURN},  {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'A'},
      {WM_CHAR, 0x01},        {WM_KEYUP, VK_CONTROL}, {WM_KEYUP, 'A'},   {WM_KEYDOWN, VK_F5},
      {WM_KEYUP, VK_F5},      {WM_KEYDOWN, VK_ADD},   {WM_CHAR, '+'},           {WM_KEYUP, VK_ADD},
      {WM_KEYDOWN, VK_PAUSE}, {WM_KEYUP, VK_PAUSE}};
  EXPECT_TRUE(PumpUntil([&] { return LoggedOf(kinds).size() >= expected.size(); }));
  const std::vector<Logged> seen = LoggedOf(kinds);
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Logged& l : seen) got.emplace_back(l.message, l.wParam);
  EXPECT_EQ(got, expected);
  for (const Logged& l : seen) {
    EXPECT_EQ(l.hwnd, hwnd);
    // Enter's scan code and the release bits, as Windows sets them.
    if (l.wParam == VK_RETURN && l.message == WM_KEYDOWN) {
      EXPECT_EQ((DWORD)l.lParam, 0x001C0001u);
    }
    if (l.wParam == VK_RETURN && l.message == WM_KEYUP) {
      EXPECT_EQ((DWORD)l.lParam, 0xC01C0001u);
    }
  }

  // Text no key of the layout types comes as its characters. (xdotool types
  // it on a key it maps for the moment: slowly, or the window may read the
  // key before the new mapping.)
  ForgetLogged();
  ASSERT_TRUE(Xdotool({"type", "--delay", "200", "ワンセグ"}));
  EXPECT_TRUE(PumpUntil([&] { return LoggedOf({WM_CHAR}).size() >= 4; }));
  std::u16string typed;
  for (const Logged& l : LoggedOf({WM_CHAR})) typed += static_cast<char16_t>(l.wParam);
  EXPECT_EQ(typed, u"ワンセグ");
  DestroyWindow(hwnd);
}

// SDL looks at the keyboard again when the pointer enters a window (one
// moved or sized under it) and lets go of the keys it finds up there, while
// their own events may still wait in its queue: Alt+Enter then comes from
// SDL as Alt down, Alt up, Enter down. The window still gets Enter with Alt
// held, as X had it, and not the plain Enter the user never typed.
TEST(SdlInput, AChordKeepsTheModifierXHadWhenSdlLetsItGoAhead) {
  NEED_XVFB();
  HWND hwnd = MakeWindow(100, 450, 200, 100, u"input-chord");
  const std::string xwindow = XWindowOf("input-chord");
  ASSERT_FALSE(xwindow.empty());
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", "150", "500"}));
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", xwindow}));
  EXPECT_TRUE(PumpUntil([&] { return GetFocus() == hwnd; }));
  PumpUntil([] { return false; }, 200);
  ForgetLogged();

  // Each X key event comes first (as SDL passes the X events on), then SDL's
  // own; the pointer's entry is an X event of another kind, after which SDL
  // lets Alt go with no X key event behind it.
  auto x = [](int type, unsigned state) {
    SDL_SysWMmsg message{};
    SDL_VERSION(&message.version);
    message.subsystem = SDL_SYSWM_X11;
    message.msg.x11.event.type = type;
    message.msg.x11.event.xkey.state = state;
    return message;
  };
  SDL_SysWMmsg messages[] = {x(KeyPress, 0), x(KeymapNotify, 0), x(KeyPress, Mod1Mask), x(KeyRelease, Mod1Mask)};
  auto wm = [&](int i) {
    SDL_Event event{};
    event.type = SDL_SYSWMEVENT;
    event.syswm.msg = &messages[i];
    return event;
  };
  auto key = [](Uint32 type, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return event;
  };
  SDL_Event events[] = {wm(0), key(SDL_KEYDOWN, SDL_SCANCODE_LALT),   wm(1), key(SDL_KEYUP, SDL_SCANCODE_LALT),
                        wm(2), key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), wm(3), key(SDL_KEYUP, SDL_SCANCODE_RETURN)};
  // At once, so that nothing from the X server comes in between.
  ASSERT_EQ(SDL_PeepEvents(events, 8, SDL_ADDEVENT, 0, 0), 8) << SDL_GetError();
  const std::initializer_list<UINT> kinds = {WM_KEYDOWN, WM_SYSKEYDOWN};
  auto enter = [&] {
    for (const Logged& l : LoggedOf(kinds))
      if (l.wParam == VK_RETURN) return l;
    return Logged{};
  };
  EXPECT_TRUE(PumpUntil([&] { return enter().hwnd != nullptr; }));
  const Logged down = enter();
  EXPECT_EQ(down.hwnd, hwnd);
  EXPECT_EQ(down.message, UINT(WM_SYSKEYDOWN)) << "Enter came without Alt";
  EXPECT_NE(down.lParam & (1 << 29), 0) << "Enter's context bit says no Alt";
  // The key the user lets go of last reaches the window as let go.
  ASSERT_TRUE(Xdotool({"key", "a"}));
  EXPECT_TRUE(PumpUntil([&] {
    for (const Logged& l : LoggedOf({WM_KEYDOWN}))
      if (l.wParam == 'A') return true;
    return false;
  })) << "a plain key after the chord still comes with Alt";
  DestroyWindow(hwnd);
}

TEST(SdlInput, DraggingTheCaptionMovesTheWindowOnTheScreen) {
  NEED_XVFB();
  HWND hwnd = MakeWindow(100, 300, 160, 100, u"input-drag");
  g_caption = hwnd;
  const std::string xwindow = XWindowOf("input-drag");
  ASSERT_FALSE(xwindow.empty());
  ForgetLogged();
  // The move loop runs inside this thread's dispatch until the release, so
  // another thread plays the hand.
  std::thread hand([] {
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
    Xdotool({"mousemove", "--sync", "150", "320"});
    pause();
    Xdotool({"mousedown", "1"});
    pause();
    for (int step = 1; step <= 4; ++step) {
      Xdotool({"mousemove", "--sync", std::to_string(150 + 20 * step), std::to_string(320 + 15 * step)});
      pause();
    }
    Xdotool({"mouseup", "1"});
  });
  const bool ended = PumpUntil([&] { return WasLogged(hwnd, WM_EXITSIZEMOVE); }, 10000);
  hand.join();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(WasLogged(hwnd, WM_ENTERSIZEMOVE));
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 180);
  EXPECT_EQ(r.top, 360);
  // The desktop's window followed.
  std::string geometry;
  EXPECT_TRUE(PumpUntil([&] {
    geometry = RunTool({"xdotool", "getwindowgeometry", xwindow}).out;
    return geometry.find("Position: 180,360") != std::string::npos;
  })) << geometry;
  g_caption = nullptr;
  DestroyWindow(hwnd);
}

// A window takes the mouse while the button is down and another window takes
// the keyboard, as a menu opened by a click does: the release still reaches
// the window, and so does the next click, press and release.
TEST(SdlInput, AClickAfterTheCaptureWasTakenWithTheButtonDownArrivesWhole) {
  NEED_XVFB();
  HWND hwnd = MakeWindow(100, 300, 200, 150, u"input-held");
  ASSERT_FALSE(XWindowOf("input-held").empty());
  SetForegroundWindow(hwnd);
  ForgetLogged();
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", "150", "350", "mousedown", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return WasLogged(hwnd, WM_LBUTTONDOWN); }));
  SetCapture(hwnd);
  HWND other = MakeWindow(500, 100, 120, 80, u"input-held-other");
  ASSERT_FALSE(XWindowOf("input-held-other").empty());
  PumpUntil([] { return false; }, 500);  // the display settles the keyboard and the pointer
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  EXPECT_TRUE(PumpUntil([&] { return WasLogged(hwnd, WM_LBUTTONUP); }));
  ReleaseCapture();
  PumpUntil([] { return false; }, 500);
  // Away from the first press, so that it is not a double click.
  ForgetLogged();
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", "250", "420", "click", "1"}));
  EXPECT_TRUE(PumpUntil([&] { return WasLogged(hwnd, WM_LBUTTONUP); }));
  EXPECT_EQ(MessagesOf(LoggedOf({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP})),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  DestroyWindow(other);
  DestroyWindow(hwnd);
}

// A window takes the mouse at a press, as a slider does, another window
// shows meanwhile (a slider's drag shows its value), and the pointer is
// dragged in steps out of every window of ours and let go there: the window
// holding the capture hears the moves and the release out there, and the
// next click on it arrives whole.
TEST(SdlInput, TheCaptureWindowHearsAReleaseOutsideEveryWindow) {
  NEED_XVFB();
  HWND hwnd = MakeWindow(100, 300, 200, 100, u"input-drag-out");
  ASSERT_FALSE(XWindowOf("input-drag-out").empty());
  SetForegroundWindow(hwnd);
  ForgetLogged();
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", "150", "350", "mousedown", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return WasLogged(hwnd, WM_LBUTTONDOWN); }));
  SetCapture(hwnd);
  HWND shown = MakeWindow(500, 100, 120, 80, u"input-drag-out-shown");
  ASSERT_FALSE(XWindowOf("input-drag-out-shown").empty());
  for (int x = 200; x <= 600; x += 100) ASSERT_TRUE(Xdotool({"mousemove", "--sync", std::to_string(x), "360"}));
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  EXPECT_TRUE(PumpUntil([&] { return WasLogged(hwnd, WM_LBUTTONUP); }, 5000)) << "no release";
  const std::vector<Logged> moves = LoggedOf({WM_MOUSEMOVE}), ups = LoggedOf({WM_LBUTTONUP});
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().lParam, MAKELPARAM(500, 60));  // in the window's client coordinates
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].hwnd, hwnd);
  EXPECT_EQ(ups[0].lParam, MAKELPARAM(500, 60));
  ReleaseCapture();

  ForgetLogged();
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", "250", "330", "click", "1"}));
  EXPECT_TRUE(PumpUntil([&] { return WasLogged(hwnd, WM_LBUTTONUP); }));
  EXPECT_EQ(MessagesOf(LoggedOf({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP})),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  DestroyWindow(shown);
  DestroyWindow(hwnd);
}

TEST(SdlInput, FilesDroppedByAFileManagerArriveOnceAsWmDropFiles) {
  NEED_XVFB();
  HWND hwnd = MakeWindow(400, 300, 200, 150, u"input-drop");
  DragAcceptFiles(hwnd, TRUE);
  ASSERT_FALSE(XWindowOf("input-drop").empty());
  ForgetLogged();
  ASSERT_TRUE(DropUriList(TestXvfb().Display(), 470, 340,
                          "file:///tmp/pelko%20drop/first.ksv\r\nfile:///tmp/second.mp2\r\n"));
  EXPECT_TRUE(PumpUntil([&] { return WasLogged(hwnd, WM_DROPFILES); }));
  PumpUntil([] { return false; }, 300);  // no second delivery
  const std::vector<Logged> drops = LoggedOf({WM_DROPFILES});
  ASSERT_EQ(drops.size(), 1u);
  HDROP drop = (HDROP)drops[0].wParam;
  ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  std::u16string paths[2];
  for (UINT i = 0; i < 2; ++i) {
    paths[i].resize(DragQueryFileW(drop, i, nullptr, 0));
    DragQueryFileW(drop, i, paths[i].data(), (UINT)paths[i].size() + 1);
  }
  EXPECT_EQ(paths[0], PelkoFromNativePath("/tmp/pelko drop/first.ksv"));
  EXPECT_EQ(paths[1], PelkoFromNativePath("/tmp/second.mp2"));
  POINT at{};
  EXPECT_TRUE(DragQueryPoint(drop, &at));
  EXPECT_EQ(at.x, 70);
  EXPECT_EQ(at.y, 40);
  DragFinish(drop);
  DestroyWindow(hwnd);
}

// The shape a window sets is the pointer the X server shows, and
// ShowCursor's count hides and shows it.
TEST(SdlInput, TheCursorSetAndHiddenIsThePointerOnTheScreen) {
  NEED_XVFB();
  HWND hwnd = MakeWindow(300, 300, 160, 120, u"input-cursor");
  ASSERT_FALSE(XWindowOf("input-cursor").empty());
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", "380", "360"}));
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  PointerPicture arrow;
  EXPECT_TRUE(PumpUntil([&] {
    arrow = PointerNow(TestXvfb().Display());
    return arrow.visible;
  }));
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  EXPECT_TRUE(PumpUntil([&] {
    const PointerPicture now = PointerNow(TestXvfb().Display());
    return now.visible && now.pixels != arrow.pixels;
  }));
  ShowCursor(FALSE);
  EXPECT_TRUE(PumpUntil([&] { return !PointerNow(TestXvfb().Display()).visible; }));
  ShowCursor(TRUE);
  EXPECT_TRUE(PumpUntil([&] { return PointerNow(TestXvfb().Display()).visible; }));
  DestroyWindow(hwnd);
}

}  // namespace
