/*
 * Plain arithmetic on the numbers passed in: a mouse point becomes a position, or a position
 * becomes pixels. The horizontal fills start half a thumb in, so that the thumb can be centred on
 * the fill's end.
 */
#include "SkinSliderGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

int Rounded(double value) { return static_cast<int>(std::trunc(value + 0.5)); }

}  // namespace

int SkinSliderPosFromPoint(int range, int clientWidth, int clientBottom, int thumbSize, bool horizontal, POINT point) {
  const int span = clientWidth - thumbSize;
  if (span <= 0) return 0;
  const int half = thumbSize / 2;
  // With range 100, width 210, thumb 10 and x 105, the span is 200 and c is 100, which gives 50.
  // Upright, c grows towards the top.
  const int c = horizontal ? point.x - half : clientBottom - half - point.y;
  return std::max(0, Rounded(static_cast<double>(range * c) / span));
}

int VolumeFillEnd(int trackWidth, int marginLeft, int marginRight, int thumbSize, int pos, int rangeMax) {
  if (rangeMax == 0) return 0;
  // The left margin is not in the result; VolumeThumbPlace adds it.
  return thumbSize / 2 + Rounded(static_cast<double>((trackWidth - marginRight - marginLeft - thumbSize) * pos) / rangeMax);
}

POINT VolumeThumbPlace(int fillEnd, int thumbWidth, int thumbHeight, int trackWidth, int trackHeight, int marginLeft) {
  const int top = std::max(0, (trackHeight - thumbHeight) / 2 - 1);
  int left = fillEnd - thumbWidth / 2 + marginLeft;
  // The right limit comes first, so a thumb wider than the track starts at 0.
  left = std::min(left, trackWidth - thumbWidth);
  return POINT{std::max(0, left), top};
}

int SeekFillEnd(int width, int thumbSize, int pos, int rangeMax) {
  if (rangeMax == 0) return 0;
  return thumbSize / 2 + Rounded(static_cast<double>((width - thumbSize) * pos) / rangeMax);
}

int SeekBufferEnd(float bufferPos, int rangeMax, int width) {
  if (rangeMax == 0) return 0;
  return static_cast<int>(std::trunc(bufferPos / rangeMax * width));
}

int SeekFillHeight(int trackHeight, int pos, int rangeMax) {
  if (rangeMax == 0) return 0;
  return Rounded(static_cast<double>(trackHeight) * pos / rangeMax);
}
