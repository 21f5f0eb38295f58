// The skinned controls as windows of the headless display, driven by
// injected mouse input on a sped-up clock: what the parent's picture shows
// and what the controls tell their parent.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include "SkinButton.h"
#include "SkinListSlider.h"
#include "SkinVerticleScrollbar.h"
#include "SplitterControl.h"
#include "skin_test_bitmaps.h"
#include "skinned_window_fixture.h"

namespace {

using foundation_test::Heard;
using foundation_test::kParentColour;
using foundation_test::MakeBitmap;
using foundation_test::SkinnedWindowTest;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kFrameColours[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0)};

// Frames of 20 x 16 side by side, each its own colour with a magenta notch at its top left.
HBITMAP ButtonStrip(int frames) {
  return MakeBitmap(20 * frames, 16, [](int x, int y) { return x % 20 < 6 && y < 5 ? kMagenta : kFrameColours[x / 20]; });
}

constexpr int kButtonId = 320;
constexpr int kButtonX = 10, kButtonY = 10;

TEST_F(SkinnedWindowTest, ButtonShowsTheFrameOfItsStateAndClicksOnce) {
  parent.Make(120, 80);
  CSkinButton button;
  button.m_nFrames = 4;
  ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(kButtonX, kButtonY, 60, 60), &parent,
                            kButtonId));
  ASSERT_TRUE(button.SetSkinBitmap(ButtonStrip(4), kMagenta));
  CRect box;
  button.GetWindowRect(&box);
  EXPECT_EQ(box.Width(), 20);
  EXPECT_EQ(box.Height(), 16);

  const COLORREF normal = Pixel(kButtonX + 10, kButtonY + 10);
  EXPECT_EQ(normal, kFrameColours[0]);
  EXPECT_EQ(Pixel(kButtonX + 1, kButtonY + 1), kParentColour);  // through the notch
  EXPECT_EQ(Pixel(kButtonX + 25, kButtonY + 10), kParentColour);  // one frame wide only

  MoveTo(button.m_hWnd, 10, 10);
  PumpFor(20);  // hover after 1 ms
  EXPECT_EQ(Pixel(kButtonX + 10, kButtonY + 10), kFrameColours[2]);
  Press(button.m_hWnd, 10, 10);
  EXPECT_EQ(Pixel(kButtonX + 10, kButtonY + 10), kFrameColours[1]);
  EXPECT_TRUE(TakeHeard().empty());
  Release(button.m_hWnd, 12, 12);
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_COMMAND, BN_CLICKED, kButtonId}}));
  EXPECT_EQ(Pixel(kButtonX + 10, kButtonY + 10), kFrameColours[2]);

  // A press on a cut-away pixel is the parent's.
  Press(button.m_hWnd, 1, 1);
  Release(button.m_hWnd, 1, 1);
  EXPECT_TRUE(TakeHeard().empty());
  EXPECT_EQ(parent.clicksOnItself, 1);

  MoveTo(parent.m_hWnd, 100, 70);
  PumpFor(20);
  EXPECT_EQ(Pixel(kButtonX + 10, kButtonY + 10), kFrameColours[0]);
  button.m_bLatched = TRUE;
  button.Invalidate();
  EXPECT_EQ(Pixel(kButtonX + 10, kButtonY + 10), kFrameColours[3]);
  button.m_bLatched = FALSE;
  button.EnableWindow(FALSE);
  EXPECT_EQ(Pixel(kButtonX + 10, kButtonY + 10), kFrameColours[3]);
}

TEST_F(SkinnedWindowTest, ButtonWithThreeFramesShowsTheLastWhenDisabledAndPaintsIntoItsParentsPicture) {
  parent.Make(120, 80);
  CSkinButton button(320, kMagenta, 3);
  ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(kButtonX, kButtonY, 60, 60), &parent,
                            kButtonId));
  EXPECT_FALSE(button.SetSkinBitmap(nullptr, kMagenta));
  ASSERT_TRUE(button.SetSkinBitmap(ButtonStrip(3), kMagenta));
  button.EnableWindow(FALSE);
  EXPECT_EQ(Pixel(kButtonX + 10, kButtonY + 10), kFrameColours[2]);
  button.EnableWindow(TRUE);

  // A picture of the panel: the parent's pattern, the button composed over it.
  CClientDC screen(&parent);
  CDC picture;
  picture.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 120, 80);
  CBitmap* old = picture.SelectObject(&bitmap);
  picture.FillSolidRect(0, 0, 120, 80, RGB(1, 2, 3));
  button.PaintToParentDC(&picture);
  EXPECT_EQ(picture.GetPixel(kButtonX + 10, kButtonY + 10), kFrameColours[0]);
  EXPECT_EQ(picture.GetPixel(kButtonX + 1, kButtonY + 1), RGB(1, 2, 3));
  EXPECT_EQ(picture.GetPixel(kButtonX + 19, kButtonY + 15), kFrameColours[0]);
  EXPECT_EQ(picture.GetPixel(kButtonX + 20, kButtonY + 10), RGB(1, 2, 3));
  picture.SelectObject(old);
}

// The slider's parts, each its own colour: track, thumb frames, arrow frames.
constexpr COLORREF kTrack = RGB(50, 50, 60);
const COLORREF kThumbFrames[] = {RGB(230, 120, 0), RGB(0, 230, 120), RGB(120, 0, 230)};
constexpr COLORREF kUpArrow = RGB(255, 255, 255), kDownArrow = RGB(128, 128, 128);
constexpr int kSliderX = 80;

void GiveSliderBitmaps(CSkinListSlider& slider) {
  slider.SetBitmaps(MakeBitmap(13, 32, [](int, int) { return kTrack; }),
                    MakeBitmap(39, 20, [](int x, int) { return kThumbFrames[x / 13]; }),
                    MakeBitmap(39, 12, [](int, int) { return kUpArrow; }),
                    MakeBitmap(39, 12, [](int, int) { return kDownArrow; }));
}

TEST_F(SkinnedWindowTest, ListSliderPlacesTheThumbBetweenItsArrows) {
  parent.Make(100, 220);
  CSkinListSlider slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, CRect(kSliderX, 0, kSliderX + 13, 200), &parent, 0));
  GiveSliderBitmaps(slider);
  slider.SetRange(0, 10);
  slider.SetThumbPos(5);
  // U = D = 12, H = 200, thumb 20: 12 + trunc(5 * 156 / 10 + 0.5) = 90.
  const std::vector<std::pair<int, COLORREF>> column = {
      {0, kUpArrow},          {11, kUpArrow},         {12, kTrack},           {89, kTrack},
      {90, kThumbFrames[0]}, {109, kThumbFrames[0]}, {110, kTrack},          {187, kTrack},
      {188, kDownArrow},     {199, kDownArrow}};
  for (const auto& [y, colour] : column) EXPECT_EQ(Pixel(kSliderX + 6, y), colour) << y;

  // Rows that fit: plain, no arrows, and a press tells nothing.
  slider.SetRange(0, 0);
  slider.SetThumbPos(0);
  slider.SetScrollable(FALSE);
  for (int y : {0, 5, 100, 195}) EXPECT_EQ(Pixel(kSliderX + 6, y), RGB(0x26, 0x26, 0x26)) << y;
  Press(slider.m_hWnd, 6, 150);
  Release(slider.m_hWnd, 6, 150);
  EXPECT_TRUE(TakeHeard().empty());
}

struct DragStep {
  enum { kPress, kMove, kRelease } action;
  int y;
  std::vector<Heard> heard;
  int line;
};

TEST_F(SkinnedWindowTest, ListSliderDragTellsTheListWhereToScroll) {
  parent.Make(100, 220);
  CSkinListSlider slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, CRect(kSliderX, 0, kSliderX + 13, 200), &parent, 0));
  GiveSliderBitmaps(slider);
  slider.SetRange(0, 10);
  // position = trunc(10 * (y - 10) / 180 + 0.5)
  const DragStep steps[] = {
      {DragStep::kPress, 100, {{WM_VSCROLL, SB_THUMBTRACK, 5}}, __LINE__},
      {DragStep::kMove, 118, {{WM_VSCROLL, SB_THUMBTRACK, 6}}, __LINE__},
      {DragStep::kMove, 119, {}, __LINE__},  // still 6
      {DragStep::kMove, 190, {{WM_VSCROLL, SB_THUMBTRACK, 10}}, __LINE__},
      {DragStep::kMove, 400, {{WM_VSCROLL, SB_THUMBTRACK, 10}}, __LINE__},  // past the end: kept at 10, told again
      {DragStep::kMove, 150, {{WM_VSCROLL, SB_THUMBTRACK, 8}}, __LINE__},
      {DragStep::kRelease, 150, {}, __LINE__},  // the last move reached it already: no SB_ENDSCROLL
      {DragStep::kMove, 30, {}, __LINE__},   // not dragging any more
      {DragStep::kPress, 150, {}, __LINE__},  // already there
      {DragStep::kRelease, 150, {}, __LINE__},
  };
  for (const DragStep& step : steps) {
    SCOPED_TRACE(step.line);
    if (step.action == DragStep::kPress) Press(slider.m_hWnd, 6, step.y);
    if (step.action == DragStep::kMove) MoveTo(slider.m_hWnd, 6, step.y);
    if (step.action == DragStep::kRelease) Release(slider.m_hWnd, 6, step.y);
    EXPECT_EQ(TakeHeard(), step.heard);
  }
  EXPECT_EQ(Pixel(kSliderX + 6, 12 + (8 * 160 + 5) / 10), kThumbFrames[2]);  // hovered after the drag
}

// The capture taken by another window or let go from elsewhere ends the
// drag: the list stays where it was dragged, later moves with the button
// still down scroll nothing, and the thumb no longer looks pressed.
TEST_F(SkinnedWindowTest, ListSliderDragEndsWhenTheCaptureGoesElsewhere) {
  parent.Make(100, 220);
  CSkinListSlider slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, CRect(kSliderX, 0, kSliderX + 13, 200), &parent, 0));
  GiveSliderBitmaps(slider);
  slider.SetRange(0, 10);
  for (const bool takenByAnother : {true, false}) {
    SCOPED_TRACE(takenByAnother ? "taken by another window" : "let go");
    const int y = takenByAnother ? 100 : 46;  // positions 5 and 2
    const int position = (10 * (y - 10) + 90) / 180;
    Press(slider.m_hWnd, 6, y);
    EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_VSCROLL, SB_THUMBTRACK, position}}));
    if (takenByAnother)
      ::SetCapture(parent.m_hWnd);
    else
      ::ReleaseCapture();
    Pump();
    ::ReleaseCapture();
    MoveTo(slider.m_hWnd, 6, 150);
    Release(slider.m_hWnd, 6, 150);
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_EQ(slider.GetPos(), position);
    EXPECT_NE(Pixel(kSliderX + 6, 12 + (position * 160 + 5) / 10), kThumbFrames[1]) << "still pressed";
  }
}

TEST_F(SkinnedWindowTest, ListSliderArrowsStepTheListsScrollPosition) {
  parent.Make(100, 220);
  ::SetScrollRange(parent.m_hWnd, SB_VERT, 0, 4, FALSE);
  CSkinListSlider slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, CRect(kSliderX, 0, kSliderX + 13, 200), &parent, 0));
  GiveSliderBitmaps(slider);
  slider.SetRange(0, 4);
  struct ArrowRow {
    int scrollPos;
    bool up;
    int expected;
    int line;
  };
  const ArrowRow rows[] = {
      {0, true, 0, __LINE__},  // already at the top: 0 again
      {2, true, 1, __LINE__},
      {2, false, 3, __LINE__},
      {4, false, 4, __LINE__},  // at the limit
  };
  for (const ArrowRow& row : rows) {
    SCOPED_TRACE(row.line);
    ::SetScrollPos(parent.m_hWnd, SB_VERT, row.scrollPos, FALSE);
    const int y = row.up ? 5 : 195;
    Press(slider.m_hWnd, 6, y);
    Release(slider.m_hWnd, 6, y);
    EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_VSCROLL, SB_THUMBTRACK, row.expected}}));
    EXPECT_EQ(slider.GetPos(), row.expected);
  }
}

// The bar's parts: arrows of 13 x 12, thumb 13 x 13, a track of one colour.
void GiveScrollbarBitmaps(CSkinVerticleScrollbar& bar) {
  bar.SetBitmaps(MakeBitmap(13, 32, [](int, int) { return kTrack; }),
                 MakeBitmap(13, 13, [](int, int) { return kThumbFrames[0]; }),
                 MakeBitmap(13, 12, [](int, int) { return kUpArrow; }),
                 MakeBitmap(13, 12, [](int, int) { return kDownArrow; }));
}

constexpr int kBarX = 10, kBarY = 10;

class ScrollbarTest : public SkinnedWindowTest {
 protected:
  CSkinVerticleScrollbar bar;

  void MakeBar(int steps, int step) {
    parent.Make(60, 230);
    parent.m_nScrollSteps = steps;
    parent.m_nScrollStep = step;
    ASSERT_TRUE(bar.Create(u"", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOTIFY, CRect(kBarX, kBarY, kBarX + 13, kBarY + 200),
                           &parent));
    GiveScrollbarBitmaps(bar);
    bar.m_pOwner = &parent;
    bar.UpdateThumb();
  }
};

TEST_F(ScrollbarTest, ThumbFollowsTheOwnersStep) {
  MakeBar(17, 8);
  // 12 + trunc(163 / 16 * 8) = 93.
  const std::vector<std::pair<int, COLORREF>> column = {
      {0, kUpArrow},  {11, kUpArrow},          {12, kTrack},  {92, kTrack},    {93, kThumbFrames[0]},
      {105, kThumbFrames[0]}, {106, kTrack}, {187, kTrack}, {188, kDownArrow}, {199, kDownArrow}};
  for (const auto& [y, colour] : column) EXPECT_EQ(Pixel(kBarX + 6, kBarY + y), colour) << y;
}

struct ClickRow {
  int pressY, releaseY;
  std::vector<Heard> heard;
  int line;
};

TEST_F(ScrollbarTest, ClicksLineOrPageOnRelease) {
  MakeBar(17, 8);  // thumb 93 to 105
  const ClickRow rows[] = {
      {5, 5, {{WM_VSCROLL, SB_LINEUP, 0}}, __LINE__},
      {195, 195, {{WM_VSCROLL, SB_LINEDOWN, 0}}, __LINE__},
      {50, 50, {{WM_VSCROLL, SB_PAGEUP, 0}}, __LINE__},
      {150, 150, {{WM_VSCROLL, SB_PAGEDOWN, 0}}, __LINE__},
      {98, 98, {}, __LINE__},     // on the thumb
      {195, 150, {}, __LINE__},   // pressed on an arrow, released elsewhere
      {5, 195, {}, __LINE__},
  };
  for (const ClickRow& row : rows) {
    SCOPED_TRACE(row.line);
    Press(bar.m_hWnd, 6, row.pressY);
    Release(bar.m_hWnd, 6, row.releaseY);
    EXPECT_EQ(TakeHeard(), row.heard);
  }
}

TEST_F(ScrollbarTest, HeldArrowRepeatsAfterAPause) {
  MakeBar(17, 8);
  Press(bar.m_hWnd, 6, 195);
  PumpFor(200);
  EXPECT_TRUE(TakeHeard().empty());  // nothing before the first 250 ms
  PumpFor(1050);                     // repeats from 300 ms, one per 50 ms
  const std::vector<Heard> repeats = TakeHeard();
  EXPECT_GE(repeats.size(), 10u);  // timers may merge on a loaded machine, never add
  EXPECT_LE(repeats.size(), 20u);
  for (const Heard& h : repeats) EXPECT_EQ(h, (Heard{WM_VSCROLL, SB_LINEDOWN, 0}));
  Release(bar.m_hWnd, 6, 195);
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_VSCROLL, SB_LINEDOWN, 0}}));
  PumpFor(200);
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(ScrollbarTest, ThumbDragSendsTheStepUnderThePointer) {
  MakeBar(17, 8);
  Press(bar.m_hWnd, 6, 98);
  MoveTo(bar.m_hWnd, 6, 150);  // trunc(138 / 10.1875) = 13
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_VSCROLL, SB_THUMBPOSITION, 13}}));
  // 12 + trunc(10.1875 * 13) = 144
  EXPECT_EQ(Pixel(kBarX + 6, kBarY + 144), kThumbFrames[0]);
  EXPECT_EQ(Pixel(kBarX + 6, kBarY + 143), kTrack);
  Release(bar.m_hWnd, 6, 150);
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(ScrollbarTest, WithFewerThanTwoStepsTheThumbStaysAtTheTopAndDragsSendNothing) {
  MakeBar(1, 0);
  EXPECT_EQ(Pixel(kBarX + 6, kBarY + 12), kThumbFrames[0]);
  Press(bar.m_hWnd, 6, 15);
  MoveTo(bar.m_hWnd, 6, 100);
  Release(bar.m_hWnd, 6, 100);
  EXPECT_TRUE(TakeHeard().empty());
  EXPECT_EQ(Pixel(kBarX + 6, kBarY + 12), kThumbFrames[0]);
}

constexpr int kSplitterId = 62333;

TEST_F(SkinnedWindowTest, SplitterDragsWithinItsRangeAndReportsTheMove) {
  parent.Make(200, 300);
  CSplitterControl splitter;
  ASSERT_TRUE(splitter.Create(WS_CHILD | WS_VISIBLE, CRect(0, 100, 100, 100), &parent, kSplitterId));
  CRect bar;
  splitter.GetWindowRect(&bar);
  EXPECT_EQ(bar.Width(), 100);
  EXPECT_EQ(bar.Height(), 5);
  EXPECT_EQ(Pixel(50, 102), RGB(0xC8, 0xDC, 0xDC));  // the fill inside the edge
  EXPECT_EQ(Pixel(50, 101), RGB(0xC8, 0xC8, 0xC8));

  // Before the owner sets a range the bar stays where it is.
  Press(splitter.m_hWnd, 50, 2);
  MoveTo(splitter.m_hWnd, 50, 60);
  Release(splitter.m_hWnd, 50, 60);
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_NOTIFY, SPLITTER_MOVED, 0}}));

  splitter.SetRange(50, 250);
  const COLORREF background = Pixel(50, 250);
  Press(splitter.m_hWnd, 50, 2);
  MoveTo(splitter.m_hWnd, 50, 500);  // past the maximum
  // The track: two lines either side of y = 250 across the bar, drawn on the
  // screen over the parent.
  EXPECT_NE(Pixel(50, 249), background);
  EXPECT_NE(Pixel(50, 251), background);
  EXPECT_EQ(Pixel(50, 250), background);
  EXPECT_EQ(Pixel(150, 249), background);  // only as wide as the bar
  Release(splitter.m_hWnd, 50, 500);
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_NOTIFY, SPLITTER_MOVED, 250 - 102}}));
  EXPECT_EQ(Pixel(50, 102), background);  // the bar left its old place
  EXPECT_EQ(Pixel(50, 250), RGB(0xC8, 0xDC, 0xDC));
  splitter.GetWindowRect(&bar);
  parent.ScreenToClient(&bar);
  EXPECT_EQ(bar.top, 248);
  EXPECT_EQ(bar.bottom, 253);

  // Without moving: delta 0.
  Press(splitter.m_hWnd, 50, 2);
  Release(splitter.m_hWnd, 50, 2);
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_NOTIFY, SPLITTER_MOVED, 0}}));
}

TEST_F(SkinnedWindowTest, SplitterResizesTheNeighbours) {
  parent.Make(200, 300);
  CStatic upper, lower;
  ASSERT_TRUE(upper.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 1));
  ASSERT_TRUE(lower.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 105, 200, 300), &parent, 2));
  CSplitterControl::ResizeNeighbour(&upper, 30, 3);
  CSplitterControl::ResizeNeighbour(&lower, -20, 4);
  CSplitterControl::ResizeNeighbour(&lower, 99, 1);  // other edges: left as it is
  CRect r;
  upper.GetWindowRect(&r);
  parent.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(0, 0, 200, 130));
  lower.GetWindowRect(&r);
  parent.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(0, 125, 200, 300));
}

}  // namespace
