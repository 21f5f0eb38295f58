// A bitmap's pixels and how to read and write one pixel of any of the three
// formats the layer keeps: 32 bpp (B,G,R,A bytes), 24 bpp (B,G,R) and 1 bpp.
// Pixel values travel as "device values": 0xAARRGGBB for 32 bpp, 0x00RRGGBB
// for 24 bpp, and 0 or 0xFFFFFF for monochrome (bit 1 = all ones).
#pragma once

#include <cstdint>
#include <vector>

#include "base/bitmapinfo.h"
#include "gdi/object_table.h"
#include "kernel/populated_memory.h"

namespace pelko::gdi {

struct Bitmap : Object {
  Bitmap() : Object(7) {}
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  int stride = 0;        // bytes per row
  bool topDown = true;   // row 0 first in memory
  bool dib = false;      // a DIB section: GetObject reports its bits
  uint8_t* bits = nullptr;
  PelkoPopulatedMemory storage;
  RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};  // monochrome colours
  BITMAPINFOHEADER dibHeader{};

  uint8_t* Row(int y) const { return bits + static_cast<ptrdiff_t>(topDown ? y : height - 1 - y) * stride; }

  uint32_t Read(int x, int y) const {
    const uint8_t* row = Row(y);
    switch (bitsPerPixel) {
      case 32: {
        const uint8_t* p = row + x * 4;
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
      }
      case 24: {
        const uint8_t* p = row + x * 3;
        return p[0] | p[1] << 8 | p[2] << 16;
      }
      default:
        return (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFFu : 0u;
    }
  }

  void Write(int x, int y, uint32_t value) const {
    uint8_t* row = Row(y);
    switch (bitsPerPixel) {
      case 32: {
        uint8_t* p = row + x * 4;
        p[0] = value & 0xFF; p[1] = (value >> 8) & 0xFF; p[2] = (value >> 16) & 0xFF; p[3] = value >> 24;
        break;
      }
      case 24: {
        uint8_t* p = row + x * 3;
        p[0] = value & 0xFF; p[1] = (value >> 8) & 0xFF; p[2] = (value >> 16) & 0xFF;
        break;
      }
      default: {
        const uint8_t mask = 0x80 >> (x & 7);
        if (value & 1) row[x >> 3] |= mask; else row[x >> 3] &= ~mask;
      }
    }
  }
};

// Bytes per row: DIBs align rows to 4 bytes, device bitmaps to 2.
inline int DibStride(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }
inline int DdbStride(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 15) / 16) * 2; }

// COLORREF (0x00BBGGRR) <-> 0x00RRGGBB.
inline uint32_t ColorToPixel(COLORREF color) {
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
inline COLORREF PixelToColor(uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

// A solid colour as a monochrome surface takes it: the nearer of black and white.
inline uint32_t ColorToMono(COLORREF color) {
  const int sum = (color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF);
  return sum >= 383 ? 0xFFFFFFu : 0u;
}

// A new bitmap with zeroed pixels it owns.
std::shared_ptr<Bitmap> MakeBitmap(int width, int height, int bitsPerPixel, bool dib, bool topDown);

}  // namespace pelko::gdi
