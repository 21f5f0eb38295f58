// The up-down control: range and position, UDN_DELTAPOS asked before the
// position moves (and obeyed when the parent moves or refuses it), the buddy
// it writes into and takes the arrow keys from, and its picture.
#include "control_test.h"

namespace {

class UpDown : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    MakeParent(100, 100, 120, 40);
    buddy = MakeControl(u"CommctrlTestParent", 0, 10, 10, 80, 20, 101);
    spin = MakeControl(UPDOWN_CLASSW, UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 16, 20, 102);
    SendMessageW(spin, UDM_SETBUDDY, (WPARAM)buddy, 0);
    SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(1000, 0));
    SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(500, 0));
    TakeHeard();
  }
  int Pos() { return (int)(short)LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)); }
  std::u16string BuddyText() {
    WCHAR text[32] = {};
    GetWindowTextW(buddy, text, 32);
    return text;
  }
  HWND buddy = nullptr;
  HWND spin = nullptr;
};

TEST_F(UpDown, RangePositionAndBuddy) {
  EXPECT_EQ(SendMessageW(spin, UDM_GETBUDDY, 0, 0), (LRESULT)buddy);
  EXPECT_EQ(SendMessageW(spin, UDM_GETRANGE, 0, 0), MAKELONG(1000, 0));
  EXPECT_EQ(Pos(), 500);
  EXPECT_EQ(BuddyText(), u"500");
  SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(4000, 0));
  EXPECT_EQ(Pos(), 1000);
  EXPECT_EQ(BuddyText(), u"1,000");
  // The arrows sit at the buddy's right edge; the buddy gave up their room.
  RECT b, s;
  PelkoGetWindowRectInParent(buddy, &b);
  PelkoGetWindowRectInParent(spin, &s);
  EXPECT_EQ(s.right, 90);
  EXPECT_EQ(s.top, 10);
  EXPECT_EQ(b.right, s.left + 2);
  // A number typed into the buddy is the position.
  SetWindowTextW(buddy, u"42");
  EXPECT_EQ(Pos(), 42);
}

TEST_F(UpDown, TheParentIsAskedBeforeThePositionMoves) {
  int seenInside = -1;
  handler = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != UDN_DELTAPOS) return std::nullopt;
    seenInside = Pos();
    return 0;
  };
  RECT client;
  GetClientRect(spin, &client);
  Click(spin, 8, 3);  // the up arrow
  EXPECT_EQ(seenInside, 500);
  EXPECT_EQ(Pos(), 501);
  std::vector<Heard> heard = TakeHeard();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].code, (UINT)UDN_DELTAPOS);
  EXPECT_EQ(heard[0].value, 500);
  EXPECT_EQ(heard[1].message, (UINT)WM_VSCROLL);
  EXPECT_EQ(heard[1].code, (UINT)SB_THUMBPOSITION);
  EXPECT_EQ(heard[1].value, 501);
  EXPECT_EQ(heard[2].code, (UINT)SB_ENDSCROLL);

  // The number spin box's way: near an end the parent moves the position back
  // to the middle before the step applies.
  SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(1000, 0));
  handler = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != UDN_DELTAPOS) return std::nullopt;
    auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
    if (nm->iDelta >= nm->iPos || nm->iPos >= 1000 - nm->iDelta) nm->iPos = 500;
    return 0;
  };
  Click(spin, 8, 3);
  EXPECT_EQ(Pos(), 501);
  Click(spin, 8, client.bottom - 3);  // the down arrow
  EXPECT_EQ(Pos(), 500);

  // A parent that refuses keeps the position.
  handler = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == UDN_DELTAPOS) return TRUE;
    return std::nullopt;
  };
  Click(spin, 8, 3);
  EXPECT_EQ(Pos(), 500);
}

TEST_F(UpDown, ArrowKeysInTheBuddyStep) {
  SetFocus(buddy);
  Tap(VK_UP);
  Tap(VK_UP);
  Tap(VK_DOWN);
  EXPECT_EQ(Pos(), 501);
  std::vector<UINT> codes = TakeNotifyCodes();
  EXPECT_EQ(codes, (std::vector<UINT>{UDN_DELTAPOS, UDN_DELTAPOS, UDN_DELTAPOS}));
}

TEST_F(UpDown, PictureInTheClassicLook) {
  ExpectPicture(parent, "updown");
}

}  // namespace
