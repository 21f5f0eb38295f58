// The main window's region: the frame's shaped pieces (their pixels other
// than magenta) joined with the polygon between them.
#pragma once

#include <windows.h>

#include "FrameMetrics.h"
#include "gdi/unique_gdi_object.h"

// The pieces whose shapes cut the window: the title bar's corners and the
// control bar's outer pieces (kinds 1-3), or the compact bar's ends (the
// compact kind: left and right, the corners unused).
struct FrameShapePieces {
  HBITMAP topLeft;
  HBITMAP topRight;
  HBITMAP bottomLeft;
  HBITMAP bottomRight;
};

// The region of a client of width x height for the kind; empty ownership on
// failure.
UniqueGdiObject<HRGN> BuildFrameRegionFromPieces(int kind, int width, int height, const FrameMetrics& metrics,
                                                 const FrameShapePieces& pieces);
