// Copies a block between DCs leaving the destination alone where the source
// has the key colour (the magenta of the skins).
#pragma once

#include <windows.h>

// Copies the cx x cy block at (xSrc, ySrc) of src to (x, y) of dst except its
// key-coloured pixels. The two ints before the key are not used. Always TRUE;
// dst is left with a white background and black text colour.
BOOL DrawTransparent(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, int, int, COLORREF key);
