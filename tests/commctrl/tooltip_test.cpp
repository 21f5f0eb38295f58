// The tooltip: the tip of a tool shows after the initial delay on the
// layer's clock as a topmost popup below the pointer, changes its text while
// up, goes on a click, on TTM_POP and after its time; and its picture.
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

}  // namespace
