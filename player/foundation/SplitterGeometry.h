// The splitter bar's shape and moves: a 5-pixel bar across its rectangle's
// longer side, its track drawn on the screen (drawn twice, it is gone again),
// and where a release leaves it.
#pragma once

#include <windows.h>

enum class SplitterOrientation { Vertical = 1, Horizontal = 2 };

constexpr int kSplitterThickness = 5;
constexpr COLORREF kSplitterTrackColour = RGB(0xC8, 0xC8, 0xC8);

// Vertical (moves left and right) when the rectangle is taller than wide.
SplitterOrientation SplitterOrientationOf(const RECT& rect);
// The rectangle cut to the bar's thickness across its orientation.
RECT SplitterBarRect(const RECT& rect, SplitterOrientation orientation);
// The centre across the bar: left + (right - left) / 2 or the same of top and bottom.
int SplitterCentre(const RECT& rect, SplitterOrientation orientation);
// A point kept within [minimum, maximum] on both coordinates.
POINT ClampSplitterPoint(POINT point, int minimum, int maximum);
// The bar's rectangle moved so that its centre lies at x (vertical) or y.
RECT SplitterMovedTo(const RECT& rect, SplitterOrientation orientation, int x, int y);
// The two track lines, one pixel either side of the track position, across
// the bar's window rectangle, with R2_NOTXORPEN; the DC's mode and pen stay.
void DrawSplitterTrack(HDC dc, const RECT& windowRect, SplitterOrientation orientation, int trackX, int trackY);
