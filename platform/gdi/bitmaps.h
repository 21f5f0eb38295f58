// Bitmaps: device-dependent (one 32 bpp screen format, and monochrome) and
// DIB sections whose bits the caller reads and writes directly.
#pragma once

#include "base/bitmapinfo.h"
#include "base/wintypes.h"

// A bitmap as GetObject describes it; the caption parser keeps its DRCS glyphs
// in this form.
typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // Bytes from one row to the next, padding included, so it can exceed the bytes the pixels need.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

// GetObject's fuller description of a DIB section: the bitmap fields come first, so the start of
// it can be read as a plain BITMAP.
typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION, *PDIBSECTION;

// Packing keeps this at the 14 bytes it has in a .bmp file. With normal alignment bfSize would
// move from offset 2 to 4 and every later field would be read from the wrong place.
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} __attribute__((packed)) BITMAPFILEHEADER, *LPBITMAPFILEHEADER;

#define DIB_RGB_COLORS 0
// The functions here that take a `usage` accept DIB_RGB_COLORS only.
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

extern "C" {
PELKO_API HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
PELKO_API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
PELKO_API HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                          DWORD offset);
PELKO_API HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                        const BITMAPINFO* info, UINT usage);
// Returns the byte count; with null `bits` it is the size of buffer to provide.
PELKO_API LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
PELKO_API LONG WINAPI SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
// Call it first with null `bits` to have the header filled in, then set biBitCount to 24 or 32 to
// fetch pixels.
PELKO_API int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                               UINT usage);
PELKO_API int WINAPI SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                               const BITMAPINFO* info, UINT usage);
PELKO_API BOOL WINAPI GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size);
}
