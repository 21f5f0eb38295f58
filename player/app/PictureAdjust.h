// Brightness, saturation and contrast as the decoder takes them, with the
// ranges, reset values and the percentages the OSD shows.
#pragma once

enum class PictureValue { Brightness, Saturation, Contrast };

constexpr int kBrightnessMax = 255;
constexpr int kSaturationMax = 127;
constexpr int kContrastMax = 127;

int PictureValueMax(PictureValue which);
// 128 for brightness, 64 for the others.
int PictureValueReset(PictureValue which);
// One step up or down, kept within 0..maximum.
int PictureValueAfterStep(PictureValue which, int value, int delta);
// value x 100 / maximum, integer division.
int PicturePercent(PictureValue which, int value);
