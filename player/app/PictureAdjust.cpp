/*
 * Derives steps and percentages of a picture value from its own maximum, which PictureValueMax
 * supplies.
 */
#include "PictureAdjust.h"

#include <algorithm>

int PictureValueMax(PictureValue which) {
  return which == PictureValue::Brightness ? kBrightnessMax
         : which == PictureValue::Saturation ? kSaturationMax
                                             : kContrastMax;
}

int PictureValueReset(PictureValue which) { return which == PictureValue::Brightness ? 128 : 64; }

int PictureValueAfterStep(PictureValue which, int value, int delta) {
  return std::clamp(value + (delta > 0 ? 1 : delta < 0 ? -1 : 0), 0, PictureValueMax(which));
}

// Truncates: brightness 128 gives 12800 / 255 = 50, contrast 64 gives 6400 / 127 = 50.
int PicturePercent(PictureValue which, int value) { return value * 100 / PictureValueMax(which); }
