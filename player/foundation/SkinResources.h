// The player's own resources as skins: zlib-packed BMP files and other packed
// data of type "BINARY", and raw resource bytes.
#pragma once

#include <windows.h>

// The bytes of the program's resource (not to be freed) with its size stored,
// or NULL when it is missing or empty (size untouched).
const void* LockResourceData(UINT id, LPCWSTR type, DWORD* size);

// The inflated bytes of a packed "BINARY" resource in a new[] buffer, the
// inflated length stored; NULL on any failure (length untouched). The buffer
// tries 4, 8 and 12 times the packed size.
BYTE* LoadCompressedResource(UINT id, DWORD* length);

// The packed BMP file of a "BINARY" resource as a DIB section the caller
// owns, or NULL. NULL too when the file's headers, colour table or pixel rows
// do not fit inside the inflated file or the pixel rows not inside the DIB.
HBITMAP LoadSkinBitmap(HDC dc, UINT id);
