// Bitmaps the skin tests draw pixel by pixel.
#pragma once

#include <windows.h>

#include <functional>

namespace foundation_test {

using PixelColour = std::function<COLORREF(int x, int y)>;

// A 24-bit DIB section of that size with each pixel's colour; the caller owns it.
HBITMAP MakeBitmap(int width, int height, const PixelColour& colour);
// The colour of a bitmap's pixel (read through a memory DC).
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);

}  // namespace foundation_test
