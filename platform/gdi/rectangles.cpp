// Rectangle arithmetic. Windows checks pointers only by faulting; here a null
// pointer is refused with FALSE.
#include "gdi/rectangles.h"

#include <algorithm>

extern "C" BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

// The null check is the one in SetRect.
extern "C" BOOL WINAPI SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

extern "C" BOOL WINAPI CopyRect(LPRECT destination, const RECT* source) {
  if (destination == nullptr || source == nullptr) return FALSE;
  *destination = *source;
  return TRUE;
}

extern "C" BOOL WINAPI IsRectEmpty(const RECT* rect) {
  // Inverted rectangles count as empty as well as those of zero width or height. A null pointer
  // does too, so TRUE does not prove that there is a rectangle.
  return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

extern "C" BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  if (a == nullptr || b == nullptr) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

extern "C" BOOL WINAPI PtInRect(const RECT* rect, POINT point) {
  if (rect == nullptr) return FALSE;
  // The right and bottom edges lie outside: with left 0 and right 10, x = 9 is in and x = 10 is
  // not. Adjacent rectangles thus never share a point.
  return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

extern "C" BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

extern "C" BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  // Each side moves, so the width changes by twice dx. Negative amounts shrink and may invert the
  // rectangle: 0 to 10 with dx -6 becomes 6 to 4, which IsRectEmpty reports as empty.
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

extern "C" BOOL WINAPI IntersectRect(LPRECT destination, const RECT* a, const RECT* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Computed into a local first, so destination may be one of the sources. Spans 0 to 10 and 5 to
  // 15 give 5 to 10; spans that only touch, 0 to 10 and 10 to 20, give 10 to 10, which is empty.
  const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
               std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *destination = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *destination = r;
  return TRUE;
}

extern "C" BOOL WINAPI UnionRect(LPRECT destination, const RECT* a, const RECT* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Empty sources are singled out because their coordinates would otherwise stretch the union
  // towards a place that covers nothing.
  const bool aEmpty = IsRectEmpty(a), bEmpty = IsRectEmpty(b);
  if (aEmpty && bEmpty) {
    *destination = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (aEmpty) *destination = *b;
  else if (bEmpty) *destination = *a;
  else
    *destination = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                        std::max(a->bottom, b->bottom)};
  return TRUE;
}

extern "C" BOOL WINAPI SubtractRect(LPRECT destination, const RECT* a, const RECT* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Starting from a copy of a covers the cases with no overlap or with a remainder that is not one
  // rectangle. Writing destination last lets it be the same as a or b.
  RECT result = *a;
  RECT overlap;
  if (IntersectRect(&overlap, a, b)) {
    // Only an overlap spanning a whole side leaves a rectangle behind.
    const bool fullWidth = overlap.left == a->left && overlap.right == a->right;
    // Taking (0, 0, 10, 4) from (0, 0, 10, 10) spans the full width at the top, so top becomes 4.
    // Taking (0, 3, 10, 6) would leave two bands, so a stays whole.
    const bool fullHeight = overlap.top == a->top && overlap.bottom == a->bottom;
    if (fullWidth && fullHeight) result = RECT{0, 0, 0, 0};
    else if (fullWidth && overlap.top == a->top) result.top = overlap.bottom;
    else if (fullWidth && overlap.bottom == a->bottom) result.bottom = overlap.top;
    else if (fullHeight && overlap.left == a->left) result.left = overlap.right;
    else if (fullHeight && overlap.right == a->right) result.right = overlap.left;
  }
  *destination = result;
  // FALSE means nothing is left, either because b covers a or because a was empty from the start.
  return !IsRectEmpty(&result);
}
