/*
 * Computes where the scroll bar's parts lie and paints them. The thumb's travel is divided evenly
 * into steps - 1 parts; ScrollbarThumbTop turns a step into a position and ScrollbarDragTo turns a
 * position back into a step.
 */
#include "ScrollbarGeometry.h"

#include <cmath>

namespace {

constexpr int kTravelLoss = 2 * kScrollbarArrowHeight + kScrollbarThumbHeight;  // 37

void Copy(HDC dc, HDC source, HBITMAP bitmap, int x, int y, int width, int height) {
  if (bitmap == nullptr) return;
  SelectObject(source, bitmap);
  BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
}

}  // namespace

int ClampScrollbarThumb(int thumbTop, int clientHeight) {
  if (thumbTop + kScrollbarArrowHeight > clientHeight - kScrollbarThumbHeight)
    thumbTop = clientHeight - kScrollbarArrowHeight - kScrollbarThumbHeight;
  // Tested last, so the upper limit wins in a short client: height 30 allows at most 5, which is
  // raised to 12.
  if (thumbTop < kScrollbarArrowHeight) thumbTop = kScrollbarArrowHeight;
  return thumbTop;
}

int ScrollbarThumbTop(int clientHeight, int steps, int step) {
  if (steps < 2) return kScrollbarArrowHeight;
  // Height 137 with 5 steps gives (137 - 37) / 4 = 25 pixels a step, so step 2 puts the thumb at
  // 12 + 50 = 62.
  const double stepHeight = (clientHeight - kTravelLoss) / (steps - 1.0);
  return ClampScrollbarThumb(kScrollbarArrowHeight + static_cast<int>(std::trunc(stepHeight * step)), clientHeight);
}

bool ScrollbarDragTo(int clientHeight, int steps, int y, ScrollbarDrag* drag) {
  const double stepHeight = (clientHeight - kTravelLoss) / (steps - 1.0);
  // Catches the division by 0.0 of a single step, and a client of 37 pixels or less, which leaves
  // no travel.
  if (steps < 2 || stepHeight <= 0) return false;
  // At 25 pixels a step, y 80 gives 68 / 25, step 2. The step is not held to the range: y 200
  // gives 7 even with 5 steps.
  drag->step = static_cast<int>(std::trunc((y - kScrollbarArrowHeight) / stepHeight));
  drag->thumbTop = static_cast<int>(std::trunc(stepHeight * drag->step + kScrollbarArrowHeight));
  return true;
}

RECT ScrollbarUpArrow() { return RECT{0, 0, kScrollbarWidth, kScrollbarArrowHeight}; }

RECT ScrollbarDownArrow(int clientHeight) {
  return RECT{0, clientHeight - kScrollbarArrowHeight, kScrollbarWidth, clientHeight};
}

RECT ScrollbarThumb(int thumbTop) { return RECT{0, thumbTop, kScrollbarWidth, thumbTop + kScrollbarThumbHeight}; }

void PaintScrollbar(HDC dc, int clientHeight, const ScrollbarBitmaps& bitmaps, int thumbTop) {
  HBRUSH background = CreateSolidBrush(kScrollbarBackground);
  RECT client{0, 0, kScrollbarWidth, clientHeight};
  FillRect(dc, &client, background);
  DeleteObject(background);
  HDC source = CreateCompatibleDC(dc);
  // Copy leaves its bitmap selected; the DC's first one is kept to be put back, so that the
  // caller's bitmaps are free again.
  HGDIOBJ old = GetCurrentObject(source, OBJ_BITMAP);
  Copy(dc, source, bitmaps.up, 0, 0, kScrollbarWidth, kScrollbarArrowHeight);
  // Runs on to the bottom edge, so the down arrow and the thumb must be drawn after it.
  for (int y = kScrollbarArrowHeight; y < clientHeight && bitmaps.track != nullptr; ++y)
    Copy(dc, source, bitmaps.track, 0, y, kScrollbarWidth, 1);
  Copy(dc, source, bitmaps.down, 0, clientHeight - kScrollbarArrowHeight, kScrollbarWidth, kScrollbarArrowHeight);
  Copy(dc, source, bitmaps.thumb, 0, thumbTop, kScrollbarWidth, kScrollbarThumbHeight);
  SelectObject(source, old);
  DeleteDC(source);
}
