// Where the channels of a surface's RGB pixel format sit, and conversion of
// its pixel values to and from 8-bit channels.
#pragma once

#include <cstdint>

#include "ddraw/ddtypes.h"

namespace pelko::ddraw {

struct PixelLayout {
  int bytesPerPixel = 4;
  uint32_t red = 0, green = 0, blue = 0, alpha = 0;  // channel masks
};

// The layout of an RGB format of 16, 24 or 32 bits with contiguous channel
// masks of at most 8 bits that do not overlap; false for any other format.
bool LayoutOfFormat(const DDPIXELFORMAT& format, PixelLayout& layout);
// The screen's format: 32-bit RGB, 8 bits a channel, no alpha.
DDPIXELFORMAT ScreenFormat();

// A pixel value as 0xAARRGGBB (alpha 0 when the format has none).
uint32_t ToArgb(const PixelLayout& layout, uint32_t value);
// 0xAARRGGBB as a pixel value, each channel keeping its high bits.
uint32_t FromArgb(const PixelLayout& layout, uint32_t argb);

// The pixel value at p, little-endian, of layout.bytesPerPixel bytes.
uint32_t ReadPixel(const PixelLayout& layout, const uint8_t* p);
void WritePixel(const PixelLayout& layout, uint8_t* p, uint32_t value);

}  // namespace pelko::ddraw
