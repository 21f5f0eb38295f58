// The panel's volume slider and time display as windows: their pictures,
// the slider's throttled notifications and its keys handed to the parent.
#include <gtest/gtest.h>

#include <afxcmn.h>

#include "SkinNumberStatic.h"
#include "SkinSliderCtrl.h"
#include "SkinSliderSearchCtrl.h"
#include "kernel/clock.h"
#include "skin_test_bitmaps.h"
#include "skinned_window_fixture.h"

namespace {

using foundation_test::Heard;
using foundation_test::kParentColour;
using foundation_test::MakeBitmap;
using foundation_test::SkinnedWindowTest;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kTrack = RGB(60, 60, 60), kFill = RGB(0, 180, 90), kThumb = RGB(250, 250, 250),
                   kHotThumb = RGB(250, 200, 0);
constexpr int kX = 10, kY = 10;

class VolumeSliderTest : public SkinnedWindowTest {
 protected:
  CSkinSliderCtrl slider;

  // Track 70 x 11 with a magenta corner, margins 0 and 5, thumb 10 x 7, range 0 to 50.
  void MakeSlider() {
    parent.Make(120, 40);
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, CRect(kX, kY, kX + 70, kY + 11), &parent, 62319));
    slider.SetRange(0, 50);
    slider.SendMessage(TBM_SETPAGESIZE, 0, 1);
    slider.SetBitmaps(MakeBitmap(70, 11, [](int x, int y) { return x < 2 && y < 2 ? kMagenta : kTrack; }),
                      MakeBitmap(70, 11, [](int, int) { return kFill; }), kMagenta, 0, 5, true);
    slider.SetThumbBitmaps(MakeBitmap(10, 7, [](int, int) { return kThumb; }),
                           MakeBitmap(10, 7, [](int, int) { return kHotThumb; }));
  }
};

TEST_F(VolumeSliderTest, FillEndsUnderTheThumbAtThePosition) {
  MakeSlider();
  slider.SetThumbPos(25);
  // Fill to x = 33, the thumb from 28 to 37 on rows 1 to 7.
  struct Spot {
    int x, y;
    COLORREF colour;
  };
  const Spot spots[] = {{0, 0, kParentColour}, {2, 0, kFill},  {27, 5, kFill}, {28, 1, kThumb},
                        {37, 7, kThumb},       {32, 0, kFill}, {33, 0, kTrack}, {38, 5, kTrack}, {69, 10, kTrack}};
  for (const Spot& s : spots) EXPECT_EQ(Pixel(kX + s.x, kY + s.y), s.colour) << s.x << "," << s.y;
  slider.SetThumbPos(0);
  EXPECT_EQ(Pixel(kX + 4, kY + 5), kThumb);  // thumb from 0 to 9
  EXPECT_EQ(Pixel(kX + 11, kY + 5), kTrack);
}

TEST_F(VolumeSliderTest, ADragTellsAtThePressThenAtMostEveryQuarterSecond) {
  MakeSlider();
  PelkoSetClockSpeed(1);  // the moves must fall inside one quarter second
  Press(slider.m_hWnd, 35, 5);  // trunc(50 * 30 / 60 + 0.5) = 25
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_HSCROLL, SB_THUMBTRACK, 25}}));
  MoveTo(slider.m_hWnd, 47, 5);  // 35
  MoveTo(slider.m_hWnd, 59, 5);  // 45
  PumpFor(300);
  const std::vector<Heard> throttled = TakeHeard();
  ASSERT_FALSE(throttled.empty());
  EXPECT_LE(throttled.size(), 2u);
  EXPECT_EQ(throttled.back(), (Heard{WM_HSCROLL, SB_THUMBTRACK, 45}));
  PumpFor(300);
  EXPECT_TRUE(TakeHeard().empty());  // nothing new to tell
  Release(slider.m_hWnd, 59, 5);
  PumpFor(300);
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_HSCROLL, SB_ENDSCROLL, 45}})) << "the release tells once";
  EXPECT_EQ(slider.GetPos(), 45);

  // Keys pressed on the slider are the parent's, and so is the focus.
  ASSERT_EQ(::GetFocus(), slider.m_hWnd);
  Tap(VK_RIGHT);
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_KEYDOWN, VK_RIGHT, 0}}));
  EXPECT_EQ(::GetFocus(), parent.m_hWnd);
  EXPECT_EQ(slider.GetPos(), 45);
}

// A drag whose mouse capture goes (another window takes it, or it is let go
// from elsewhere) hears no release: it ends where the thumb was left, told
// once, and later moves over the slider with the button still down move
// nothing.
TEST_F(VolumeSliderTest, ADragEndsWhenTheCaptureGoesElsewhere) {
  MakeSlider();
  CSkinSliderSearchCtrl seek;
  // As the panel makes it: 1 x 1, given its skins, then placed.
  ASSERT_TRUE(seek.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &parent, 62317));
  seek.SetRange(0, 200);
  seek.SetBitmaps(MakeBitmap(4, 9, [](int, int) { return kTrack; }), MakeBitmap(4, 9, [](int, int) { return kFill; }),
                  nullptr, kMagenta, true);
  seek.SetThumbBitmaps(MakeBitmap(8, 7, [](int, int) { return kThumb; }), nullptr);
  seek.MoveWindow(kX, kY + 20, 100, 9);
  struct Row {
    int line;
    CSkinSliderBase* slider;
    bool takenByAnother;  // else let go
  };
  const Row rows[] = {{__LINE__, &slider, true}, {__LINE__, &slider, false}, {__LINE__, &seek, true},
                      {__LINE__, &seek, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE("line " + std::to_string(row.line));
    const HWND hwnd = row.slider->m_hWnd;
    Press(hwnd, 20, 4);
    MoveTo(hwnd, 40, 4);
    const int left = row.slider->GetPos();
    TakeHeard();
    if (row.takenByAnother)
      ::SetCapture(parent.m_hWnd);
    else
      ::ReleaseCapture();
    Pump();
    EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{WM_HSCROLL, SB_ENDSCROLL, left}}));
    ::ReleaseCapture();
    MoveTo(hwnd, 60, 4);
    Release(hwnd, 60, 4);
    MoveTo(hwnd, 5, 4);
    PumpFor(300);
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_EQ(row.slider->GetPos(), left);
  }
}

TEST_F(SkinnedWindowTest, SeekBarShowsBufferAndPlayedPartWhileEnabled) {
  constexpr COLORREF kBuffer = RGB(90, 90, 160);
  parent.Make(140, 40);
  CSkinSliderSearchCtrl seek;
  // As the panel does: made 1 x 1, given its skins, then placed (its shape follows its size).
  ASSERT_TRUE(seek.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &parent, 62317));
  seek.SetRange(0, 200);
  seek.SetBitmaps(MakeBitmap(4, 9, [](int, int) { return kTrack; }), MakeBitmap(4, 9, [](int, int) { return kFill; }),
                  MakeBitmap(4, 9, [](int, int) { return kBuffer; }), kMagenta, true);
  seek.SetThumbBitmaps(MakeBitmap(8, 7, [](int, int) { return kThumb; }),
                       MakeBitmap(8, 7, [](int, int) { return kHotThumb; }));
  seek.MoveWindow(kX, kY, 100, 9);
  EXPECT_EQ(seek.GetThumbHalfWidth(), 4);
  seek.SetBufferPos(100);
  seek.EnableWindow(FALSE);
  EXPECT_EQ(Pixel(kX + 10, kY + 4), kBuffer);  // half the width buffered
  EXPECT_EQ(Pixel(kX + 49, kY + 4), kBuffer);
  EXPECT_EQ(Pixel(kX + 50, kY + 4), kTrack);
  EXPECT_EQ(Pixel(kX + 99, kY + 4), kTrack);
  seek.EnableWindow(TRUE);
  seek.SetThumbPos(100);  // played to 4 + trunc(92 * 100 / 200 + 0.5) = 50, the thumb 46 to 53
  EXPECT_EQ(Pixel(kX + 10, kY + 4), kFill);
  EXPECT_EQ(Pixel(kX + 45, kY + 4), kFill);
  EXPECT_EQ(Pixel(kX + 46, kY + 4), kThumb);
  EXPECT_EQ(Pixel(kX + 53, kY + 4), kThumb);
  EXPECT_EQ(Pixel(kX + 54, kY + 4), kTrack);
  // Presses past either end give the range's ends.
  Press(seek.m_hWnd, 0, 4);
  Release(seek.m_hWnd, 0, 4);
  EXPECT_EQ(seek.GetPos(), 0);
  Press(seek.m_hWnd, 99, 4);
  Release(seek.m_hWnd, 99, 4);
  EXPECT_EQ(seek.GetPos(), 200);  // trunc(200 * 95 / 92 + 0.5) = 207, kept in the range
}

TEST_F(SkinnedWindowTest, TimeDisplayDrawsGlyphsUntilALetter) {
  parent.Make(120, 40);
  CSkinNumberStatic display;
  ASSERT_TRUE(display.Create(u"", WS_CHILD | WS_VISIBLE | SS_SIMPLE, CRect(kX, kY, kX + 100, kY + 11), &parent,
                             (UINT)-1));
  auto digitColour = [](int i) { return RGB(20 * i + 10, 200, 0); };
  for (int i = 0; i < 10; ++i) display.SetDigitBitmap(i, MakeBitmap(5, 7, [&](int, int) { return digitColour(i); }));
  display.SetDigitBitmap(10, MakeBitmap(2, 7, [](int, int) { return RGB(255, 255, 255); }));
  HBITMAP foreign = MakeBitmap(3, 7, [](int, int) { return RGB(1, 1, 1); });
  display.SetDigitBitmap(12, foreign);  // no such glyph: the bitmap stays ours
  EXPECT_TRUE(::DeleteObject(foreign));

  display.SetText(u"1:2 3a4");
  // "1" at 3, ":" at 10, "2" at 14, a space, "3" at 25; the letter ends it.
  struct Spot {
    int x, y;
    COLORREF colour;
  };
  const Spot spots[] = {{3, 2, digitColour(1)},  {7, 8, digitColour(1)}, {8, 5, RGB(0, 0, 0)},
                        {10, 5, RGB(255, 255, 255)}, {14, 5, digitColour(2)}, {21, 5, RGB(0, 0, 0)},
                        {25, 5, digitColour(3)},  {32, 5, RGB(0, 0, 0)},  {40, 5, RGB(0, 0, 0)},
                        {5, 0, RGB(0, 0, 0)},      {5, 9, RGB(0, 0, 0)}};
  for (const Spot& s : spots) EXPECT_EQ(Pixel(kX + s.x, kY + s.y), s.colour) << s.x << "," << s.y;

  // A glyph never given takes no room.
  display.SetDigitBitmap(5, nullptr);
  display.SetText(u"151");
  EXPECT_EQ(Pixel(kX + 3, kY + 4), digitColour(1));
  EXPECT_EQ(Pixel(kX + 10, kY + 4), digitColour(1));
  EXPECT_EQ(Pixel(kX + 17, kY + 4), RGB(0, 0, 0));
}

}  // namespace
