/*
 * Treats a rectangle as a splitter bar: the longer side decides the orientation, and the
 * orientation selects the axis on which thickness, centre, moves and track are worked out. The
 * functions keep no state and don't convert coordinates, so a rectangle and the positions passed
 * with it must share one coordinate system.
 */
#include "SplitterGeometry.h"

// The comparison is strict, so a square counts as horizontal.
SplitterOrientation SplitterOrientationOf(const RECT& rect) {
  return rect.bottom - rect.top > rect.right - rect.left ? SplitterOrientation::Vertical
                                                         : SplitterOrientation::Horizontal;
}

// The left or top edge stays put: a vertical {10, 0, 40, 200} becomes {10, 0, 15, 200}.
RECT SplitterBarRect(const RECT& rect, SplitterOrientation orientation) {
  RECT bar = rect;
  if (orientation == SplitterOrientation::Vertical)
    bar.right = bar.left + kSplitterThickness;
  else
    bar.bottom = bar.top + kSplitterThickness;
  return bar;
}

int SplitterCentre(const RECT& rect, SplitterOrientation orientation) {
  return orientation == SplitterOrientation::Vertical ? rect.left + (rect.right - rect.left) / 2
                                                      : rect.top + (rect.bottom - rect.top) / 2;
}

POINT ClampSplitterPoint(POINT point, int minimum, int maximum) {
  auto clamp = [&](LONG value) { return value < minimum ? minimum : value > maximum ? maximum : value; };
  return POINT{clamp(point.x), clamp(point.y)};
}

RECT SplitterMovedTo(const RECT& rect, SplitterOrientation orientation, int x, int y) {
  RECT moved = rect;
  if (orientation == SplitterOrientation::Vertical) {
    // With left 10 and right 15 the centre is 25 / 2 = 12, so x = 50 shifts both edges by 38, to
    // 48 and 53, and the width stays 5.
    const int dx = x - (rect.left + rect.right) / 2;
    moved.left += dx;
    moved.right += dx;
  } else {
    const int dy = y - (rect.top + rect.bottom) / 2;
    moved.top += dy;
    moved.bottom += dy;
  }
  return moved;
}

void DrawSplitterTrack(HDC dc, const RECT& windowRect, SplitterOrientation orientation, int trackX, int trackY) {
  HPEN pen = CreatePen(PS_SOLID, 1, kSplitterTrackColour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // This mode undoes itself when the same pixels are drawn again with the same pen, so no copy of
  // the screen has to be kept.
  const int oldMode = SetROP2(dc, R2_NOTXORPEN);
  POINT last{};
  if (orientation == SplitterOrientation::Vertical) {
    for (int x : {trackX - 1, trackX + 1}) {
      MoveToEx(dc, x, windowRect.top, &last);
      LineTo(dc, x, windowRect.bottom);
    }
  } else {
    for (int y : {trackY - 1, trackY + 1}) {
      MoveToEx(dc, windowRect.left, y, &last);
      LineTo(dc, windowRect.right, y);
    }
  }
  SetROP2(dc, oldMode);
  // The pen has to leave the DC before it is deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}
