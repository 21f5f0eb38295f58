// The move/size loop DefWindowProc runs for a press on a caption or a border.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "input_window.h"
#include "user/serving_wait.h"

namespace {

using MoveSize = InputTest;

// The main window's way of moving: a press anywhere posts a caption press to
// itself, and WM_MOVING places the window under the pointer and snaps it to
// the work area's edges nearer than 10 pixels.
struct SnappingWindow {
  HWND hwnd = nullptr;
  POINT dragOffset{};

  bool Handle(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (window != hwnd) return false;
    if (message == WM_LBUTTONDOWN) {
      dragOffset = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      POINT screen = dragOffset;
      ClientToScreen(hwnd, &screen);
      PostMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    } else if (message == WM_MOVING) {
      RECT& r = *reinterpret_cast<RECT*>(lParam);
      const int width = r.right - r.left, height = r.bottom - r.top;
      POINT cursor;
      GetCursorPos(&cursor);
      r = RECT{cursor.x - dragOffset.x, cursor.y - dragOffset.y, cursor.x - dragOffset.x + width,
               cursor.y - dragOffset.y + height};
      RECT work;
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      if (std::abs(r.top - work.top) < 10) OffsetRect(&r, 0, work.top - r.top);
      if (std::abs(r.left - work.left) < 10) OffsetRect(&r, work.left - r.left, 0);
      if (std::abs(r.right - work.right) < 10) OffsetRect(&r, work.right - r.right, 0);
      if (std::abs(r.bottom - work.bottom) < 10) OffsetRect(&r, 0, work.bottom - r.bottom);
      MoveWindow(hwnd, r.left, r.top, width, height, TRUE);
    }
    return false;
  }
};

// The whole drag is queued before the loop runs: the loop reads it as it
// would read a user's hand.
void Drag(POINT from, POINT to) {
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, from.x, from.y);
  PelkoInjectMouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
  PelkoInjectKey(VK_LSHIFT, 0, TRUE, 0);  // keeps the two moves apart
  PelkoInjectKey(VK_LSHIFT, 0, FALSE, 0);
  PelkoInjectMouseMove(to.x, to.y);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, to.x, to.y);
  Pump();
}

struct SnapRow {
  POINT cursor;
  POINT expected;
  int line;
};
#define ROW(...) SnapRow{__VA_ARGS__, __LINE__}

TEST_F(MoveSize, DraggingSnapsToTheWorkAreaAt9PixelsAndNotAt10) {
  // A 320x240 window held 10 pixels into its corner; the work area is 1920x1080.
  const SnapRow rows[] = {
      ROW({19, 310}, {0, 300}),   ROW({20, 310}, {10, 300}),     ROW({300, 19}, {290, 0}),
      ROW({300, 20}, {290, 10}),  ROW({1601, 310}, {1600, 300}), ROW({1600, 310}, {1590, 300}),
      ROW({300, 841}, {290, 840}), ROW({300, 840}, {290, 830}),
  };
  for (const SnapRow& row : rows) {
    SCOPED_TRACE(row.line);
    SnappingWindow snapping;
    SetInputHook([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
      return snapping.Handle(hwnd, message, wParam, lParam);
    });
    snapping.hwnd = MakeInputWindow(200, 200, 320, 240);
    Pump();
    InputLog().clear();
    Drag(POINT{210, 210}, row.cursor);
    RECT r;
    GetWindowRect(snapping.hwnd, &r);
    EXPECT_EQ(r.left, row.expected.x);
    EXPECT_EQ(r.top, row.expected.y);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(GetCapture(), nullptr);
    auto order = TakeMessages({WM_ENTERSIZEMOVE, WM_GETMINMAXINFO, WM_EXITSIZEMOVE, WM_CAPTURECHANGED});
    EXPECT_EQ(order, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_GETMINMAXINFO, WM_CAPTURECHANGED, WM_EXITSIZEMOVE}));
    DestroyWindow(snapping.hwnd);
    SetInputHook(nullptr);
  }
}
#undef ROW

TEST_F(MoveSize, EscapePutsTheWindowBack) {
  SnappingWindow snapping;
  std::vector<LONG> moves;
  SetInputHook([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
    if (hwnd == snapping.hwnd && message == WM_MOVE) moves.push_back(GET_X_LPARAM(lParam));
    return snapping.Handle(hwnd, message, wParam, lParam);
  });
  snapping.hwnd = MakeInputWindow(200, 200, 320, 240);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, 210, 210);
  PelkoInjectMouseMove(400, 400);
  PelkoInjectKey(VK_ESCAPE, 0, TRUE, 0);
  PelkoInjectKey(VK_ESCAPE, 0, FALSE, 0);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, 400, 400);
  Pump();
  EXPECT_EQ(moves, (std::vector<LONG>{390, 200}));  // followed the pointer, then went back
  RECT r;
  GetWindowRect(snapping.hwnd, &r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 200);
  // The loop ended at Esc: what follows is ordinary input.
  EXPECT_EQ(TakeMessages({WM_EXITSIZEMOVE, WM_MOVING, WM_LBUTTONUP}),
            (std::vector<UINT>{WM_MOVING, WM_EXITSIZEMOVE, WM_LBUTTONUP}));
  DestroyWindow(snapping.hwnd);
  SetInputHook(nullptr);
}

TEST_F(MoveSize, SizingFollowsTheGrabbedEdgeWithinTheLimitsTheWindowSets) {
  HWND w = nullptr;
  SetInputHook([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (hwnd != w) return false;
    if (message == WM_NCHITTEST) {
      RECT r;
      GetWindowRect(hwnd, &r);
      const bool corner = GET_X_LPARAM(lParam) >= r.right - 5 && GET_Y_LPARAM(lParam) >= r.bottom - 5;
      result = corner ? HTBOTTOMRIGHT : HTCLIENT;
      return true;
    }
    if (message == WM_GETMINMAXINFO) {
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{200, 150};
      return true;
    }
    if (message == WM_SIZING) {
      EXPECT_EQ(wParam, (WPARAM)WMSZ_BOTTOMRIGHT);
      RECT& r = *reinterpret_cast<RECT*>(lParam);
      r.bottom = r.top + (r.right - r.left) * 3 / 4;  // keeps 4:3
      return true;
    }
    return false;
  });
  w = MakeInputWindow(200, 200, 320, 240);
  Drag(POINT{518, 438}, POINT{618, 438});
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right - r.left, 420);
  EXPECT_EQ(r.bottom - r.top, 315);
  auto sizes = TakeLogged({WM_SIZE});
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().lParam, MAKELPARAM(420, 315));
  // Smaller than the least tracking size it does not get.
  Drag(POINT{r.right - 2, r.bottom - 2}, POINT{250, 250});
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 150);
  DestroyWindow(w);
  SetInputHook(nullptr);
}

TEST_F(MoveSize, WithoutFullWindowDragTheWindowMovesOnlyWhenReleased) {
  BOOL full = FALSE;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0));
  EXPECT_TRUE(full);
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0));
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0));
  EXPECT_FALSE(full);
  HWND w = nullptr;
  std::vector<LONG> leftWhileMoving;
  SetInputHook([&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (hwnd != w) return false;
    if (message == WM_NCHITTEST) {
      result = HTCAPTION;
      return true;
    }
    if (message == WM_MOVING) {
      RECT r;
      GetWindowRect(hwnd, &r);
      leftWhileMoving.push_back(r.left);
    }
    return false;
  });
  w = MakeInputWindow(200, 200, 320, 240);
  Drag(POINT{250, 250}, POINT{350, 260});
  EXPECT_EQ(leftWhileMoving, (std::vector<LONG>{200, 200}));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 210);
  SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
  DestroyWindow(w);
  SetInputHook(nullptr);
}

// A window of another thread, as the picture over the main window is.
std::atomic<bool> g_otherThreadReleased{false};

LRESULT CALLBACK OtherThreadProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONUP) g_otherThreadReleased = true;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Shows a window of its own over the point the press was at, lets the button
// go there and reads the release.
DWORD WINAPI ReleaseOverAnotherThreadsWindow(LPVOID) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = OtherThreadProc;
  windowClass.lpszClassName = u"MoveSizeOtherThread";
  RegisterClassW(&windowClass);
  HWND over = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"MoveSizeOtherThread", u"", WS_POPUP, 200, 200, 40,
                              40, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(over, SW_SHOWNA);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, 210, 210);
  MSG msg;
  for (int i = 0; i < 2000 && !g_otherThreadReleased; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(5);
  }
  DestroyWindow(over);
  UnregisterClassW(u"MoveSizeOtherThread", nullptr);
  return 0;
}

// The press read here, its release taken by another thread's window that came
// under the pointer between the two: no release will come to this thread, and
// the loop the press starts ends rather than wait for one.
TEST_F(MoveSize, ALoopWhoseReleaseWentToAnotherThreadsWindowEnds) {
  SnappingWindow snapping;
  int exits = 0;
  SetInputHook([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
    if (hwnd == snapping.hwnd && message == WM_EXITSIZEMOVE) ++exits;
    return snapping.Handle(hwnd, message, wParam, lParam);
  });
  snapping.hwnd = MakeInputWindow(200, 200, 320, 240);
  Pump();
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, 210, 210);
  MSG msg{};
  while (msg.message != WM_LBUTTONDOWN && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  ASSERT_EQ(msg.message, (UINT)WM_LBUTTONDOWN);  // the caption press it posts waits
  g_otherThreadReleased = false;
  HANDLE other = CreateThread(nullptr, 0, ReleaseOverAnotherThreadsWindow, nullptr, 0, nullptr);
  PelkoWaitServingSentMessages(1, &other, INFINITE);
  CloseHandle(other);
  ASSERT_TRUE(g_otherThreadReleased);
  // A loop left waiting is ended by Esc from outside, so that the run goes on.
  HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> stuck{false};
  std::thread guard([&] {
    if (WaitForSingleObject(ended, 20000) == WAIT_TIMEOUT) {
      stuck = true;
      PostMessageW(snapping.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    }
  });
  Pump();
  SetEvent(ended);
  guard.join();
  CloseHandle(ended);
  EXPECT_FALSE(stuck) << "the loop waited for a release that went to another thread";
  EXPECT_EQ(exits, 1);  // the loop did start
  EXPECT_EQ(GetCapture(), nullptr);
  DestroyWindow(snapping.hwnd);
  SetInputHook(nullptr);
}

}  // namespace
