// Device contexts: memory DCs over bitmaps, the screen DC, and the state a DC
// carries (colours, modes, origin, saved states).
#pragma once

#include "base/wintypes.h"

// Background modes.
#define TRANSPARENT 1
// SetBkMode uses TRANSPARENT and OPAQUE as the ends of its accepted range, so a new mode outside
// them would be refused until that range is widened.
#define OPAQUE 2

// Mixing modes of pens (SetROP2).
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
// A code less one is a truth table over pen 1100 and destination 1010 in binary: 1100 ^ 1010 =
// 0110, which is 6, so the code is 7.
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
// The upper bound in SetStretchBltMode and the one mode that makes Transfer smooth a scaled colour
// image.
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Polygon fill modes.
#define ALTERNATE 1
#define WINDING 2

// Mapping modes: only MM_TEXT exists here.
#define MM_TEXT 1

// GetDeviceCaps indexes.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

extern "C" {
// The argument is ignored: the new DC does not take its format or state from it.
PELKO_API HDC WINAPI CreateCompatibleDC(HDC dc);
PELKO_API HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void* devmode);
// Call it without holding the GDI lock, because the DC's delete hook may wait for a thread that
// needs that lock.
PELKO_API BOOL WINAPI DeleteDC(HDC dc);
PELKO_API int WINAPI SaveDC(HDC dc);
// A positive savedDC is a level returned by SaveDC; a negative one counts back from the latest
// save, -1 being that save.
PELKO_API BOOL WINAPI RestoreDC(HDC dc, int savedDC);
PELKO_API int WINAPI GetDeviceCaps(HDC dc, int index);

PELKO_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
PELKO_API COLORREF WINAPI GetTextColor(HDC dc);
PELKO_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
PELKO_API COLORREF WINAPI GetBkColor(HDC dc);
PELKO_API int WINAPI SetBkMode(HDC dc, int mode);
PELKO_API int WINAPI GetBkMode(HDC dc);
PELKO_API int WINAPI SetROP2(HDC dc, int mode);
PELKO_API int WINAPI GetROP2(HDC dc);
PELKO_API int WINAPI SetStretchBltMode(HDC dc, int mode);
PELKO_API int WINAPI GetStretchBltMode(HDC dc);
PELKO_API int WINAPI SetPolyFillMode(HDC dc, int mode);
PELKO_API int WINAPI GetPolyFillMode(HDC dc);
PELKO_API int WINAPI SetMapMode(HDC dc, int mode);
PELKO_API int WINAPI GetMapMode(HDC dc);
PELKO_API COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF color);
PELKO_API COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF color);
PELKO_API BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
PELKO_API BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT origin);
PELKO_API BOOL WINAPI OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
PELKO_API BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
PELKO_API BOOL WINAPI GdiFlush(void);
}

// A plain macro, so it renames every later use of the word CreateDC in a file that includes this
// header, members included.
#define CreateDC CreateDCW
