// The skinned controls' geometry and pictures, drawn into windows of the
// headless display: the button's frames over its parent, the list slider's
// thumb, the scroll bar's parts and the splitter's track on the screen.
#include <gtest/gtest.h>

#include <vector>

#include "ListSliderGeometry.h"
#include "ScrollbarGeometry.h"
#include "SkinButtonFrames.h"
#include "SplitterGeometry.h"
#include "picture_window.h"
#include "skin_test_bitmaps.h"

namespace {

using foundation_test::MakeBitmap;
using foundation_test::PictureWindow;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
// A strip pixel picks its colour by its frame number, x / 20 or x / 13. ParentPattern keeps blue
// at 90, which neither magenta nor these colours have, so a pixel can't pass for the wrong source.
const COLORREF kFrameColours[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0)};

// Gives each pixel its own colour, so a shifted or smeared copy shows. On the 120 pixel wide
// screen red passes 255 from x = 108 and wraps in RGB's byte to 0, still distinct from the 40 and
// up at the left.
COLORREF ParentPattern(int x, int y) { return RGB(40 + x * 2, 60 + y * 3, 90); }

void PaintParent(PictureWindow& window, int width, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixel(window.Dc(), x, y, ParentPattern(x, y));
}

struct FrameRow {
  bool pressed, disabled;
  BOOL latched, hover;
  int frames;
  int expected;
  int line;
};
// Expands on the row's own line, so __LINE__ names the failing row in the trace.
#define ROW(...) FrameRow{__VA_ARGS__, __LINE__}

TEST(SkinButtonLook, TheStateChoosesTheFrame) {
  // Pressed wins over latched and hover, disabled over hover, and latched alone shares frame 3
  // with disabled. A strip too short for the wanted frame gives its last one, and a count of 0
  // gives 0, not -1.
  const FrameRow rows[] = {
      ROW(false, false, FALSE, FALSE, 4, 0),
      ROW(false, false, FALSE, TRUE, 4, 2),
      ROW(true, false, FALSE, TRUE, 4, 1),
      ROW(false, true, FALSE, TRUE, 4, 3),
      ROW(false, false, TRUE, FALSE, 4, 3),
      ROW(true, false, TRUE, FALSE, 4, 1),
      ROW(false, true, FALSE, FALSE, 3, 2),  // disabled with three frames: the last one
      ROW(false, false, TRUE, FALSE, 1, 0),
      ROW(false, false, FALSE, TRUE, 0, 0),
  };
  for (const FrameRow& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(SkinButtonFrameIndex(row.pressed, row.disabled, row.latched, row.hover, row.frames), row.expected);
  }
}
#undef ROW

TEST(SkinButtonLook, FramesShowTheParentThroughMagenta) {
  // Four 20 x 16 frames, each its own colour with a magenta notch at its top left.
  HBITMAP strip = MakeBitmap(80, 16, [](int x, int y) {
    return x % 20 < 6 && y < 5 ? kMagenta : kFrameColours[x / 20];
  });
  // The window is larger than one 20 x 16 frame, so drawing beyond the frame is caught too.
  PictureWindow window(40, 30, "skin-button-frames");
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    // Repainted each round, or the notch would show the previous frame's pixels instead of the
    // parent.
    PaintParent(window, 40, 30);
    DrawSkinButtonFrame(window.Dc(), strip, 4, index, kMagenta);
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool frame = x < 20 && y < 16 && !(x < 6 && y < 5);
        // Mismatches are counted, so a bad frame gives one failure instead of up to 1200.
        wrong += window.Pixel(x, y) != (frame ? kFrameColours[index] : ParentPattern(x, y));
      }
    EXPECT_EQ(wrong, 0);
  }
  // Without a key the notch is copied as it is.
  DrawSkinButtonFrame(window.Dc(), strip, 4, 2, 0);
  EXPECT_EQ(window.Pixel(1, 1), kMagenta);
  EXPECT_EQ(window.Pixel(10, 10), kFrameColours[2]);
  DeleteObject(strip);
}

TEST(ListSliderLook, ThumbPlacementAndPointsAlongTheSlider) {
  // The thumb travels 200 - 12 - 12 - 20 = 156 pixels between the arrows; position 5 of 10 is 78
  // of them, plus 12 for the top arrow. An empty range, as in the third case, stays at the top.
  EXPECT_EQ(ListSliderThumbTop(12, 12, 200, 20, 10, 5), 90);
  EXPECT_EQ(ListSliderThumbTop(12, 12, 200, 20, 10, 10), 168);
  EXPECT_EQ(ListSliderThumbTop(12, 12, 200, 20, 0, 0), 12);
  // Position = trunc(R * (y - thumb / 2) / (bottom - thumb) + 0.5).
  EXPECT_EQ(ListSliderPosFromY(10, 200, 20, 10), 0);
  // 10 * (100 - 10) / 180 + 0.5 = 5.5, cut to 5.
  EXPECT_EQ(ListSliderPosFromY(10, 200, 20, 100), 5);
  // 10 * 189 / 180 + 0.5 = 11, one past the range: the function itself doesn't clamp.
  EXPECT_EQ(ListSliderPosFromY(10, 200, 20, 199), 11);  // the trackbar keeps it inside its range
  EXPECT_EQ(ListSliderPosFromY(0, 200, 20, 150), 0);
  // No room for the thumb to move: no position rather than a division by 0.
  EXPECT_EQ(ListSliderPosFromY(10, 20, 20, 5), -1);
  EXPECT_EQ(ListSliderPosFromY(10, 12, 20, 5), -1);
}

TEST(ListSliderLook, TrackBetweenTheArrowsThumbByPositionOrPlain) {
  HBITMAP track = MakeBitmap(13, 32, [](int, int) { return RGB(50, 50, 60); });
  // Three frames of 13 pixels side by side; the look below asks for frame 2.
  HBITMAP thumb = MakeBitmap(39, 20, [](int x, int) { return kFrameColours[x / 13]; });
  PictureWindow window(13, 200, "list-slider");
  ListSliderLook look{track, thumb, 2, 12, 12, TRUE};
  PaintListSlider(window.Dc(), 13, 200, look, 10, 5);
  // The 20 pixel thumb at 90 covers rows 90 to 109, so both its edges are checked from either
  // side. Rows 12 and 187 are the first and last between the 12 pixel arrows.
  EXPECT_EQ(window.Pixel(6, 89), RGB(50, 50, 60));
  EXPECT_EQ(window.Pixel(6, 90), kFrameColours[2]);
  EXPECT_EQ(window.Pixel(6, 109), kFrameColours[2]);
  EXPECT_EQ(window.Pixel(6, 110), RGB(50, 50, 60));
  EXPECT_EQ(window.Pixel(6, 12), RGB(50, 50, 60));
  EXPECT_EQ(window.Pixel(6, 187), RGB(50, 50, 60));

  // Without scrolling the plain colour must cover everything, including the thumb left by the
  // first painting.
  look.scrollable = FALSE;
  PaintListSlider(window.Dc(), 13, 200, look, 0, 0);
  int plain = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 13; ++x) plain += window.Pixel(x, y) == kListSliderPlain;
  EXPECT_EQ(plain, 13 * 200);
  DeleteObject(track);
  DeleteObject(thumb);
}

struct ThumbRow {
  int height, steps, step, expected, line;
};

TEST(ScrollbarLook, ThumbFollowsTheStepBetweenTheArrows) {
  // The travel is 200 - 12 - 12 - 13 = 163 pixels, shared by steps - 1 intervals. In a height of
  // 30 the lowest place, H - 25 = 5, lies above the top stop 12, and 12 is kept.
  const ThumbRow rows[] = {
      {200, 17, 8, 93, __LINE__},   // 12 + trunc(163 / 16 * 8)
      {200, 17, 16, 175, __LINE__}, // the last step: H - 25
      {200, 17, 0, 12, __LINE__},
      {200, 17, 40, 175, __LINE__}, // past the end: clamped
      {200, 1, 0, 12, __LINE__},    // fewer than two steps: at the top
      {200, 0, 0, 12, __LINE__},
      {30, 17, 8, 12, __LINE__},    // no room: the top wins
  };
  for (const ThumbRow& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ScrollbarThumbTop(row.height, row.steps, row.step), row.expected);
  }
  ScrollbarDrag drag{};
  // The thumb snaps to a whole step: step 7 sits at 12 + trunc(163 / 16 * 7) = 83. This doesn't
  // invert ScrollbarThumbTop, which puts step 8 at 93, while dragging to 93 gives step 7.
  ASSERT_TRUE(ScrollbarDragTo(200, 17, 93, &drag));
  EXPECT_EQ(drag.step, 7);
  EXPECT_EQ(drag.thumbTop, 83);
  // With fewer than two steps, or no room to move, there is no step to choose and the drag is
  // refused.
  EXPECT_FALSE(ScrollbarDragTo(200, 1, 93, &drag));
  EXPECT_FALSE(ScrollbarDragTo(200, 0, 93, &drag));
  EXPECT_FALSE(ScrollbarDragTo(30, 17, 20, &drag));
}

TEST(ScrollbarLook, ArrowsTrackAndThumbOrBackground) {
  HBITMAP up = MakeBitmap(13, 12, [](int, int) { return kFrameColours[0]; });
  HBITMAP down = MakeBitmap(13, 12, [](int, int) { return kFrameColours[1]; });
  HBITMAP thumb = MakeBitmap(13, 13, [](int, int) { return kFrameColours[2]; });
  // Only the first row is grey. Were all 4 rows tiled from y = 12, y = 106 would fall on row 2 and
  // come out magenta.
  HBITMAP track = MakeBitmap(13, 4, [](int, int y) { return y == 0 ? RGB(70, 70, 70) : kMagenta; });
  PictureWindow window(13, 200, "scroll-bar");
  PaintScrollbar(window.Dc(), 200, ScrollbarBitmaps{track, thumb, up, down}, 93);
  // The first and last pixel row of each part, from the top arrow down to the bottom one.
  const std::vector<std::pair<int, COLORREF>> column = {
      {0, kFrameColours[0]}, {11, kFrameColours[0]}, {12, RGB(70, 70, 70)},      {92, RGB(70, 70, 70)},
      {93, kFrameColours[2]}, {105, kFrameColours[2]}, {106, RGB(70, 70, 70)}, {187, RGB(70, 70, 70)},
      {188, kFrameColours[1]}, {199, kFrameColours[1]}};
  for (const auto& [y, colour] : column) EXPECT_EQ(window.Pixel(6, y), colour) << y;
  // Painted over the earlier picture, so the missing arrow and track must be filled with
  // background, not skipped.
  PaintScrollbar(window.Dc(), 200, ScrollbarBitmaps{nullptr, thumb, nullptr, down}, 12);
  EXPECT_EQ(window.Pixel(6, 5), kScrollbarBackground);
  EXPECT_EQ(window.Pixel(6, 50), kScrollbarBackground);
  EXPECT_EQ(window.Pixel(6, 12), kFrameColours[2]);
  for (HBITMAP b : {up, down, thumb, track}) DeleteObject(b);
}

TEST(SplitterShape, OrientationThicknessClampAndMoves) {
  const RECT flat{0, 0, 100, 0};
  EXPECT_EQ(SplitterOrientationOf(flat), SplitterOrientation::Horizontal);
  const RECT bar = SplitterBarRect(flat, SplitterOrientation::Horizontal);
  EXPECT_EQ(bar.right - bar.left, 100);
  EXPECT_EQ(bar.bottom - bar.top, 5);
  const RECT tall{10, 0, 20, 300};
  EXPECT_EQ(SplitterOrientationOf(tall), SplitterOrientation::Vertical);
  EXPECT_EQ(SplitterBarRect(tall, SplitterOrientation::Vertical).right, 15);
  // A square counts as horizontal.
  EXPECT_EQ(SplitterOrientationOf(RECT{0, 0, 10, 10}), SplitterOrientation::Horizontal);

  // Both coordinates are held to 50..250, whatever the orientation.
  const POINT clamped = ClampSplitterPoint(POINT{400, 10}, 50, 250);
  EXPECT_EQ(clamped.x, 250);
  EXPECT_EQ(clamped.y, 50);
  // The 5 pixel bar is centred on the point: 140 - 5 / 2 = 138, and 138 + 5 = 143.
  const RECT moved = SplitterMovedTo(RECT{0, 100, 100, 105}, SplitterOrientation::Horizontal, 0, 140);
  EXPECT_EQ(moved.top, 138);
  EXPECT_EQ(moved.bottom, 143);
  EXPECT_EQ(SplitterCentre(moved, SplitterOrientation::Horizontal), 140);
}

TEST(SplitterShape, TheTrackDrawnTwiceLeavesTheScreenAsItWas) {
  HDC screen = GetDC(nullptr);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) SetPixel(screen, x, y, ParentPattern(x, y));
  auto picture = [&] {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) pixels.push_back(GetPixel(screen, x, y));
    return pixels;
  };
  const std::vector<COLORREF> before = picture();
  const RECT window{10, 0, 110, 5};
  DrawSplitterTrack(screen, window, SplitterOrientation::Horizontal, 0, 20);
  // NOTXOR with C8C8C8 on the lines y = 19 and y = 21, from x 10 to 109.
  const COLORREF under = ParentPattern(50, 19);
  // At (50, 19) red is 140: 0x8C ^ 0xC8 = 0x44, inverted 0xBB. The mask drops the top byte, which
  // ~ sets and a COLORREF leaves at 0.
  EXPECT_EQ(GetPixel(screen, 50, 19), ~(under ^ kSplitterTrackColour) & 0xFFFFFF);
  EXPECT_EQ(GetPixel(screen, 50, 20), ParentPattern(50, 20));
  EXPECT_EQ(GetPixel(screen, 9, 21), ParentPattern(9, 21));
  // The drawing mode must be put back, or later lines on this DC would be inverted too.
  EXPECT_EQ(GetROP2(screen), R2_COPYPEN);
  // NOTXOR undoes itself, ~(~(a ^ c) ^ c) = a, so the second call erases the track as long as
  // nothing else has painted there in between.
  DrawSplitterTrack(screen, window, SplitterOrientation::Horizontal, 0, 20);
  EXPECT_TRUE(picture() == before);
  ReleaseDC(nullptr, screen);
}

}  // namespace
