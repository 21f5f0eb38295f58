// What the main window paints around and instead of the picture: black bands
// beside the picture, and the idle background while nothing plays.
#pragma once

#include <windows.h>

// Fills the parts of area outside the picture black.
void PaintBandsAroundPicture(HDC dc, const RECT& area, const RECT& picture);

// Fills the parts of area outside the picture with the surface's near-black RGB(1, 0, 0).
void PaintNearBlackBands(HDC dc, const RECT& area, const RECT& picture);

// Fills the picture with the colour key, for the overlay to replace.
void PaintColorKey(HDC dc, const RECT& picture, COLORREF key);

// Fills area black and draws the picture into it: stretched over it
// (HALFTONE) or at its own size, centred.
void PaintIdleBackground(HDC dc, const RECT& area, HBITMAP picture, bool stretch);
