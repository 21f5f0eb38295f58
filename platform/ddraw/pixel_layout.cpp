/*
 * Checks an RGB pixel format and converts its pixel values to and from 8-bit channels.
 * LayoutOfFormat turns a format into masks and a byte count, and the conversions rely on its
 * checks. ReadPixel's value goes through ToArgb on the way out, and FromArgb's result through
 * WritePixel on the way back.
 */
#include "ddraw/pixel_layout.h"

#include <bit>

namespace pelko::ddraw {

namespace {

bool Contiguous(uint32_t mask) {
  // std::countr_zero(0) is 32, and shifting a 32-bit value that far is undefined.
  if (mask == 0) return true;
  const uint32_t shifted = mask >> std::countr_zero(mask);
  // A solid run shares no bit with itself plus one: 0x7E0 shifts down to 0x3F, and 0x3F & 0x40 is
  // 0, while 5 & 6 is 4.
  return (shifted & (shifted + 1)) == 0;
}

int Width(uint32_t mask) { return std::popcount(mask); }

// A channel of the given width spread to 8 bits by repeating its bits, so
// that full intensity stays full (5-bit 31 becomes 255).
uint32_t Expand(uint32_t value, uint32_t mask) {
  const int width = Width(mask);
  // A width of 0 would keep the loop below from ending.
  if (width == 0) return 0;
  const uint32_t channel = (value & mask) >> std::countr_zero(mask);
  uint32_t spread = 0;
  int filled = 0;
  while (filled < 8) {
    spread = (spread << width) | channel;
    filled += width;
  }
  // For 5-bit 16, two rounds give 528 in 10 bits, and dropping the extra 2 leaves 132.
  return spread >> (filled - 8);
}

uint32_t Reduce(uint32_t channel8, uint32_t mask) {
  const int width = Width(mask);
  if (width == 0) return 0;
  // Undoes Expand exactly: 132 >> 3 is 16 again.
  return ((channel8 & 0xFF) >> (8 - width)) << std::countr_zero(mask);
}

}  // namespace

bool LayoutOfFormat(const DDPIXELFORMAT& format, PixelLayout& layout) {
  if (format.dwSize != sizeof(DDPIXELFORMAT) || !(format.dwFlags & DDPF_RGB)) return false;
  if (format.dwFlags & (DDPF_FOURCC | DDPF_PALETTEINDEXED8)) return false;
  const DWORD bits = format.dwRGBBitCount;
  if (bits != 16 && bits != 24 && bits != 32) return false;
  const uint32_t alpha = (format.dwFlags & DDPF_ALPHAPIXELS) ? format.dwRGBAlphaBitMask : 0;
  const uint32_t masks[] = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask, alpha};
  // 32 bits are a case apart because 1u << 32 is undefined.
  const uint32_t limit = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  uint32_t used = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t mask = masks[i];
    // Only alpha may be absent. A width above 8 would make the shift in Reduce negative.
    if ((i < 3 && mask == 0) || !Contiguous(mask) || Width(mask) > 8 || (mask & ~limit) || (mask & used)) return false;
    used |= mask;
  }
  layout.bytesPerPixel = (int)bits / 8;
  layout.red = masks[0];
  layout.green = masks[1];
  layout.blue = masks[2];
  layout.alpha = alpha;
  return true;
}

DDPIXELFORMAT ScreenFormat() {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  format.dwFlags = DDPF_RGB;
  format.dwRGBBitCount = 32;
  format.dwRBitMask = 0x00FF0000;
  format.dwGBitMask = 0x0000FF00;
  format.dwBBitMask = 0x000000FF;
  return format;
}

uint32_t ToArgb(const PixelLayout& layout, uint32_t value) {
  return Expand(value, layout.alpha) << 24 | Expand(value, layout.red) << 16 | Expand(value, layout.green) << 8 |
         Expand(value, layout.blue);
}

uint32_t FromArgb(const PixelLayout& layout, uint32_t argb) {
  // Reduce keeps the low 8 bits of its argument, so the higher channels need no masking here.
  return Reduce(argb >> 24, layout.alpha) | Reduce(argb >> 16, layout.red) | Reduce(argb >> 8, layout.green) |
         Reduce(argb, layout.blue);
}

uint32_t ReadPixel(const PixelLayout& layout, const uint8_t* p) {
  uint32_t value = 0;
  for (int i = layout.bytesPerPixel - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

void WritePixel(const PixelLayout& layout, uint8_t* p, uint32_t value) {
  for (int i = 0; i < layout.bytesPerPixel; ++i, value >>= 8) p[i] = (uint8_t)value;
}

}  // namespace pelko::ddraw
