// Brushes, pens and the shapes drawn with them.
#pragma once

#include "base/wintypes.h"

// Brush styles.
#define BS_SOLID 0
#define BS_NULL 1
// Same value as BS_NULL, so a switch that listed both names as cases would not compile.
#define BS_HOLLOW BS_NULL

// Pen styles.
#define PS_SOLID 0
// Styles 0 to 6 are plain numbers, not flags: PS_DASHDOT (3) equals PS_DASH | PS_DOT, so compare a
// style with == instead of testing bits.
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// Keeps the low four bits, room for styles 0 to 15; a style of 0x00010002 masked with it gives 2,
// PS_DOT.
#define PS_STYLE_MASK 0x0000000F

// System colours (GetSysColor, and FillRect with COLOR_x + 1 as the brush).
#define COLOR_SCROLLBAR 0
// The + 1 keeps index 0 apart from a null brush: COLOR_SCROLLBAR is passed as 1 and
// COLOR_BACKGROUND as 2.
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
// Index 25 has no name here, so the indices are not contiguous; a table indexed by them needs 29
// slots to reach COLOR_GRADIENTINACTIVECAPTION at 28.
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  // A COLORREF holds red in its low byte, so pure red is 0x000000FF and pure blue 0x00FF0000.
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  // A POINT even though CreatePen takes the width as one int; in GDI the width is x, and y goes
  // unused.
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

extern "C" {
PELKO_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
PELKO_API HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);
PELKO_API HPEN WINAPI CreatePen(int style, int width, COLORREF color);
PELKO_API HPEN WINAPI CreatePenIndirect(const LOGPEN* pen);
PELKO_API DWORD WINAPI GetSysColor(int index);
PELKO_API HBRUSH WINAPI GetSysColorBrush(int index);

PELKO_API int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
PELKO_API int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
PELKO_API BOOL WINAPI InvertRect(HDC dc, const RECT* rect);
PELKO_API BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect);
PELKO_API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
PELKO_API BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
PELKO_API BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
PELKO_API BOOL WINAPI Polygon(HDC dc, const POINT* points, int count);
PELKO_API BOOL WINAPI Polyline(HDC dc, const POINT* points, int count);
PELKO_API BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
PELKO_API BOOL WINAPI LineTo(HDC dc, int x, int y);
PELKO_API BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT position);
PELKO_API COLORREF WINAPI GetPixel(HDC dc, int x, int y);
PELKO_API COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
}
