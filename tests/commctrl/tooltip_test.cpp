// The tooltip: the tip of a tool shows after the initial delay on the
// layer's clock as a topmost popup below the pointer, changes its text while
// up, goes on a click, on TTM_POP and after its time; near the screen's edges
// it stays on the screen; it goes when its tool's window hides, is held off by
// a modal window, or is covered; and its picture.
#include <cstdlib>
#include <functional>

#include "control_test.h"
#include "kernel/clock.h"

namespace {

class Tooltip : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    MakeParent(100, 100, 200, 60);
    button = MakeControl(u"CommctrlTestParent", 0, 10, 10, 60, 30, 101);
    tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent,
                          nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    TTTOOLINFOW tool{sizeof tool, TTF_IDISHWND, parent, (UINT_PTR)button};
    tool.lpszText = const_cast<LPWSTR>(u"Record");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&tool));
  }
  void TearDown() override {
    DestroyWindow(tip);
    ControlTest::TearDown();
  }
  // What the button's window would relay: the pointer over it.
  void RelayMove(int x, int y) {
    MSG msg{button, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)};
    SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&msg);
  }
  // Pumps until the tip shows or goes (a tenth of a minute at most).
  bool TipShownWithin(bool shown) {
    const uint64_t until = PelkoNow() + 6000;
    while (IsWindowVisible(tip) != (shown ? TRUE : FALSE) && PelkoNow() < until) PumpFor(10);
    return IsWindowVisible(tip) == (shown ? TRUE : FALSE);
  }
  HWND button = nullptr;
  HWND tip = nullptr;
};

TEST_F(Tooltip, ShowsAfterTheInitialDelayAsATopmostPopupAndGoes) {
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  MoveTo(button, 20, 10);
  RelayMove(20, 10);
  const UINT initial = (UINT)SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0);
  EXPECT_EQ(initial, GetDoubleClickTime());
  PumpFor(initial / 2);
  EXPECT_FALSE(IsWindowVisible(tip));
  PumpFor(initial);
  ASSERT_TRUE(IsWindowVisible(tip));
  EXPECT_TRUE(GetWindowLongW(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
  RECT r;
  GetWindowRect(tip, &r);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(r.left, cursor.x);
  EXPECT_GT(r.top, cursor.y);
  const LONG width = r.right - r.left;

  // A new text while the tip is up resizes it.
  TTTOOLINFOW tool{sizeof tool, 0, parent, (UINT_PTR)button};
  tool.lpszText = const_cast<LPWSTR>(u"Stop recording now");
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, (LPARAM)&tool);
  GetWindowRect(tip, &r);
  EXPECT_GT(r.right - r.left, width);
  WCHAR text[8] = {};
  tool.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, 8, (LPARAM)&tool);
  EXPECT_EQ(std::u16string(text), u"Stop re");

  SendMessageW(tip, TTM_POP, 0, 0);
  EXPECT_FALSE(IsWindowVisible(tip));

  // A click keeps the tip away while the pointer stays on the tool.
  MSG press{button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10)};
  SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&press);
  RelayMove(21, 10);
  PumpFor(initial * 2);
  EXPECT_FALSE(IsWindowVisible(tip));

  // Off the tool and back: it shows again, and goes by itself after its time.
  MSG away{parent, WM_MOUSEMOVE, 0, MAKELPARAM(150, 50)};
  SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&away);
  RelayMove(20, 10);
  PumpFor(initial * 2);
  EXPECT_TRUE(IsWindowVisible(tip));
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 300);
  SendMessageW(tip, TTM_POP, 0, 0);
  SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&away);
  RelayMove(20, 10);
  PumpFor(initial + 100);
  EXPECT_TRUE(IsWindowVisible(tip));
  PumpFor(400);
  EXPECT_FALSE(IsWindowVisible(tip));

  // Deactivated, it shows nothing.
  SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
  SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&away);
  RelayMove(20, 10);
  PumpFor(initial * 2);
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(Tooltip, PictureInTheClassicLook) {
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
  MoveTo(button, 20, 10);
  RelayMove(20, 10);
  PumpFor(50);
  ASSERT_TRUE(IsWindowVisible(tip));
  ExpectPicture(tip, "tooltip");
}

// Below the pointer by the cursor's height, or above it where the screen
// ends below; moved left where it ends at the right: wholly on the screen.
TEST_F(Tooltip, NearTheScreensEdgesTheTipStaysOnTheScreen) {
  setenv("PELKO_SCREEN", "1280x800", 1);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
  // 'p' the tip's left edge at the pointer, 'e' flush with the screen's right
  // edge; 'b' below the pointer, 'a' its bottom at the pointer.
  struct Row {
    int line;
    POINT pointer;
    char across, down;
  } const rows[] = {
      {__LINE__, {600, 400}, 'p', 'b'},  {__LINE__, {1275, 400}, 'e', 'b'}, {__LINE__, {600, 790}, 'p', 'a'},
      {__LINE__, {1275, 795}, 'e', 'a'}, {__LINE__, {40, 30}, 'p', 'b'},    {__LINE__, {1250, 30}, 'e', 'b'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    SendMessageW(tip, TTM_POP, 0, 0);
    MSG away{parent, WM_MOUSEMOVE, 0, MAKELPARAM(150, 50)};
    SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&away);
    // The button's point (20, 10) under the pointer.
    SetWindowPos(parent, nullptr, row.pointer.x - 30, row.pointer.y - 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    MoveTo(button, 20, 10);
    RelayMove(20, 10);
    ASSERT_TRUE(TipShownWithin(true));
    RECT r{};
    GetWindowRect(tip, &r);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 1280);
    EXPECT_LE(r.bottom, 800);
    EXPECT_EQ(row.across == 'p' ? r.left : r.right, row.across == 'p' ? row.pointer.x : 1280);
    EXPECT_EQ(row.down == 'b' ? r.top : r.bottom, row.down == 'b' ? row.pointer.y + 20 : row.pointer.y);
  }
  unsetenv("PELKO_SCREEN");
}

// No relayed message tells the tip that its tool is out of reach: it goes by
// itself when the tool's window hides (to the tray, say), when a modal window
// the tool opened holds its window off, when a window covers the tool or the
// pointer leaves it unseen; and shows again once the tool is back.
TEST_F(Tooltip, TheTipGoesWhenItsToolIsOutOfReach) {
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
  HWND cover = nullptr;
  struct Row {
    int line;
    const char* what;
    std::function<void()> away, back;
  } const rows[] = {
      {__LINE__, "the window hides", [&] { ShowWindow(parent, SW_HIDE); }, [&] { ShowWindow(parent, SW_SHOW); }},
      {__LINE__, "a modal window disables it", [&] { EnableWindow(parent, FALSE); },
       [&] { EnableWindow(parent, TRUE); }},
      {__LINE__, "a window covers the tool",
       [&] {
         cover = CreateWindowExW(0, u"CommctrlTestParent", u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
       },
       [&] { DestroyWindow(cover); }},
      {__LINE__, "the pointer leaves unseen", [&] { PelkoInjectMouseMove(500, 500); },
       [&] { MoveTo(button, 20, 10); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.what);
    MoveTo(button, 20, 10);
    RelayMove(20, 10);
    ASSERT_TRUE(TipShownWithin(true));
    PumpFor(300);
    EXPECT_TRUE(IsWindowVisible(tip)) << "the tip went while its tool was under the pointer";
    row.away();
    EXPECT_TRUE(TipShownWithin(false)) << "the tip stayed";
    row.back();
    RelayMove(21, 10);
    EXPECT_TRUE(TipShownWithin(true)) << "the tip did not come back with its tool";
    SendMessageW(tip, TTM_POP, 0, 0);
    MSG off{parent, WM_MOUSEMOVE, 0, MAKELPARAM(150, 50)};
    SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&off);
  }
}

}  // namespace
