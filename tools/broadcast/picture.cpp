/*
 * Fills clipped rectangles in all three planes; pixels outside the picture are skipped, and each
 * chroma sample covers 2 x 2 pixels.
 */
#include "picture.h"

namespace broadcast {

void Picture::FillRect(int x0, int y0, int w, int h, uint8_t luma, uint8_t cb, uint8_t cr) {
  for (int yy = y0; yy < y0 + h; ++yy)
    for (int x = x0; x < x0 + w; ++x) {
      if (x < 0 || yy < 0 || x >= width || yy >= height) continue;
      y[yy * width + x] = luma;
      u[(yy / 2) * (width / 2) + x / 2] = cb;
      v[(yy / 2) * (width / 2) + x / 2] = cr;
    }
}

}  // namespace broadcast
