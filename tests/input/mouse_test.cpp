// The mouse: where clicks go, double clicks, capture, leave and hover, the
// wheel and the cursor.
#include <gtest/gtest.h>

#include <thread>

#include "input_window.h"
#include "kernel/clock.h"
#include "user/hit_test.h"

namespace {

using Mouse = InputTest;

// One case of the double click test: a run of presses at one place and the button messages it must
// give, in order. The fields are filled by position, so their order has to match the rows below.
struct ClickRow {
  bool doubleClicks;
  int clicks;
  // Added to the x of the clicks after the first. It does not add up: a third click lands where
  // the second did.
  int secondDx;
  int waitMs;
  int hit;  // what the window answers to WM_NCHITTEST
  PelkoMouseButton button;
  std::vector<UINT> expected;
  int line;
};
// Puts the row's own source line in the last field, so that a failure names the row. That is why
// `line` has to stay last in the struct.
#define ROW(...) ClickRow{__VA_ARGS__, __LINE__}

TEST_F(Mouse, DoubleClicksOnlyForClassesThatAskAndOnlyCloseInTimeAndPlace) {
  const PelkoMouseButton L = PELKO_BUTTON_LEFT;
  // The near and far rows press at 150 and then at 152 or 153: two pixels apart still makes a
  // double click, three does not. The row of three clicks shows that a double click ends the
  // series, so the third press is a plain down again.
  const ClickRow rows[] = {
      ROW(true, 2, 0, 0, HTCLIENT, L, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}),
      ROW(false, 2, 0, 0, HTCLIENT, L, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}),
      ROW(true, 2, 0, 600, HTCLIENT, L, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}),
      ROW(true, 2, 2, 0, HTCLIENT, L, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}),
      ROW(true, 2, 3, 0, HTCLIENT, L, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}),
      ROW(true, 3, 0, 0, HTCLIENT, L,
          {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}),
      ROW(true, 2, 0, 0, HTCLIENT, PELKO_BUTTON_RIGHT, {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP}),
      // The frame has double clicks whatever the class says.
      ROW(false, 2, 0, 0, HTBORDER, L, {WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP}),
  };
  for (const ClickRow& row : rows) {
    SCOPED_TRACE(row.line);
    // Returning true makes `result` the window's answer; false leaves the message to the usual
    // handling. The hook holds a reference to `row`, so it is taken away at the end of the pass,
    // before that row is gone.
    SetInputHook([&](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
      if (message != WM_NCHITTEST) return false;
      result = row.hit;
      return true;
    });
    HWND w = MakeInputWindow(100, 100, 200, 100, nullptr, row.doubleClicks);
    for (int i = 0; i < row.clicks; ++i) {
      if (i > 0 && row.waitMs > 0) {
        PelkoSetClockSpeed(20);  // time passes between the clicks without the test waiting it out
        PelkoSleep(row.waitMs);
        PelkoSetClockSpeed(1);
      }
      Click(150 + (i > 0 ? row.secondDx : 0), 150, row.button);
    }
    Pump();
    // Client and frame messages are taken together, so a press that went to the wrong part of the
    // window shows up as a difference instead of being passed over.
    EXPECT_EQ(TakeMessages({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                            WM_RBUTTONDBLCLK, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK}),
              row.expected);
    DestroyWindow(w);
    SetInputHook(nullptr);
  }
}
#undef ROW

// One drag from the client area to the top edge. The press at y 140 is below the 110 limit and
// counts as client; the move and the release at y 105 are above it and count as border.
TEST_F(Mouse, ClientMessagesCarryClientPointsNonClientOnesScreenPointsAndTheHitCode) {
  SetInputHook([](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    if (message != WM_NCHITTEST) return false;
    result = GET_Y_LPARAM(lParam) < 110 ? HTBORDER : HTCLIENT;  // a 10-pixel top edge
    return true;
  });
  HWND w = MakeInputWindow(100, 100, 200, 100);
  // Ctrl is held through the drag so that the press has a modifier to report in its wParam.
  PelkoInjectKey(VK_LCONTROL, 0, TRUE, 0);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, 130, 140);
  PelkoInjectMouseMove(131, 105);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, 131, 105);
  PelkoInjectKey(VK_LCONTROL, 0, FALSE, 0);
  Pump();
  auto seen = TakeLogged({WM_LBUTTONDOWN, WM_NCMOUSEMOVE, WM_NCLBUTTONUP});
  ASSERT_EQ(seen.size(), 3u);
  // The button going down is already counted among the held buttons of its own message.
  EXPECT_EQ(seen[0].wParam, (WPARAM)(MK_LBUTTON | MK_CONTROL));
  // The window starts at (100, 100), so the screen point (130, 140) becomes (30, 40).
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(30, 40));
  EXPECT_EQ(seen[1].wParam, (WPARAM)HTBORDER);
  EXPECT_EQ(seen[1].lParam, MAKELPARAM(131, 105));
  EXPECT_EQ(seen[2].message, (UINT)WM_NCLBUTTONUP);
  POINT at{};
  EXPECT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, 131);
  EXPECT_EQ(at.y, 105);
  DestroyWindow(w);
  SetInputHook(nullptr);
}

// The window under the pointer changes during the drag, but the one that took the capture on the
// press goes on getting the messages until it lets go on the release.
TEST_F(Mouse, CaptureKeepsTheMouseAcrossWindowsUntilReleased) {
  HWND a = MakeInputWindow(100, 100, 100, 100);
  HWND b = MakeInputWindow(300, 100, 100, 100);
  // Starts as a real window, so the null checked later can only have been written by the other
  // thread.
  HWND otherThreadSees = a;
  SetInputHook([&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT&) {
    if (hwnd == a && message == WM_LBUTTONDOWN) {
      EXPECT_EQ(SetCapture(a), nullptr);
      EXPECT_EQ(GetCapture(), a);
      // Joined at once, inside the handler: the capture is still held while the other thread asks,
      // and its answer is written before anyone reads it.
      std::thread([&] { otherThreadSees = GetCapture(); }).join();
    }
    if (hwnd == a && message == WM_LBUTTONUP) ReleaseCapture();
    return false;
  });
  // All three events are injected before the pump, when nobody has the capture yet. The later move
  // still reaches `a`, so its target is settled when it is read, after the press has been handled.
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, 150, 150);
  PelkoInjectMouseMove(350, 160);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, 350, 160);
  Pump();
  EXPECT_EQ(otherThreadSees, nullptr);  // the capture is its own thread's
  auto seen = TakeLogged({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CAPTURECHANGED});
  // The press at a new place brings a move first. The last move, to `b`, comes after the release,
  // because the pointer is then over `b` and nothing holds it back.
  const std::vector<std::pair<HWND, UINT>> order = {{a, WM_MOUSEMOVE},     {a, WM_LBUTTONDOWN},
                                                    {a, WM_MOUSEMOVE},     {a, WM_LBUTTONUP},
                                                    {a, WM_CAPTURECHANGED}, {b, WM_MOUSEMOVE}};
  ASSERT_EQ(seen.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(seen[i].hwnd, order[i].first) << i;
    EXPECT_EQ(seen[i].message, order[i].second) << i;
  }
  // 350 - 100 = 250 and 160 - 100 = 60, though `a` is just 100 pixels wide.
  EXPECT_EQ(seen[2].lParam, MAKELPARAM(250, 60));  // outside the capturing window, in its coordinates
  // Zero because the capture was released and no other window took it.
  EXPECT_EQ(seen[4].lParam, 0);
  EXPECT_EQ(GetCapture(), nullptr);

  // Taking the capture from another window tells the one that had it.
  SetInputHook(nullptr);
  SetCapture(a);
  SetCapture(b);
  // Nothing is pumped before this: the message has to reach `a` during the SetCapture call itself.
  auto changed = TakeLogged({WM_CAPTURECHANGED});
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].hwnd, a);
  EXPECT_EQ(changed[0].lParam, (LPARAM)b);
  ReleaseCapture();
  Pump();
  DestroyWindow(a);
  DestroyWindow(b);
  // The release and the destruction can log more messages, which this test does not look at.
  InputLog().clear();
}

// Pumps until a message of the kind arrived or a second passed.
bool PumpUntil(UINT message) {
  // Messages stay in the log for the caller to take. One of the kind that is already there ends
  // the wait after the first pump, so old ones have to be taken beforehand.
  const uint64_t end = PelkoNow() + 1000;
  while (PelkoNow() < end) {
    // Waits in steps of at most 50 ms, so the deadline is looked at even when no input comes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Pump();
    for (const Seen& s : InputLog())
      if (s.message == message) return true;
  }
  return false;
}

// A tracking request is used up by the message it gives. Hover and leave are asked for together
// but are used up separately: the leave still comes after the hover has fired.
TEST_F(Mouse, LeaveAndHoverComeOnceEach) {
  HWND a = MakeInputWindow(100, 100, 100, 100);
  HWND b = MakeInputWindow(300, 100, 100, 100);
  auto track = [](HWND hwnd, DWORD flags, DWORD hoverTime = HOVER_DEFAULT) {
    TRACKMOUSEEVENT t{sizeof t, flags, hwnd, hoverTime};
    return TrackMouseEvent(&t);
  };
  // The pointer has to be on `a` before tracking starts, or the leave would come at once, as it
  // does for `b` at the end.
  PelkoInjectMouseMove(120, 130);
  Pump();
  ASSERT_TRUE(track(a, TME_LEAVE | TME_HOVER, 30));
  TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
  ASSERT_TRUE(TrackMouseEvent(&query));
  EXPECT_EQ(query.hwndTrack, a);
  EXPECT_EQ(query.dwFlags, (DWORD)(TME_LEAVE | TME_HOVER));
  EXPECT_EQ(query.dwHoverTime, 30u);
  ASSERT_TRUE(PumpUntil(WM_MOUSEHOVER));
  // Twice the hover time of 30 ms with the pointer at rest, long enough for a second hover to show
  // if there were one.
  PelkoSleep(60);
  Pump();
  auto hovers = TakeLogged({WM_MOUSEHOVER});
  ASSERT_EQ(hovers.size(), 1u);
  EXPECT_EQ(hovers[0].lParam, MAKELPARAM(20, 30));

  PelkoInjectMouseMove(150, 150);  // still inside: no leave
  Pump();
  EXPECT_TRUE(TakeMessages({WM_MOUSELEAVE}).empty());
  // Both moves are outside `a`, and together they may give just one leave.
  PelkoInjectMouseMove(350, 150);
  PelkoInjectMouseMove(360, 150);
  Pump();
  auto leaves = TakeLogged({WM_MOUSELEAVE});
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0].hwnd, a);

  // Cancelled tracking gives nothing; tracking a window the pointer is not on
  // gives the leave at once.
  ASSERT_TRUE(track(b, TME_LEAVE));
  // The pointer is at (360, 150), inside `b`, so this tracking is still waiting when it is
  // cancelled. The move off `b` that follows would otherwise give a leave.
  ASSERT_TRUE(track(b, TME_LEAVE | TME_CANCEL));
  PelkoInjectMouseMove(150, 150);
  Pump();
  EXPECT_TRUE(TakeMessages({WM_MOUSELEAVE}).empty());
  // The pointer is now over `a`, so `b` is already left when the request is made.
  ASSERT_TRUE(track(b, TME_LEAVE));
  Pump();
  leaves = TakeLogged({WM_MOUSELEAVE});
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0].hwnd, b);
  DestroyWindow(a);
  DestroyWindow(b);
}

// A run of unread moves is read as one, at its last point, but a button event between moves splits
// the run so that the order of move and press is kept.
TEST_F(Mouse, MovesNotYetReadMergeIntoTheLast) {
  HWND w = MakeInputWindow(100, 100, 200, 200);
  // Nine moves, from 110 to 190. The one that is read is at 190, which is 90 in the window.
  for (int x = 110; x < 200; x += 10) PelkoInjectMouseMove(x, 150);
  // The high word tells what is in the queue now; the low word would tell what was added since the
  // last look.
  EXPECT_NE(HIWORD(GetQueueStatus(QS_MOUSEMOVE)), 0);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, 190, 150);
  PelkoInjectMouseMove(195, 150);
  PelkoInjectMouseMove(196, 151);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, 196, 151);
  Pump();
  auto seen = TakeLogged({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
  const std::vector<std::pair<UINT, LPARAM>> expected = {{WM_MOUSEMOVE, MAKELPARAM(90, 50)},
                                                         {WM_LBUTTONDOWN, MAKELPARAM(90, 50)},
                                                         {WM_MOUSEMOVE, MAKELPARAM(96, 51)},
                                                         {WM_LBUTTONUP, MAKELPARAM(96, 51)}};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].message, expected[i].first) << i;
    EXPECT_EQ(seen[i].lParam, expected[i].second) << i;
  }
  DestroyWindow(w);
}

// Both children cover the screen from 110 to 210 each way, so a click at (150, 150) is on both,
// and which one gets it depends on what is changed before the click.
TEST_F(Mouse, HitTestingHonoursRegionsTransparentAndDisabledWindows) {
  HWND parent = MakeInputWindow(100, 100, 300, 200);
  HWND top = MakeInputWindow(10, 10, 100, 100, parent);    // over `below`
  HWND below = MakeInputWindow(10, 10, 100, 100, parent);
  bool topTransparent = false;
  SetInputHook([&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message == WM_NCHITTEST && hwnd == top && topTransparent) {
      result = HTTRANSPARENT;
      return true;
    }
    return false;
  });
  auto clickedWindow = [&](int x, int y) {
    Click(x, y);
    Pump();
    auto downs = TakeLogged({WM_LBUTTONDOWN});
    // Null unless exactly one press was logged, so a click that reached two windows, or none,
    // fails the comparison.
    return downs.size() == 1 ? downs[0].hwnd : nullptr;

  };
  EXPECT_EQ(clickedWindow(150, 150), top);
  topTransparent = true;
  EXPECT_EQ(clickedWindow(150, 150), below);
  topTransparent = false;
  // Outside its region the window is not there.
  SetWindowRgn(top, CreateRectRgn(0, 0, 20, 20), FALSE);
  // The region is counted from the window's corner at (110, 110): (112, 112) is 2 pixels in and
  // inside the 20 by 20 square, (150, 150) is 40 pixels in and outside it. The system owns the
  // region once it is set, so it is not deleted here.
  EXPECT_EQ(clickedWindow(112, 112), top);
  EXPECT_EQ(clickedWindow(150, 150), below);
  // A disabled child gives its clicks to its parent; a disabled window takes none.
  EnableWindow(below, FALSE);
  // The region still keeps `top` out of the way here, so the disabled `below` is the next one hit.
  EXPECT_EQ(clickedWindow(150, 150), parent);
  EnableWindow(parent, FALSE);
  Click(150, 150);
  Pump();
  EXPECT_TRUE(TakeMessages({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
  Click(151, 150);
  Pump();
  // A disabled window is still asked about the cursor, with HTERROR as the hit code. The press is
  // in the list too, so one that arrived after the question would be the last entry and fail the
  // check.
  auto asks = TakeLogged({WM_SETCURSOR, WM_LBUTTONDOWN});
  ASSERT_FALSE(asks.empty());
  EXPECT_EQ(asks.back().hwnd, parent);
  EXPECT_EQ(LOWORD(asks.back().lParam), (WORD)HTERROR);
  DestroyWindow(parent);
  SetInputHook(nullptr);
}

// The pointer is over `elsewhere` both times, but the focus decides. The default handling then
// hands the message to the parent, so each wheel event is seen twice, child first.
TEST_F(Mouse, WheelsGoToTheFocusAndUpToTheParents) {
  HWND parent = MakeInputWindow(100, 100, 300, 200);
  HWND child = MakeInputWindow(10, 10, 50, 50, parent);
  HWND elsewhere = MakeInputWindow(600, 100, 100, 100);
  SetFocus(child);
  // Two notches of 120 towards the user, delivered as a single message.
  PelkoInjectMouseWheel(-240, 650, 150);  // over another window: still the focus's
  PelkoInjectMouseHWheel(120, 660, 150);  // the sideways wheel, to the right
  Pump();
  auto seen = TakeLogged({WM_MOUSEWHEEL, WM_MOUSEHWHEEL});
  ASSERT_EQ(seen.size(), 4u);
  const std::pair<HWND, UINT> order[] = {
      {child, WM_MOUSEWHEEL}, {parent, WM_MOUSEWHEEL}, {child, WM_MOUSEHWHEEL}, {parent, WM_MOUSEHWHEEL}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].hwnd, order[i].first) << i;
    EXPECT_EQ(seen[i].message, order[i].second) << i;
  }
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[0].wParam), -240);
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(650, 150));  // on the screen
  // The parent gets the same delta and keys as the child did.
  EXPECT_EQ(seen[1].wParam, seen[0].wParam);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[2].wParam), 120);
  EXPECT_EQ(seen[2].lParam, MAKELPARAM(660, 150));
  EXPECT_EQ(seen[3].wParam, seen[2].wParam);
  DestroyWindow(parent);
  DestroyWindow(elsewhere);
}

TEST_F(Mouse, SetCursorAsksTheParentFirstThenTakesTheClassCursor) {
  HWND parent = MakeInputWindow(100, 100, 300, 200);
  HWND child = MakeInputWindow(10, 10, 50, 50, parent);
  const HCURSOR classCursor = reinterpret_cast<HCURSOR>(0x5150);
  const HCURSOR before = GetCursor();
  // This changes the class, so other windows of the class would get the cursor too. It is put back
  // through `child`, which has to happen before the windows are destroyed.
  const ULONG_PTR old = SetClassLongPtrW(child, GCLP_HCURSOR, (LONG_PTR)classCursor);
  bool parentDecides = true;
  SetInputHook([&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT& result) {
    // The child's own message is let through to the default handling, because that is what asks
    // the parent. TRUE from the parent ends the matter there.
    if (message != WM_SETCURSOR || hwnd != parent || !parentDecides) return false;
    result = TRUE;
    return true;
  });
  SetCursor(before);
  PelkoInjectMouseMove(120, 120);
  Pump();
  // Unchanged, so the class cursor was not used once the parent had answered.
  EXPECT_EQ(GetCursor(), before);
  parentDecides = false;
  PelkoInjectMouseMove(121, 121);
  Pump();
  EXPECT_EQ(GetCursor(), classCursor);
  auto asks = TakeLogged({WM_SETCURSOR});
  ASSERT_GE(asks.size(), 2u);
  EXPECT_EQ(asks.back().hwnd, parent);  // asked by the child's default handling
  EXPECT_EQ(LOWORD(asks.back().lParam), (WORD)HTCLIENT);
  // The high word names the mouse message that caused the question, the low word the hit code
  // found for the child.
  EXPECT_EQ(HIWORD(asks.back().lParam), (WORD)WM_MOUSEMOVE);
  SetClassLongPtrW(child, GCLP_HCURSOR, (LONG_PTR)old);
  SetCursor(before);
  DestroyWindow(parent);
  SetInputHook(nullptr);
}

// One point for PelkoFrameHitTest and the hit code a window of that style must give for it.
struct FrameRow {
  DWORD style;
  POINT point;
  int expected;
  int line;
};
#define ROW(...) FrameRow{__VA_ARGS__, __LINE__}

// The function is given the rectangles directly, so no window is made. The right and bottom edges
// are outside: x 400 is nowhere, x 398 is the right border. A corner reaches along the edge past
// the frame's own thickness: x 120 at the top is still the corner, x 130 is not. Without a sizing
// frame the edge is a plain border.
TEST_F(Mouse, FrameHitCodesFollowTheStyle) {
  // A 300x200 window with a 4-pixel sizing frame and a 19-pixel caption.
  const RECT window{100, 100, 400, 300}, client{104, 127, 396, 296};
  const DWORD sizable = WS_OVERLAPPEDWINDOW;
  const FrameRow rows[] = {
      ROW(sizable, {200, 200}, HTCLIENT),     ROW(sizable, {99, 200}, HTNOWHERE),
      ROW(sizable, {400, 200}, HTNOWHERE),    ROW(sizable, {101, 200}, HTLEFT),
      ROW(sizable, {398, 200}, HTRIGHT),      ROW(sizable, {200, 101}, HTTOP),
      ROW(sizable, {200, 298}, HTBOTTOM),     ROW(sizable, {101, 101}, HTTOPLEFT),
      ROW(sizable, {120, 101}, HTTOPLEFT),    ROW(sizable, {130, 101}, HTTOP),
      ROW(sizable, {398, 101}, HTTOPRIGHT),   ROW(sizable, {101, 298}, HTBOTTOMLEFT),
      ROW(sizable, {398, 298}, HTBOTTOMRIGHT), ROW(sizable, {200, 110}, HTCAPTION),
      ROW(WS_CAPTION, {101, 200}, HTBORDER),  ROW(WS_CAPTION, {200, 110}, HTCAPTION),
      ROW(WS_POPUP | WS_BORDER, {200, 110}, HTBORDER),
  };
  for (const FrameRow& row : rows)
    EXPECT_EQ(PelkoFrameHitTest(window, client, row.style, row.point), row.expected) << "line " << row.line;
}
#undef ROW

// A right click asks the window under it for its menu, and a child that has
// none passes the question to its parent, with the screen point.
TEST_F(Mouse, ARightClickAsksForTheMenuUpThroughTheParents) {
  HWND parent = MakeInputWindow(100, 100, 200, 200);
  HWND child = MakeInputWindow(20, 30, 50, 50, parent);
  Pump();
  // Drops what making the windows logged, so that what follows comes from the click.
  InputLog().clear();
  Click(130, 140, PELKO_BUTTON_RIGHT);
  Pump();
  const std::vector<Seen> asked = TakeLogged({WM_CONTEXTMENU});
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].hwnd, child);
  EXPECT_EQ(asked[1].hwnd, parent);
  for (const Seen& seen : asked) {
    // The parent is told about the child as well: wParam goes on naming the window that was
    // clicked, not the one now being asked.
    EXPECT_EQ(seen.wParam, (WPARAM)child);
    EXPECT_EQ(seen.lParam, MAKELPARAM(130, 140));
  }
  // A window that shows its own menu on the button's release asks nobody.
  SetInputHook([](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
    result = 0;
    // Taking the release keeps it from the default handling, which is where the menu question
    // comes from.
    return message == WM_RBUTTONUP;
  });
  // Inside the parent but clear of the child, which ends at (170, 180).
  Click(250, 250, PELKO_BUTTON_RIGHT);
  Pump();
  EXPECT_TRUE(TakeLogged({WM_CONTEXTMENU}).empty());
  SetInputHook(nullptr);
  DestroyWindow(parent);
}

}  // namespace
