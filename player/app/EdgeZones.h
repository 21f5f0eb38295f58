// The main window's edges as resize zones: which zone a pointer is in, its
// cursor, and the window rectangle a drag from a zone gives.
#pragma once

#include <windows.h>

enum EdgeZone {
  kZoneNone = 0,
  kZoneLeft = 10,
  kZoneRight = 11,
  kZoneTop = 12,
  kZoneTopLeft = 13,
  kZoneTopRight = 14,
  kZoneBottom = 15,
  kZoneBottomLeft = 16,
  kZoneBottomRight = 17,
};

// The zone of a pointer (screen coordinates) over the window; in the
// compact kind only the left and right zones count.
int EdgeZoneAt(POINT pointer, const RECT& window, int layoutKind);

// The system cursor id of a zone (IDC_SIZEWE ...), IDC_ARROW for none.
LPCWSTR EdgeZoneCursor(int zone);

// The window rectangle after dragging a zone by (dx, dy) from start and the
// WM_SIZING edge code; false when a top drag would lift the window's top
// above the screen (the window stays).
bool DragEdgeZone(int zone, const RECT& start, int dx, int dy, RECT* moved, int* sizingEdge);
