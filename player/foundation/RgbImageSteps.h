// Small steps on RGB images (3 bytes a pixel, rows top down without gaps)
// between the JPEG decoder and a device bitmap.
#pragma once

#include <windows.h>

// Exchanges bytes 0 and 2 of every pixel (RGB <-> BGR). FALSE for no image.
BOOL SwapRedBlue(BYTE* image, UINT width, UINT height);
// Swaps row i with row height - 1 - i. FALSE for no image.
BOOL FlipRowsVertically(BYTE* image, UINT rowBytes, UINT height);
// A new[] copy whose rows start every ((width * 24 + 31) >> 5) * 4 bytes, the
// padding zeroed; the stride is stored. NULL for no image or short memory.
BYTE* MakeDwordAlignedRows(const BYTE* image, UINT width, UINT height, UINT* stride);
// One decoded scan line into row rowIndex: RGB as it is, grey three times.
void PutRgbScanline(UINT width, const BYTE* row, BYTE* image, UINT rowIndex);
void PutGrayScanline(BYTE* image, UINT width, const BYTE* row, UINT rowIndex);
