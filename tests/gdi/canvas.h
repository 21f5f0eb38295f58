// A memory DC over a DIB section whose pixels a test reads directly.
#pragma once

#include <windows.h>

#include <cstdint>

// Offers two views of the same pixels: GDI draws through a DC that has a DIB section selected,
// while At, Set and Fill work on the section's memory through Pixel. Pixel takes coordinates from
// the top left whatever the stored row order, and x and y must lie inside the canvas. The object
// owns its bitmap and DC, so it cannot be copied.
class Canvas {
 public:
  Canvas(int width, int height, int bitsPerPixel = 32, bool topDown = true) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint8_t*>(bits);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
    // DIB rows are padded to 4 bytes: 5 pixels at 24 bpp are 120 bits, (120 + 31) / 32 = 4 DWORDs,
    // 16 bytes.
    stride_ = ((width * bitsPerPixel + 31) / 32) * 4;
    topDown_ = topDown;
    bpp_ = bitsPerPixel;
  }
  ~Canvas() {
    // The DC's first bitmap goes back in before anything is deleted, as a selected bitmap would
    // not be freed.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  uint8_t* Pixel(int x, int y) const {
    const int row = topDown_ ? y : height_ - 1 - y;
    return bits_ + row * stride_ + x * (bpp_ / 8);
  }
  // 0xAARRGGBB of a 32 bpp canvas, 0x00RRGGBB of a 24 bpp one.
  uint32_t At(int x, int y) const {
    const uint8_t* p = Pixel(x, y);
    return p[0] | p[1] << 8 | p[2] << 16 | (bpp_ == 32 ? static_cast<uint32_t>(p[3]) << 24 : 0u);
  }
  void Set(int x, int y, uint32_t argb) const {
    uint8_t* p = Pixel(x, y);
    p[0] = argb & 0xFF; p[1] = (argb >> 8) & 0xFF; p[2] = (argb >> 16) & 0xFF;
    if (bpp_ == 32) p[3] = argb >> 24;
  }
  void Fill(uint32_t argb) const {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) Set(x, y, argb);
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_, stride_ = 0, bpp_ = 32;
  bool topDown_ = true;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint8_t* bits_ = nullptr;
};
