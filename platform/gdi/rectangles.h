// Rectangle arithmetic on RECT and POINT (the window and drawing code both
// lean on it). Rectangles exclude their right and bottom edges.
#pragma once

#include "base/wintypes.h"

extern "C" {
PELKO_API BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
PELKO_API BOOL WINAPI SetRectEmpty(LPRECT rect);
PELKO_API BOOL WINAPI CopyRect(LPRECT destination, const RECT* source);
PELKO_API BOOL WINAPI IsRectEmpty(const RECT* rect);
PELKO_API BOOL WINAPI EqualRect(const RECT* rect1, const RECT* rect2);
PELKO_API BOOL WINAPI PtInRect(const RECT* rect, POINT point);
PELKO_API BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
PELKO_API BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
// FALSE and an empty destination when the sources do not overlap.
PELKO_API BOOL WINAPI IntersectRect(LPRECT destination, const RECT* source1, const RECT* source2);
// The smallest rectangle holding both; empty sources are left out.
PELKO_API BOOL WINAPI UnionRect(LPRECT destination, const RECT* source1, const RECT* source2);
// source1 less source2 when that leaves a rectangle; else a copy of source1.
PELKO_API BOOL WINAPI SubtractRect(LPRECT destination, const RECT* source1, const RECT* source2);
}
