/*
 * Turns a shape setting or the decoder's reported aspect into the size at which the picture is
 * shown. Both paths keep the picture's height and change only its width, and both fall back to the
 * picture's own size when no ratio can be formed.
 */
#include "VideoShape.h"

ShapeSize RatioForMode(int mode, ShapeSize custom) {
  switch (mode) {
    case 1: return {400, 300};
    case 2: return {1600, 900};
    case 3: return custom;
    default: return {0, 0};
  }
}

ShapeSize ShapedPictureSize(int width, int height) {
  if (width == 0 && height == 0) return {320, 240};
  return {width, height};
}

ShapeSize ShapeDisplaySize(ShapeSize picture, int x, int y) {
  if (picture.width == 0 || picture.height == 0 || x == 0 || y == 0) return picture;
  // The new width is cut to whole pixels: 720 x 480 forced to 16:9 gives 853 x 480.
  const double ratio = (double)x / (double)y;
  if (ratio == (double)picture.width / (double)picture.height) return picture;
  return {(int)(ratio * picture.height), picture.height};
}

int ShapeOsdId(int x, int y) {
  if (x == 0 && y == 0) return 150;
  if (x == 4 && y == 3) return 151;
  if (x == 16 && y == 9) return 152;
  return 153;
}

ShapeSize DisplaySizeForAspect(LONG_PTR size, LONG_PTR aspect, const PictureOffsets& offsets) {
  const int width = (int)((size >> 16) & 0xFFFF);
  const int height = (int)(size & 0xFFFF);
  const int ax = (int)((aspect >> 16) & 0xFFFF);
  const int ay = (int)(aspect & 0xFFFF);
  const int* o = offsets.o;
  const ShapeSize picture{width, height};
  const int divisor = height + o[2] + o[3] - o[6] - o[7];
  if (ax == 0 || ay == 0 || divisor == 0) return picture;
  const double quotient = (double)ax / (double)ay;
  // A picture that already has the ratio, or an aspect that merely repeats the pixel size, is left
  // unchanged and so escapes rounding.
  if (quotient == (double)(width - o[0] - o[1]) / divisor || (width == ax && height == ay)) return picture;
  const int shaped = (int)(quotient * (divisor - o[0] - o[1])) + o[4] + o[5];
  return shaped > 0 ? ShapeSize{shaped, height} : picture;
}
