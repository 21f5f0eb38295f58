// The tab control: its items, the selection a click makes with the parent
// asked first, the display area, and its picture.
#include "control_test.h"

namespace {

// Gives each test a tab control with four tabs under a fresh parent, and empties the record of
// messages the parent heard, so that a test sees only what its own clicks and keys cause.
class Tabs : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    MakeParent(100, 100, 260, 120);
    tabs = MakeControl(WC_TABCONTROLW, 0, 10, 10, 240, 100);
    for (const char16_t* title : {u"General", u"OSD", u"Video", u"System"}) {
      TCITEMW item{TCIF_TEXT};
      item.pszText = const_cast<LPWSTR>(title);
      // The current item count serves as the insert index, so each title is appended and the tabs
      // keep the order of the list.
      SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), (LPARAM)&item);
    }
    TakeHeard();
  }
  POINT CentreOf(int index) {
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, index, (LPARAM)&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  int Selected() { return (int)SendMessageW(tabs, TCM_GETCURSEL, 0, 0); }
  HWND tabs = nullptr;
};

TEST_F(Tabs, AClickAsksThenSelectsAndTells) {
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_EQ(Selected(), 0);
  const POINT third = CentreOf(2);
  Click(tabs, third.x, third.y);
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(TakeNotifyCodes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));

  // A click on the selected tab tells nothing; a refused change keeps the tab.
  Click(tabs, third.x, third.y);
  EXPECT_TRUE(TakeNotifyCodes().empty());
  // TRUE as the answer to TCN_SELCHANGING forbids the change, so tab 2 stays selected and no
  // TCN_SELCHANGE follows.
  handler = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGING) return TRUE;
    return std::nullopt;
  };
  const POINT first = CentreOf(0);
  Click(tabs, first.x, first.y);
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(TakeNotifyCodes(), (std::vector<UINT>{TCN_SELCHANGING}));

  // The program's selection tells nothing; keys move it and tell.
  handler = nullptr;
  // The answer is the previous selection, still 2 because the click was refused. Moving to 1
  // leaves room for the right arrow to step back to 2.
  EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 1, 0), 2);
  EXPECT_TRUE(TakeNotifyCodes().empty());
  SetFocus(tabs);
  Tap(VK_RIGHT);
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(TakeNotifyCodes(), (std::vector<UINT>{TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}));

  WCHAR text[4];
  TCITEMW item{TCIF_TEXT};
  item.pszText = text;
  // The size counts the terminating null, so of "System" only three letters fit.
  item.cchTextMax = 4;
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 3, (LPARAM)&item));
  EXPECT_EQ(std::u16string(text), u"Sys");
}

TEST_F(Tabs, DisplayAreaAndWindowAreaConvertBothWays) {
  RECT area{0, 0, 240, 100};
  // FALSE turns a window rectangle into the display area inside it, and TRUE does the reverse. The
  // same variable goes through both, so the second call must restore exactly the 240 by 100 it
  // began with.
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, (LPARAM)&area);
  RECT tab{};
  SendMessageW(tabs, TCM_GETITEMRECT, 0, (LPARAM)&tab);
  EXPECT_GT(area.top, tab.bottom);
  EXPECT_GT(area.left, 0);
  EXPECT_LT(area.right, 240);
  SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, (LPARAM)&area);
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.right, 240);
  EXPECT_EQ(area.bottom, 100);
}

TEST_F(Tabs, PictureInTheClassicLook) {
  // Selecting the second tab puts an unselected neighbour on both sides of the selected one in the
  // picture.
  SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
  ExpectPicture(parent, "tabs");
}

}  // namespace
