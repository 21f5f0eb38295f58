// JPEG images: decoding into RGB images and device bitmaps, and writing RGB
// or grey pictures as baseline JPEG files (the snapshot export).
#pragma once

#include <afx.h>

// Images larger than this many pixels are refused by the decoder.
constexpr UINT64 kJpegMaxDecodedPixels = UINT64(1) << 24;

// A new[] RGB image (rows top down, R G B), or NULL. width and height are 0
// first and the image's size on success. When libraryError is given it
// receives libjpeg's message code of a failed decode (0 otherwise). Images
// with neither 1 nor 3 output components are refused. Safe on any thread.
BYTE* DecodeJpegToRgb(const BYTE* data, int size, int* width, int* height, int* libraryError = nullptr);

// Writes width x height pixels (3 bytes each, R G B, rows top down) as a
// baseline JPEG file; grey mode writes 0.299 R + 0.587 G + 0.114 B
// truncated. TRUE only when the whole file was written; a file left unfinished
// by a failure is removed. Safe on any thread.
BOOL WriteRgbAsJpeg(CString path, const BYTE* pixels, UINT width, UINT height, BOOL color, int quality);

// A 24-bit device bitmap of the image made on the screen DC, or NULL.
HBITMAP CreateBitmapFromJpeg(const BYTE* data, int size);
// The program's JPEG resource of type "BINARY" as a bitmap, or NULL.
HBITMAP LoadJpegResource(UINT id);
