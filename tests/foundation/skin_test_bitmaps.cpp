/*
 * Makes DIB sections from a colour function and reads single pixels back through GDI, so that
 * tests can compare a drawn picture with a model.
 */
#include "skin_test_bitmaps.h"

namespace foundation_test {

HBITMAP MakeBitmap(int width, int height, const PixelColour& colour) {
  BITMAPINFO info{};
  // The negative height makes the DIB top-down, so row y starts at y * stride.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  const int stride = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = colour(x, y);
      BYTE* p = static_cast<BYTE*>(bits) + y * stride + x * 3;
      // 24-bit DIBs store blue first, while a COLORREF has red in its lowest byte.
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  return bitmap;
}

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF colour = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return colour;
}

}  // namespace foundation_test
