// Regions and clipping.
#pragma once

#include "base/wintypes.h"

// Region complexity (and ERROR).
#define ERROR 0
// Successful results start at 1, which keeps an empty region distinct from ERROR.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// CombineRgn modes.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
// CombineRgn ignores its second source in this mode, and ExtSelectClipRgn accepts a null region in
// this mode alone.
#define RGN_COPY 5

#define RDH_RECTANGLES 1

// GetRegionData sets dwSize to the size of this header and nRgnSize to the bytes of the rectangles
// alone. ExtCreateRegion checks iType and nCount but does not read the other fields.
typedef struct _RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;

typedef struct _RGNDATA {
  RGNDATAHEADER rdh;
  // The first byte of nCount packed RECTs. The real length goes past the declared one, so allocate
  // the size GetRegionData returns rather than sizeof(RGNDATA).
  char Buffer[1];
} RGNDATA, *PRGNDATA, *LPRGNDATA;

// Left incomplete here, as ExtCreateRegion accepts nothing but a null transform.
typedef struct tagXFORM XFORM;

extern "C" {
PELKO_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
PELKO_API HRGN WINAPI CreateRectRgnIndirect(const RECT* rect);
PELKO_API HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom);
PELKO_API HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fillMode);
PELKO_API HRGN WINAPI ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);
// Returns the bytes needed when data is null, the bytes written on success, and 0 on failure.
PELKO_API DWORD WINAPI GetRegionData(HRGN region, DWORD size, LPRGNDATA data);
PELKO_API int WINAPI CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
PELKO_API BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom);
PELKO_API BOOL WINAPI EqualRgn(HRGN region1, HRGN region2);
PELKO_API BOOL WINAPI PtInRegion(HRGN region, int x, int y);
PELKO_API BOOL WINAPI RectInRegion(HRGN region, const RECT* rect);
PELKO_API int WINAPI OffsetRgn(HRGN region, int dx, int dy);
PELKO_API int WINAPI GetRgnBox(HRGN region, LPRECT rect);
PELKO_API BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush);
PELKO_API BOOL WINAPI PaintRgn(HDC dc, HRGN region);
PELKO_API BOOL WINAPI FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);

PELKO_API int WINAPI SelectClipRgn(HDC dc, HRGN region);
PELKO_API int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode);
PELKO_API int WINAPI GetClipBox(HDC dc, LPRECT rect);
PELKO_API int WINAPI GetClipRgn(HDC dc, HRGN region);
PELKO_API int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
PELKO_API int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
PELKO_API BOOL WINAPI PtVisible(HDC dc, int x, int y);
}
