/*
 * Blends overlay rows by weighting the picture with the layer's A and adding the layer's own
 * colour unweighted. The YUV kernels take the layer in pairs of pixels, whose chroma shares the
 * average of both A values, while the RGB kernels go pixel by pixel. blendKernelFor picks the row
 * function together with the pixel size that its caller needs to step through the picture.
 */
#include "BlendKernels.h"

#include <algorithm>

#include "ColorSpace.h"

namespace {

uint8_t limit(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// o + ((p - c) * (w >> 1)) >> 7 with the product in a signed 16-bit lane.
uint8_t mixYuv(int o, int p, int c, int w) {
  // Halving the weight keeps it at 127 or less, so the product fits 16 bits: (255 - 16) * 127 =
  // 30353.
  const int16_t product = int16_t(int16_t(p - c) * int16_t(w >> 1));
  return limit(o + (product >> 7));
}

int avgAlpha(const uint8_t* layer) { return (layer[3] + layer[7]) >> 1; }

void blend420(uint8_t* dst, uint8_t* u, uint8_t* v, const uint8_t* layer, int width) {
  // The condition amounts to x < width, so an odd width still reads a full pair from the layer for
  // its last pixel.
  for (int x = 0; x + 1 < width + 1; x += 2, layer += 8) {
    const int a0 = layer[3], a1 = layer[7], avg = avgAlpha(layer);
    // The average reaches 255 only when both pixels are fully transparent: 255 and 254 give 254.
    if (avg >= 255) continue;
    dst[x] = mixYuv(layer[1], dst[x], 16, a0);
    // With an odd width the second pixel of the last pair lies outside the row.
    if (x + 1 < width) dst[x + 1] = mixYuv(layer[5], dst[x + 1], 16, a1);
    u[x >> 1] = mixYuv(layer[0], u[x >> 1], 128, avg);
    v[x >> 1] = mixYuv(layer[4], v[x >> 1], 128, avg);
  }
}

// Byte order of a packed pair and whether the weights lose 95 first.
template <int Y0, int U, int Y1, int V, bool Darken>
void blendPacked(uint8_t* dst, uint8_t*, uint8_t*, const uint8_t* layer, int width) {
  // With Darken, weights up to 95 become 0 and leave nothing of the picture, while 254 becomes
  // 159.
  auto weight = [](int a) { return Darken ? std::max(a - 95, 0) : a; };
  for (int x = 0; x + 1 < width + 1; x += 2, layer += 8, dst += 4) {
    const int avg = avgAlpha(layer);
    if (avg >= 255) continue;
    dst[Y0] = mixYuv(layer[1], dst[Y0], 16, weight(layer[3]));
    dst[U] = mixYuv(layer[0], dst[U], 128, weight(avg));
    dst[Y1] = mixYuv(layer[5], dst[Y1], 16, weight(layer[7]));
    dst[V] = mixYuv(layer[4], dst[V], 128, weight(avg));
  }
}

void blendRgb32(uint8_t* dst, uint8_t*, uint8_t*, const uint8_t* layer, int width) {
  for (int x = 0; x < width; ++x, layer += 4, dst += 4) {
    const int a = layer[3];
    // Skipped and not computed, because 255 / 256 would darken the picture: 200 would turn into
    // 199.
    if (a == 255) continue;
    // With A = 128, a picture value of 200 and a layer value of 50 give 100 + 50 = 150. The fourth
    // byte is blended like the colours.
    for (int c = 0; c < 4; ++c) dst[c] = limit(dst[c] * a / 256 + layer[c]);
  }
}

void blendRgb24(uint8_t* dst, uint8_t*, uint8_t*, const uint8_t* layer, int width) {
  for (int x = 0; x < width; ++x, layer += 4, dst += 3) {
    const int a = layer[3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) dst[c] = uint8_t(dst[c] * a / 256 + layer[c]);
  }
}

// 16-bit pixels: each channel widened to 8 bits, blended as RGB24 and
// narrowed again, within the pixel's own two bytes.
template <int GreenBits>
void blendRgb16(uint8_t* dst, uint8_t*, uint8_t*, const uint8_t* layer, int width) {
  // Red starts at bit 10 with five green bits and at bit 11 with six.
  constexpr int kRedShift = 5 + GreenBits;
  constexpr int kGreenMask = (1 << GreenBits) - 1;
  for (int x = 0; x < width; ++x, layer += 4, dst += 2) {
    const int a = layer[3];
    if (a == 255) continue;
    const int pixel = dst[0] | dst[1] << 8;
    const int b = (pixel & 0x1F) << 3;
    const int g = ((pixel >> 5) & kGreenMask) << (8 - GreenBits);
    const int r = ((pixel >> kRedShift) & 0x1F) << 3;
    // Clamped to 8 bits first, since a larger value would spill into the neighbouring channel when
    // packed.
    const int nb = limit(b * a / 256 + layer[0]), ng = limit(g * a / 256 + layer[1]), nr = limit(r * a / 256 + layer[2]);
    const int out = (nb >> 3) | (ng >> (8 - GreenBits)) << 5 | (nr >> 3) << kRedShift;
    dst[0] = uint8_t(out);
    dst[1] = uint8_t(out >> 8);
  }
}

}  // namespace

BlendKernel blendKernelFor(uint32_t csp) {
  // Bits outside CSP_MASK do not affect the choice. An unlisted format gets a null row, which the
  // caller has to test for.
  switch (csp & CSP_MASK) {
    case CSP_420P: return {blend420, 1};
    // The template arguments are the byte offsets of Y0, U, Y1 and V within four bytes; YVYU, for
    // instance, has U at 3 and V at 1.
    case CSP_YUY2: return {blendPacked<0, 1, 2, 3, true>, 2};
    case CSP_UYVY: return {blendPacked<1, 0, 3, 2, false>, 2};
    case CSP_YVYU: return {blendPacked<0, 3, 2, 1, false>, 2};
    case CSP_RGB32: return {blendRgb32, 4};
    case CSP_RGB24: return {blendRgb24, 3};
    case CSP_RGB555: return {blendRgb16<5>, 2};
    case CSP_RGB565: return {blendRgb16<6>, 2};
    default: return {};
  }
}
