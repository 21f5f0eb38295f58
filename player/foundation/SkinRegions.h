// Window regions from skin bitmaps: every pixel of the key colour cut away.
// The regions belong to the caller.
#pragma once

#include <windows.h>

// The rectangle (0, 0, width, height) of the bitmap; NULL for no bitmap.
HRGN CreateBitmapRectRegion(HBITMAP hBitmap);
// The first of nFrames side-by-side frames: its pixels that differ from
// crKey (bExcludeKey TRUE) or equal it (FALSE), compared on red, green and
// blue. NULL for no bitmap or when no DC or DIB can be made.
HRGN BitmapToRegion(HBITMAP hBitmap, COLORREF crKey, int nFrames, BOOL bExcludeKey);
// The bitmap rectangle for key 0, else the pixels that differ from the key.
HRGN CreateSkinRegion(HBITMAP hBitmap, COLORREF crTransparent);
