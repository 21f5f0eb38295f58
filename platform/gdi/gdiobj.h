// GDI objects common to every kind: stock objects, selection, deletion, GetObject.
#pragma once

#include "base/wintypes.h"

// Object kinds (GetObjectType, GetCurrentObject).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// A kind apart from OBJ_DC: SelectObject accepts bitmaps only into DCs of this type.
#define OBJ_MEMDC 10

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// Index 9 is unassigned, and GetStockObject fails for it.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
// Index 15 is skipped because that slot holds the default bitmap of memory DCs, which
// GetStockObject does not give out.
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// All bits set, so it differs from the null that signals other failures.
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)
// RGB leaves the top byte zero, so no colour it makes equals this.
#define CLR_INVALID 0xFFFFFFFF

extern "C" {
PELKO_API HGDIOBJ WINAPI GetStockObject(int index);
PELKO_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
PELKO_API BOOL WINAPI DeleteObject(HGDIOBJ object);
PELKO_API int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
PELKO_API DWORD WINAPI GetObjectType(HGDIOBJ object);
PELKO_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
}

#define GetObject GetObjectW
