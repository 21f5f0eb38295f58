/*
 * Converts packed 24-bit images in place or row by row, and copies them into the aligned rows a
 * device bitmap needs.
 */
#include "RgbImageSteps.h"

#include <algorithm>
#include <cstring>
#include <new>

BOOL SwapRedBlue(BYTE* image, UINT width, UINT height) {
  if (image == nullptr) return FALSE;
  const size_t pixels = size_t(width) * height;
  for (size_t i = 0; i < pixels; ++i) std::swap(image[i * 3], image[i * 3 + 2]);
  return TRUE;
}

BOOL FlipRowsVertically(BYTE* image, UINT rowBytes, UINT height) {
  if (image == nullptr) return FALSE;
  // An odd height leaves the middle row where it is. For height 0 the loop does not run, so the
  // unsigned height - 1 cannot wrap.
  for (UINT i = 0; i < height / 2; ++i) {
    BYTE* top = image + size_t(i) * rowBytes;
    BYTE* bottom = image + size_t(height - 1 - i) * rowBytes;
    std::swap_ranges(top, top + rowBytes, bottom);
  }
  return TRUE;
}

BYTE* MakeDwordAlignedRows(const BYTE* image, UINT width, UINT height, UINT* stride) {
  if (image == nullptr || stride == nullptr) return nullptr;
  // Rounds the row up to whole 32-bit words: width 5 has 15 bytes, (120 + 31) >> 5 is 4, so the
  // stride is 16 with one byte of padding.
  const size_t rowStride = ((size_t(width) * 24 + 31) >> 5) * 4;
  const size_t rowBytes = size_t(width) * 3;
  BYTE* aligned = new (std::nothrow) BYTE[rowStride * height];
  if (aligned == nullptr) return nullptr;
  for (UINT y = 0; y < height; ++y) {
    BYTE* row = aligned + y * rowStride;
    std::memcpy(row, image + y * rowBytes, rowBytes);
    std::memset(row + rowBytes, 0, rowStride - rowBytes);
  }
  *stride = static_cast<UINT>(rowStride);
  return aligned;
}

void PutRgbScanline(UINT width, const BYTE* row, BYTE* image, UINT rowIndex) {
  std::memcpy(image + size_t(rowIndex) * width * 3, row, size_t(width) * 3);
}

void PutGrayScanline(BYTE* image, UINT width, const BYTE* row, UINT rowIndex) {
  BYTE* out = image + size_t(rowIndex) * width * 3;
  for (UINT x = 0; x < width; ++x) out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = row[x];
}
