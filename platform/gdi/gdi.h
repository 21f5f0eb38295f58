// Umbrella header of the gdi area.
#pragma once

#include "base/base.h"

// A bitmap as GetObject describes it; the caption parser keeps its DRCS glyphs
// in this form.
typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;
