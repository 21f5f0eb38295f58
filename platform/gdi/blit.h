// Block transfers: raster operations, stretching, transparency and alpha.
#pragma once

#include "base/bitmapinfo.h"
#include "base/wintypes.h"

// Ternary raster operations.
#define SRCCOPY 0x00CC0020
// Bits 16 to 23 are a truth table, found by applying the operation to pattern 0xF0, source 0xCC
// and destination 0xAA: here 0xCC | 0xAA = 0xEE.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
// This and CAPTUREBLT are flags above the 24-bit operation code, so they can be or-ed into it;
// Transfer masks them off before it looks at the operation.
#define NOMIRRORBITMAP 0x80000000
#define CAPTUREBLT 0x40000000

#define AC_SRC_OVER 0x00
// Asks for per-pixel alpha: AlphaBlend then accepts only a 32 bpp source, whose colours must
// already be multiplied by their alpha.
#define AC_SRC_ALPHA 0x01

typedef struct _BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;

extern "C" {
PELKO_API BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
PELKO_API BOOL WINAPI StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                 int srcWidth, int srcHeight, DWORD rop);
// Fails with ERROR_INVALID_PARAMETER for an operation that needs a source, such as SRCCOPY.
PELKO_API BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
PELKO_API BOOL WINAPI TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                     int srcWidth, int srcHeight, UINT transparent);
PELKO_API BOOL WINAPI AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                 int srcWidth, int srcHeight, BLENDFUNCTION blend);
PELKO_API int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                                   int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Takes whole images only: startScan must be 0 and lines must equal the absolute biHeight.
PELKO_API int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                                       UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                                       UINT usage);
}
