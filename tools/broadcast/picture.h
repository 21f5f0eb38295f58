// A YUV 4:2:0 picture and the drawing the generator does into it.
#pragma once

#include <cstdint>
#include <string_view>

#include "bytes.h"

namespace broadcast {

struct Picture {
  Picture(int w, int h) : width(w), height(h), y(w * h), u(w * h / 4), v(w * h / 4) {}
  int width, height;
  Bytes y, u, v;

  void FillRect(int x0, int y0, int w, int h, uint8_t luma, uint8_t cb, uint8_t cr);
  void SetLuma(int x, int yy, uint8_t luma) {
    if (x >= 0 && yy >= 0 && x < width && yy < height) y[yy * width + x] = luma;
  }
};

// Draws `text` with the built-in 5 x 7 font, each font pixel `scale` x `scale` picture pixels.
// Characters without a glyph are drawn as blanks.
void DrawText(Picture& picture, int x, int y, std::string_view text, int scale, uint8_t luma);
int TextWidth(std::string_view text, int scale);

}  // namespace broadcast
