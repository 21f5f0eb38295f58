/*
 * Scalar row kernels that work one chroma pair at a time; a group is 8 luma bytes with 4 U and 4 V
 * bytes. Samples pass through the picture adjustment first, then are either placed by the packed
 * order's byte offsets or converted to RGB and written by storeRgb. The two-row form runs the
 * one-row form twice over the same chroma, and skips the second run when y1 is null.
 */
#include <cstring>

#include "ColorKernels.h"

using namespace colormath;

namespace portable {

void row420ToPacked(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int groups, PackedOrder o,
                    const AdjustValues& a) {
  // Each pair fills four bytes, so a group writes 16.
  for (int pair = 0; pair < groups * 4; ++pair, dst += 4) {
    dst[o.y0] = adjustLuma(y[2 * pair], a);
    dst[o.y1] = adjustLuma(y[2 * pair + 1], a);
    dst[o.u] = adjustChroma(u[pair], a);
    dst[o.v] = adjustChroma(v[pair], a);
  }
}

void storeRgb(uint8_t* dst, int pixel, RgbLayout layout, Rgb c) {
  switch (layout) {
    case RgbLayout::Bgrx32: {
      uint8_t* d = dst + 4 * pixel;
      d[0] = c.b, d[1] = c.g, d[2] = c.r, d[3] = 0;
      break;
    }
    case RgbLayout::Bgr24: {
      uint8_t* d = dst + 3 * pixel;
      d[0] = c.b, d[1] = c.g, d[2] = c.r;
      break;
    }
    case RgbLayout::Rgb24: {
      uint8_t* d = dst + 3 * pixel;
      d[0] = c.r, d[1] = c.g, d[2] = c.b;
      break;
    }
    case RgbLayout::Rgb555: {
      // Keeps the top five bits of each channel, red highest: white gives 0x7FFF. The copy allows
      // a destination of any alignment.
      const uint16_t w = uint16_t((c.b >> 3) | ((c.g >> 3) << 5) | ((c.r >> 3) << 10));
      std::memcpy(dst + 2 * pixel, &w, 2);
      break;
    }
    case RgbLayout::Rgb565: {
      // Green keeps six bits here, which moves red up to bit 11: white gives 0xFFFF.
      const uint16_t w = uint16_t((c.b >> 3) | ((c.g >> 2) << 5) | ((c.r >> 3) << 11));
      std::memcpy(dst + 2 * pixel, &w, 2);
      break;
    }
  }
}

void row420ToRgb(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int groups, RgbLayout layout,
                 const AdjustValues& a) {
  for (int pair = 0; pair < groups * 4; ++pair) {
    // Chroma is adjusted once and shared by both pixels of the pair.
    const int cu = adjustChroma(u[pair], a), cv = adjustChroma(v[pair], a);
    storeRgb(dst, 2 * pair, layout, yuvToRgb(adjustLuma(y[2 * pair], a), cu, cv));
    storeRgb(dst, 2 * pair + 1, layout, yuvToRgb(adjustLuma(y[2 * pair + 1], a), cu, cv));
  }
}

void rows420ToRgb(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* dst0,
                  uint8_t* dst1, int groups, RgbLayout layout, const AdjustValues& a) {
  row420ToRgb(y0, u, v, dst0, groups, layout, a);
  if (y1) row420ToRgb(y1, u, v, dst1, groups, layout, a);
}

void copyRow(uint8_t* dst, const uint8_t* src, size_t bytes) { std::memcpy(dst, src, bytes); }

}  // namespace portable
