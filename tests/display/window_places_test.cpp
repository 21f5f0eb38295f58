// Where a top-level window is after the program or the desktop moved or
// sized it, and what the window was told. Built twice: without a window
// manager, where another program's configure (xdotool) moves the window at
// once, and with openbox (test_display_window_places_managed), which carries
// out such a configure itself and moves windows on its own (Alt-drag).
//
// The platform, with and without a window manager:
//
// | who changes the window                        | the window gets                                      | GetWindowRect, the screen after |
// |-----------------------------------------------|------------------------------------------------------|---------------------------------|
// | the program: MoveWindow, SetWindowPos         | WM_WINDOWPOSCHANGED, WM_MOVE; WM_SIZE if sized       | what it asked                   |
// | the program, many moves in a row              | one WM_MOVE each, none echoed back by the desktop    | the last asked                  |
// | the desktop: a move (xdotool, Alt-drag)       | WM_WINDOWPOSCHANGED, WM_MOVE, no WM_SIZE             | where the screen shows it       |
// | the desktop: a size                           | WM_WINDOWPOSCHANGED, WM_SIZE (SIZE_RESTORED)         | the size the screen shows       |
// | the desktop: a size the window refuses        | WM_WINDOWPOSCHANGING only                            | the window's own size, also on  |
// |   in WM_WINDOWPOSCHANGING                     |                                                      |   the screen again              |
//
// Under openbox a size asked of a window that does not size itself is
// refused by the manager (its size hints are fixed), as a window without a
// sizing border keeps its size on the platform: nothing changes.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sdl_test_support.h"
#include "x_probe.h"

namespace {

constexpr char kTitle[] = "places-main";
constexpr int kDesktopMs = 15000;
// What a person waits before taking an unchanged screen as the answer; late
// echoes of the program's own moves would come within it.
constexpr int kSettleMs = 1000;

#ifdef TEST_WINDOW_MANAGER
constexpr bool kManaged = true;
#else
constexpr bool kManaged = false;
#endif

std::atomic<int> g_changed{0}, g_moves{0}, g_sizes{0};
std::atomic<bool> g_keepsSize{false};  // refuses any size in WM_WINDOWPOSCHANGING

LRESULT CALLBACK PlacesProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WINDOWPOSCHANGING:
      if (g_keepsSize) {
        RECT now{};
        GetWindowRect(hwnd, &now);
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        pos->cx = now.right - now.left;
        pos->cy = now.bottom - now.top;
      }
      break;
    case WM_WINDOWPOSCHANGED: ++g_changed; break;
    case WM_MOVE: ++g_moves; break;
    case WM_SIZE:
      if (wParam == SIZE_RESTORED) ++g_sizes;
      break;
    case WM_PAINT: PaintInOneColour(hwnd, RGB(40, 120, 200)); return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow() {
  return MakeTestWindow(PlacesProc, u"PelkoWindowPlacesTest", u"places-main", WS_POPUP | WS_VISIBLE, 120, 100, 300, 200);
}

std::vector<int> RectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

std::vector<int> LayerRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return RectOf(r);
}

std::string Show(const std::vector<int>& r) {
  std::string text;
  for (int v : r) text += std::to_string(v) + " ";
  return text;
}

struct Row {
  int line;
  const char* who;
  std::function<void(HWND, unsigned long)> change;
  std::function<RECT(const RECT&)> expected;  // from the rectangle before
  bool moves, sizes;
  bool managedOnly = false;
  int exactMoves = -1;  // the program's own moves: exactly this many WM_MOVE
  int exactSizes = -1;  // and sizes: exactly this many WM_SIZE (none told back)
};
#define ROW(...) Row{__LINE__, __VA_ARGS__}

void Tool(const std::vector<std::string>& args) { ASSERT_EQ(RunTool(args).exitCode, 0) << args.front(); }

RECT At(const RECT& r, int x, int y) { return RECT{x, y, x + r.right - r.left, y + r.bottom - r.top}; }
RECT Sized(const RECT& r, int w, int h) { return RECT{r.left, r.top, r.left + w, r.top + h}; }

void SizeBy(HWND w, int width, int height) {
  SetWindowPos(w, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The display hands the desktop's place to the window as a message sent to
// its thread; this waits, without reading messages, until one is there.
bool DesktopPlaceWaits() {
  for (int waited = 0; waited < kDesktopMs; waited += 10) {
    if (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) != 0) return true;
    Sleep(10);
  }
  return false;
}

// What the display asks of the X server while it is held waits behind the
// hold; this leaves the display the time to ask. A display that asks later
// still asks after the hold's own request.
constexpr int kDisplayAsksMs = 300;

}  // namespace

TEST(WindowPlaces, TheWindowIsWhereTheScreenShowsItAndWasToldSo) {
  NEED_XVFB();
  if (kManaged) {
    ASSERT_TRUE(TestWindowManagerReady()) << "the window manager does not run (its package?)";
  }
  HWND main = MakeWindow();
  ASSERT_NE(main, nullptr);
  SetForegroundWindow(main);
  unsigned long xid = 0;
  ASSERT_TRUE(PumpUntil(
      [&] {
        const ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name", kTitle});
        xid = std::strtoul(found.out.c_str(), nullptr, 10);
        return found.exitCode == 0 && !ScreenRectOf(TestXvfb().Display(), xid).empty();
      },
      kDesktopMs))
      << "the window never showed";
  // Under a manager its placement at the first show counts too; the rows start from wherever that left it.
  PumpUntil([&] { return ScreenRectOf(TestXvfb().Display(), xid) == LayerRect(main); }, kDesktopMs);

  const Row rows[] = {
      ROW("the program moves it", [](HWND w, unsigned long) { MoveWindow(w, 150, 120, 300, 200, TRUE); },
          [](const RECT& r) { return At(r, 150, 120); }, true, false),
      ROW("the program sizes it",
          [](HWND w, unsigned long) { SetWindowPos(w, nullptr, 0, 0, 340, 220, SWP_NOMOVE | SWP_NOZORDER); },
          [](const RECT& r) { return Sized(r, 340, 220); }, false, true),
      ROW("the program moves it ten times in a row",
          [](HWND w, unsigned long) {
            for (int i = 1; i <= 10; ++i) MoveWindow(w, 100 + 13 * i, 90 + 7 * i, 340, 220, TRUE);
          },
          [](const RECT& r) { return At(r, 230, 160); }, true, false, false, 10),
      ROW("the desktop moves it (xdotool windowmove)",
          [](HWND, unsigned long x) { Tool({"xdotool", "windowmove", std::to_string(x), "260", "300"}); },
          [](const RECT& r) { return At(r, 260, 300); }, true, false),
      // A move by the desktop and a size the program asked meet: the move
      // changes the place only, the size stays the program's, and the
      // window is told its old size back at no point.
      ROW("the desktop moves it, and the program sizes it before it took the move",
          [](HWND w, unsigned long x) {
            Tool({"xdotool", "windowmove", std::to_string(x), "180", "240"});
            ASSERT_TRUE(DesktopPlaceWaits()) << "the display handed no place";
            SizeBy(w, 360, 230);
          },
          [](const RECT& r) { return Sized(At(r, 180, 240), 360, 230); }, true, true, false, -1, 1),
      ROW("the desktop moves it, and the program sizes it before the display saw the move",
          [](HWND w, unsigned long x) {
            ServerHold hold(TestXvfb().Display());
            SizeBy(w, 320, 210);
            Sleep(kDisplayAsksMs);
            hold.Move(x, 220, 270);
          },
          [](const RECT& r) { return Sized(At(r, 220, 270), 320, 210); }, true, true, false, -1, 1),
      ROW("the program moves it, and the desktop sizes it before the display saw the move",
          [](HWND w, unsigned long x) {
            ServerHold hold(TestXvfb().Display());
            SetWindowPos(w, nullptr, 160, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            Sleep(kDisplayAsksMs);
            hold.Size(x, 380, 250);
          },
          [](const RECT& r) { return kManaged ? At(r, 160, 200) : Sized(At(r, 160, 200), 380, 250); }, true,
          !kManaged),
      ROW("the desktop sizes it (xdotool windowsize)",
          [](HWND, unsigned long x) { Tool({"xdotool", "windowsize", std::to_string(x), "420", "260"}); },
          [](const RECT& r) { return kManaged ? r : Sized(r, 420, 260); }, false, !kManaged),
      ROW("the desktop sizes it, the window refuses",
          [](HWND, unsigned long x) {
            g_keepsSize = true;
            Tool({"xdotool", "windowsize", std::to_string(x), "200", "150"});
          },
          [](const RECT& r) { return r; }, false, false),
      ROW("the window manager's own move (Alt-drag)",
          [](HWND w, unsigned long) {
            RECT r{};
            GetWindowRect(w, &r);
            const int x = r.left + 40, y = r.top + 40;
            Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "keydown", "alt", "mousedown", "1",
                  "mousemove", std::to_string(x + 30), std::to_string(y + 20), "sleep", "0.2", "mousemove",
                  std::to_string(x + 90), std::to_string(y + 60), "sleep", "0.2", "mouseup", "1", "keyup", "alt"});
          },
          [](const RECT& r) { return At(r, r.left + 90, r.top + 60); }, true, false, true),
  };
  for (const Row& row : rows) {
    if (row.managedOnly && !kManaged) continue;
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.who);
    PumpUntil([] { return false; }, kSettleMs / 2);
    RECT before{};
    GetWindowRect(main, &before);
    g_changed = g_moves = g_sizes = 0;
    row.change(main, xid);
    const std::vector<int> expected = RectOf(row.expected(before));
    const bool there = PumpUntil(
        [&] { return ScreenRectOf(TestXvfb().Display(), xid) == expected && LayerRect(main) == expected; },
        kDesktopMs);
    PumpUntil([] { return false; }, kSettleMs);  // late reports, and set-backs, come in here
    g_keepsSize = false;
    EXPECT_TRUE(there) << "screen " << Show(ScreenRectOf(TestXvfb().Display(), xid)) << "window "
                       << Show(LayerRect(main)) << "expected " << Show(expected);
    EXPECT_EQ(ScreenRectOf(TestXvfb().Display(), xid), expected) << "the screen";
    EXPECT_EQ(LayerRect(main), expected) << "GetWindowRect";
    RECT client{};
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, expected[2] - expected[0]) << "GetClientRect";
    EXPECT_EQ(client.bottom, expected[3] - expected[1]) << "GetClientRect";
    EXPECT_EQ(g_moves > 0, row.moves) << g_moves << " WM_MOVE";
    EXPECT_EQ(g_sizes > 0, row.sizes) << g_sizes << " WM_SIZE";
    EXPECT_EQ(g_changed > 0, row.moves || row.sizes) << g_changed << " WM_WINDOWPOSCHANGED";
    if (row.exactMoves >= 0) {
      EXPECT_EQ(g_moves, row.exactMoves) << "a move of its own came back";
    }
    if (row.exactSizes >= 0) {
      EXPECT_EQ(g_sizes, row.exactSizes) << "the window was told a size it did not ask";
    }
  }
  DestroyWindow(main);
}
