// The skinned vertical scroll bar's fixed geometry, 13 pixels wide: an up
// arrow of 12 at the top, a down arrow of 12 at the bottom and a thumb of 13
// travelling between them, placed by the owner's scroll step.
#pragma once

#include <windows.h>

struct ScrollbarBitmaps {
  HBITMAP track = nullptr;  // its first row is repeated down the bar
  HBITMAP thumb = nullptr;  // 13 x 13
  HBITMAP up = nullptr;     // 13 x 12
  HBITMAP down = nullptr;   // 13 x 12
};

constexpr int kScrollbarWidth = 13;
constexpr int kScrollbarArrowHeight = 12;
constexpr int kScrollbarThumbHeight = 13;
constexpr COLORREF kScrollbarBackground = RGB(0x4A, 0x52, 0x6B);

// The thumb kept between the arrows: at most H - 25, at least 12.
int ClampScrollbarThumb(int thumbTop, int clientHeight);
// The thumb's top for step of steps, clamped. With fewer than two steps
// there is nowhere to travel: the top (12).
int ScrollbarThumbTop(int clientHeight, int steps, int step);

// Where a drag to y takes the thumb: the step it stands for and the thumb's
// unclamped top. False with fewer than two steps (nothing to scroll to).
struct ScrollbarDrag {
  int step;
  int thumbTop;
};
bool ScrollbarDragTo(int clientHeight, int steps, int y, ScrollbarDrag* drag);

RECT ScrollbarUpArrow();
RECT ScrollbarDownArrow(int clientHeight);
RECT ScrollbarThumb(int thumbTop);

// Paints the bar (0, 0, 13, H) into dc: background, arrows, the track's first
// row down the bar between them, the thumb. Missing bitmaps leave background.
void PaintScrollbar(HDC dc, int clientHeight, const ScrollbarBitmaps& bitmaps, int thumbTop);
