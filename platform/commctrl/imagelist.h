// Image lists: rows of equal-sized images with an optional mask, drawn
// normally, transparently, blended with the highlight colour, and with an
// overlay image on top.
#pragma once

#include "base/wintypes.h"

struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND50 0x00000004
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
#define ILD_OVERLAYMASK 0x00000F00
#define INDEXTOOVERLAYMASK(i) ((i) << 8)

#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L
#define CLR_INVALID 0xFFFFFFFF

extern "C" {
PELKO_API HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
PELKO_API BOOL WINAPI ImageList_Destroy(HIMAGELIST list);
PELKO_API int WINAPI ImageList_GetImageCount(HIMAGELIST list);
PELKO_API BOOL WINAPI ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Adds as many images as the bitmap is wide in image widths; answers the
// index of the first, or -1. The bitmaps stay the caller's.
PELKO_API int WINAPI ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Pixels of colour `maskColor` become transparent (and black in the image).
PELKO_API int WINAPI ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// A list from a bitmap resource: images `cx` wide, as high as the bitmap;
// CLR_DEFAULT takes the top-left pixel as the mask colour, CLR_NONE gives no mask.
PELKO_API HIMAGELIST WINAPI ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow,
                                                 COLORREF maskColor, UINT type, UINT flags);
// -1 removes every image.
PELKO_API BOOL WINAPI ImageList_Remove(HIMAGELIST list, int index);
PELKO_API COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
PELKO_API COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST list);
// Makes image `image` overlay number `overlay` (1 to 15).
PELKO_API BOOL WINAPI ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay);
PELKO_API BOOL WINAPI ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// As ImageList_Draw, within dx x dy (0: the image size); rgbBk replaces the
// list's background colour (CLR_DEFAULT keeps it).
PELKO_API BOOL WINAPI ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy,
                                       COLORREF rgbBk, COLORREF rgbFg, UINT style);
}

#define ImageList_LoadImage ImageList_LoadImageW
#define ImageList_LoadBitmap(hi, lpbmp, cx, cGrow, crMask) \
  ImageList_LoadImageW(hi, lpbmp, cx, cGrow, crMask, IMAGE_BITMAP, 0)
