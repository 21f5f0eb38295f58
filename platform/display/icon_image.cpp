/*
 * Turns an icon or cursor handle into one ARGB picture: its colour and mask bitmaps are both read
 * as 32-bit rows, then merged pixel by pixel. A handle whose bitmaps cannot be read in full gives
 * no picture.
 */
#include "display/icon_image.h"

#include <algorithm>

#include "display/paint.h"
#include "gdi/bitmaps.h"
#include "gdi/gdiobj.h"
#include "resources/icons.h"

namespace pelko::display {

namespace {

// The bitmap's pixels as 0x00RRGGBB, top row first; empty when unreadable.
std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = width;
  // The negative height asks for top-down rows, so pixels[0] is the top-left pixel.
  request.bmiHeader.biHeight = -height;
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &request, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != height) pixels.clear();
  return pixels;
}

}  // namespace

bool IconImage::AnyVisible() const {
  // Comparing with zero is enough: IconImageOf gives opaque black as FF000000.
  return std::any_of(argb.begin(), argb.end(), [](uint32_t p) { return p != 0; });
}

std::optional<IconImage> IconImageOf(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return std::nullopt;
  BITMAP shape{};
  GetObjectW(info.hbmColor, sizeof shape, &shape);
  IconImage image;
  image.width = shape.bmWidth;
  image.height = shape.bmHeight;
  image.hotspotX = static_cast<int>(info.xHotspot);
  image.hotspotY = static_cast<int>(info.yHotspot);
  const std::vector<uint32_t> colour = PixelsOf(info.hbmColor, image.width, image.height);
  const std::vector<uint32_t> mask = PixelsOf(info.hbmMask, image.width, image.height);
  // GetIconInfo hands out copies that the caller must delete; doing it before the check below
  // frees them on failure too.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  if (colour.empty() || mask.empty()) return std::nullopt;
  image.argb.resize(colour.size());
  for (size_t i = 0; i < colour.size(); ++i) {
    const bool through = (mask[i] & 0xFFFFFF) != 0;
    // With the mask clear, 00FF0000 becomes FFFF0000; with it set, the same colour marks an
    // inverting pixel and becomes FF000000.
    if (!through) image.argb[i] = 0xFF000000u | colour[i];
    else if ((colour[i] & 0xFFFFFF) != 0) image.argb[i] = 0xFF000000u;
    else image.argb[i] = 0;
  }
  return image;
}

}  // namespace pelko::display
