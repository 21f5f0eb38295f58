// The toolbar as the record manager's menu bar uses it: flat, list and
// wrapable, one button a row, separators, hot tracking with
// TBN_HOTITEMCHANGE, custom drawing that skips the default, WM_COMMAND on a
// click; and its own picture.
#include "control_test.h"

namespace {

// Builds a bar of three text buttons and a separator, one to a row, with the second button
// disabled. The command ids 201 to 203 and the data values 11 to 13 differ from the indexes, so a
// test can tell which of them a message carries. Setup ends with the pointer off the bar and the
// heard messages dropped, which the tests' exact message lists depend on.
class Toolbar : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    MakeParent(100, 100, 160, 120);
    // CCS_NORESIZE and CCS_NOPARENTALIGN keep the bar at the position and size given here instead
    // of docking it to the parent's edge; the pixel check in the custom draw test counts on the
    // offset of 10.
    bar = MakeControl(TOOLBARCLASSNAMEW,
                      TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_WRAPABLE | TBSTYLE_CUSTOMERASE | CCS_NORESIZE |
                          CCS_NOPARENTALIGN | CCS_NODIVIDER,
                      10, 10, 140, 100);
    // The toolbar learns the TBBUTTON size from this message, so it has to come before any button
    // is added.
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELONG(13, 13));
    // TBSTATE_WRAP ends the row after its button. The disabled button carries it without
    // TBSTATE_ENABLED, so it still takes a row of its own.
    const BYTE row = TBSTATE_ENABLED | TBSTATE_WRAP;
    TBBUTTON buttons[] = {
        {I_IMAGENONE, 201, row, TBSTYLE_BUTTON, {}, 11, (INT_PTR)u"Open"},
        {I_IMAGENONE, 202, TBSTATE_WRAP, TBSTYLE_BUTTON, {}, 12, (INT_PTR)u"Disabled"},
        {0, 0, TBSTATE_WRAP, TBSTYLE_SEP, {}, 0, 0},
        {I_IMAGENONE, 203, row, TBSTYLE_BUTTON, {}, 13, (INT_PTR)u"Exit"},
    };
    ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 4, (LPARAM)buttons));
    PelkoInjectMouseMove(0, 0);  // the pointer starts off the bar, wherever earlier tests left it
    Pump();
    TakeHeard();
  }
  RECT Item(int index) {
    RECT r{};
    SendMessageW(bar, TB_GETITEMRECT, index, (LPARAM)&r);
    return r;
  }
  HWND bar = nullptr;
};

TEST_F(Toolbar, OneButtonARowWithSeparatorsAndHitTests) {
  EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 4);
  const RECT open = Item(0), disabled = Item(1), separator = Item(2), exit = Item(3);
  EXPECT_EQ(open.left, 0);
  EXPECT_EQ(disabled.left, 0);
  EXPECT_EQ(disabled.top, open.bottom);
  EXPECT_EQ(separator.top, disabled.bottom);
  EXPECT_EQ(exit.top, separator.bottom);
  EXPECT_EQ(disabled.right - disabled.left, open.right - open.left);  // list buttons share one width

  POINT p{5, (exit.top + exit.bottom) / 2};
  EXPECT_EQ(SendMessageW(bar, TB_HITTEST, 0, (LPARAM)&p), 3);
  // The separator has index 2 and the expected answer is -3, that is -(2 + 1).
  p.y = (separator.top + separator.bottom) / 2;
  EXPECT_EQ(SendMessageW(bar, TB_HITTEST, 0, (LPARAM)&p), -3);  // on the separator: its index, negative
  // The separator takes up an index too, so the third command, 203, is at 3 and not at 2.
  EXPECT_EQ(SendMessageW(bar, TB_COMMANDTOINDEX, 203, 0), 3);
  TBBUTTON button{};
  ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, 0, (LPARAM)&button));
  EXPECT_EQ(button.dwData, 11u);
  EXPECT_EQ(SendMessageW(bar, TB_GETEXTENDEDSTYLE, 0, 0), TBSTYLE_EX_DRAWDDARROWS);
}

TEST_F(Toolbar, HotItemFollowsThePointerAndAClickCommands) {
  const RECT open = Item(0), disabled = Item(1), exit = Item(3);
  MoveTo(bar, 5, (open.top + open.bottom) / 2);
  EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), 0);
  MoveTo(bar, 5, (disabled.top + disabled.bottom) / 2);  // a disabled button is never hot
  EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), -1);
  MoveTo(bar, 5, (exit.top + exit.bottom) / 2);
  EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), 3);
  // One notification for each change: none to 0, 0 to none over the disabled button, and none to
  // 3.
  std::vector<UINT> codes = TakeNotifyCodes();
  EXPECT_EQ(codes, (std::vector<UINT>{TBN_HOTITEMCHANGE, TBN_HOTITEMCHANGE, TBN_HOTITEMCHANGE}));

  // Exit is already hot and the earlier notifications have been taken, so the click leaves
  // WM_COMMAND as the only message, with the button's command id as its value.
  Click(bar, 5, (exit.top + exit.bottom) / 2);
  std::vector<Heard> heard = TakeHeard();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].message, (UINT)WM_COMMAND);
  EXPECT_EQ(heard[0].value, 203);
  Click(bar, 5, (disabled.top + disabled.bottom) / 2);  // no command; the hot item goes
  // Losing the hot item may itself notify the parent, so only the absence of a command is checked,
  // not an empty list.
  for (const Heard& h : TakeHeard()) EXPECT_NE(h.message, (UINT)WM_COMMAND);
  EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), -1);

  // The parent may keep the hot item where it is; the program may move it.
  handler = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    // TRUE refuses the change, so the hot item stays at -1 although the pointer is over an enabled
    // button.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TBN_HOTITEMCHANGE) return TRUE;
    return std::nullopt;
  };
  MoveTo(bar, 5, (open.top + open.bottom) / 2);
  EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), -1);
  handler = nullptr;
  // The answer is the previous hot item, -1 after the refused move.
  EXPECT_EQ(SendMessageW(bar, TB_SETHOTITEM, 0, 0), -1);
  EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), 0);
}

TEST_F(Toolbar, CustomDrawAsksForEachItemAndCanSkipTheDefault) {
  std::vector<std::pair<DWORD, DWORD_PTR>> stages;
  handler = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != NM_CUSTOMDRAW) return std::nullopt;
    auto* draw = reinterpret_cast<NMTBCUSTOMDRAW*>(lParam);
    stages.emplace_back(draw->nmcd.dwDrawStage, draw->nmcd.lItemlParam);
    // The item stages come only if the parent asks for them with this answer at CDDS_PREPAINT.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      FillRect(draw->nmcd.hdc, &draw->nmcd.rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
      // Skipping the default keeps the toolbar from drawing the button over the black fill.
      return CDRF_SKIPDEFAULT;
    }
    return CDRF_DODEFAULT;
  };
  // TRUE asks for the background to be erased as well, and with TBSTYLE_CUSTOMERASE that brings
  // the CDDS_PREERASE stage ahead of the painting.
  InvalidateRect(bar, nullptr, TRUE);
  Pump();
  // The item stages carry each button's dwData, 11 to 13; the separator gets no item stage.
  const std::vector<std::pair<DWORD, DWORD_PTR>> expected = {
      {CDDS_PREERASE, 0}, {CDDS_PREPAINT, 0}, {CDDS_ITEMPREPAINT, 11}, {CDDS_ITEMPREPAINT, 12}, {CDDS_ITEMPREPAINT, 13}};
  EXPECT_EQ(stages, expected);
  DWORD pixel = 0;
  const RECT open = Item(0);
  // The pixel is read in the parent's coordinates: the bar's offset of 10, then 3 across and half
  // the first row down, which lies inside the filled button. The mask below leaves out the top
  // byte, which is no part of the colour.
  ASSERT_TRUE(PelkoFramebufferPixel(parent, 10 + 3, 10 + (open.top + open.bottom) / 2, &pixel));
  EXPECT_EQ(pixel & 0xFFFFFF, 0u);  // the parent's drawing stays
}

TEST_F(Toolbar, PictureInTheClassicLook) {
  const RECT open = Item(0);
  // The pointer rests on the first button, so the picture includes the hot look beside the plain
  // and disabled ones.
  MoveTo(bar, 5, (open.top + open.bottom) / 2);
  ExpectPicture(parent, "toolbar");
}

}  // namespace
