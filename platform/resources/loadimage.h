// LoadImage: bitmaps from resources or .bmp files, as device bitmaps or DIB
// sections, at their size or stretched; icons and cursors at a size.
#pragma once

#include "base/wintypes.h"

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

extern "C" {
// Colour rewriting (LR_LOADTRANSPARENT, LR_LOADMAP3DCOLORS) and icons from
// files are refused with ERROR_NOT_SUPPORTED.
PELKO_API HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
}

#define LoadImage LoadImageW
