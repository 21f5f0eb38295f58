// The trackbar: range, position and page messages, the scroll messages a
// drag, a page click and the keys send the parent, and its picture.
#include "control_test.h"

namespace {

class Trackbar : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    MakeParent(100, 100, 220, 50);
    bar = MakeControl(TRACKBAR_CLASSW, TBS_AUTOTICKS, 10, 10, 200, 30);
    SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 50));
    SendMessageW(bar, TBM_SETPAGESIZE, 0, 10);
    SendMessageW(bar, TBM_SETTICFREQ, 5, 0);
  }
  int Pos() { return (int)SendMessageW(bar, TBM_GETPOS, 0, 0); }
  RECT Thumb() {
    RECT r{};
    SendMessageW(bar, TBM_GETTHUMBRECT, 0, (LPARAM)&r);
    return r;
  }
  std::vector<std::pair<UINT, int>> Scrolls() {
    std::vector<std::pair<UINT, int>> out;
    for (const Heard& h : TakeHeard())
      if (h.message == WM_HSCROLL) out.emplace_back(h.code, h.value);
    return out;
  }
  HWND bar = nullptr;
};

TEST_F(Trackbar, RangePositionAndPage) {
  EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0), 50);
  SendMessageW(bar, TBM_SETPOS, TRUE, 70);
  EXPECT_EQ(Pos(), 50);  // kept in the range
  SendMessageW(bar, TBM_SETPOS, TRUE, -3);
  EXPECT_EQ(Pos(), 0);
  EXPECT_EQ(SendMessageW(bar, TBM_SETPAGESIZE, 0, 1), 10);  // answers the old size
  EXPECT_EQ(SendMessageW(bar, TBM_GETPAGESIZE, 0, 0), 1);
  SendMessageW(bar, TBM_SETPOS, TRUE, 40);
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20));
  EXPECT_EQ(Pos(), 20);  // a narrower range moves the position into it
  EXPECT_TRUE(Scrolls().empty());  // messages from the program tell the parent nothing
}

TEST_F(Trackbar, DragPageClickAndKeysTellTheParent) {
  const RECT thumb = Thumb();
  RECT channel{};
  SendMessageW(bar, TBM_GETCHANNELRECT, 0, (LPARAM)&channel);
  const int travel = (channel.right - channel.left) - (thumb.right - thumb.left);
  auto along = [&](int value) { return (value * travel + 25) / 50; };  // pixels for a position
  const int y = (thumb.top + thumb.bottom) / 2, x = (thumb.left + thumb.right) / 2;
  Press(bar, x, y);
  MoveTo(bar, x + along(10), y);
  MoveTo(bar, x + along(20), y);
  Release(bar, x + along(20), y);
  std::vector<std::pair<UINT, int>> expected = {
      {TB_THUMBTRACK, 10}, {TB_THUMBTRACK, 20}, {TB_THUMBPOSITION, 20}, {TB_ENDTRACK, 0}};
  EXPECT_EQ(Scrolls(), expected);
  EXPECT_EQ(Pos(), 20);

  Click(bar, 190, y);  // beyond the thumb: a page on
  expected = {{TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}};
  EXPECT_EQ(Scrolls(), expected);
  EXPECT_EQ(Pos(), 30);

  Tap(VK_LEFT);
  Tap(VK_HOME);
  Tap(VK_NEXT);
  expected = {{TB_LINEUP, 0}, {TB_ENDTRACK, 0}, {TB_TOP, 0}, {TB_ENDTRACK, 0}, {TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}};
  EXPECT_EQ(Scrolls(), expected);
  EXPECT_EQ(Pos(), 10);
}

TEST_F(Trackbar, PictureInTheClassicLook) {
  SendMessageW(bar, TBM_SETPOS, TRUE, 15);
  ExpectPicture(parent, "trackbar");
}

}  // namespace
