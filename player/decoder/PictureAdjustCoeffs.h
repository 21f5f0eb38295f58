// Picture adjustment factors of the video decoder: each a signed 16-bit
// value held four times, as the filter's control interface fills them.
#pragma once

#include <cstdint>

struct PictureAdjustCoeffs {
  int16_t contrastGain[4];    // 0..127, 64 = unity
  int16_t lumaOffset[4];      // brightness - 128 + 16
  int16_t saturationGain[4];  // 0..127, 64 = unity
  int16_t chromaGain[4];      // 64: the hue angle is always 0

  static PictureAdjustCoeffs neutral() { return make(64, 16, 64, 64); }
  static PictureAdjustCoeffs make(int16_t contrast, int16_t offset, int16_t saturation, int16_t chroma) {
    PictureAdjustCoeffs c{};
    for (int i = 0; i < 4; ++i) {
      c.contrastGain[i] = contrast;
      c.lumaOffset[i] = offset;
      c.saturationGain[i] = saturation;
      c.chromaGain[i] = chroma;
    }
    return c;
  }
};

// The four values one conversion works with, copied from the record at its
// start, so that conversions on several threads never share them.
struct AdjustValues {
  int16_t contrast;
  int16_t offset;
  int16_t saturation;
  int16_t chroma;
  bool neutral() const { return contrast == 64 && offset == 16 && saturation == 64 && chroma == 64; }
  static AdjustValues from(const PictureAdjustCoeffs& c) {
    return {c.contrastGain[0], c.lumaOffset[0], c.saturationGain[0], c.chromaGain[0]};
  }
};
