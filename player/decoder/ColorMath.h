// Per-sample arithmetic of the colour-space converter, written as the vector
// kernels compute it: signed 16-bit lanes that wrap on multiplication and
// saturate on addition, arithmetic shifts, results limited to 0..255.
#pragma once

#include <algorithm>
#include <cstdint>

#include "PictureAdjustCoeffs.h"

namespace colormath {

inline int16_t mul16(int a, int b) { return int16_t(uint16_t(uint32_t(a) * uint32_t(b))); }
inline int16_t adds16(int a, int b) { return int16_t(std::clamp(a + b, -32768, 32767)); }
inline uint8_t limit(int v) { return uint8_t(std::clamp(v, 0, 255)); }

inline uint8_t adjustLuma(int y, const AdjustValues& a) {
  return limit(adds16(mul16(y - 16, a.contrast) >> 6, a.offset));
}
inline uint8_t adjustChroma(int c, const AdjustValues& a) {
  const int16_t t = int16_t(mul16(c - 128, a.chroma) >> 6);
  return limit(adds16(mul16(t, a.saturation) >> 6, 128));
}

struct Rgb {
  uint8_t r, g, b;
};

// Y', U', V' already adjusted.
inline Rgb yuvToRgb(int y, int u, int v) {
  const int16_t y8 = mul16(y - 16, 74);
  const int16_t r = adds16(y8, mul16(v - 128, 102));
  const int16_t g = adds16(adds16(y8, -mul16(u - 128, 25)), -mul16(v - 128, 52));
  const int16_t b = adds16(y8, mul16(u - 128, 129));
  return {limit(r >> 6), limit(g >> 6), limit(b >> 6)};
}

inline int rgbToY(int r, int g, int b) { return (9798 * r + 19235 * g + 3736 * b) >> 15; }
inline int rgbToU(int r, int g, int b) { return (-5518 * r - 10866 * g + 16384 * b + (128 << 15)) >> 15; }
inline int rgbToV(int r, int g, int b) { return (16384 * r - 13720 * g - 2664 * b + (128 << 15)) >> 15; }

// Where each byte of a packed 4:2:2 pixel pair lies: Y0, U, Y1, V.
struct PackedOrder {
  int y0, u, y1, v;
};
inline constexpr PackedOrder kYuy2Order{0, 1, 2, 3};
inline constexpr PackedOrder kUyvyOrder{1, 0, 3, 2};
inline constexpr PackedOrder kYvyuOrder{0, 3, 2, 1};

}  // namespace colormath
