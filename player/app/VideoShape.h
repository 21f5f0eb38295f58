// The picture's display size: a forced shape (4:3, 16:9 or the user's pair)
// and the shape the decoder reports with each new picture size.
#pragma once

#include <afx.h>

struct ShapeSize {
  int width;
  int height;
  bool operator==(const ShapeSize&) const = default;
};

// Shape mode 1 (400, 300), 2 (1600, 900), 3 the user's pair, other modes (0, 0).
ShapeSize RatioForMode(int mode, ShapeSize custom);
// The picture size taken for the shape: 320 x 240 when the player gave 0 x 0.
ShapeSize ShapedPictureSize(int width, int height);
// The display size of a picture forced to ratio x : y. A zero ratio, or a
// picture with a zero side, keeps the picture's size; the height stays.
ShapeSize ShapeDisplaySize(ShapeSize picture, int x, int y);
// 150 natural, 151 4:3, 152 16:9, 153 any other pair (shown with its numbers).
int ShapeOsdId(int x, int y);

// The eight picture offsets of the settings, in their stored order.
struct PictureOffsets {
  int o[8] = {};
};
// The decoder's size (W << 16 | H) and aspect (ax << 16 | ay) to the display
// size. Where the ratio cannot be formed (a zero aspect, offsets that cancel
// the height) or gives no width, the picture keeps (W, H).
ShapeSize DisplaySizeForAspect(LONG_PTR size, LONG_PTR aspect, const PictureOffsets& offsets);
