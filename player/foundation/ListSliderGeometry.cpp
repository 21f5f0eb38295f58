/*
 * Converts between a vertical slider's position and its thumb's place, and paints the slider with
 * GDI. PaintListSlider takes the thumb's top from ListSliderThumbTop, while ListSliderPosFromY
 * goes from a point back to a position. Nothing is kept between calls.
 */
#include "ListSliderGeometry.h"

#include <cmath>

namespace {

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

}  // namespace

int ListSliderThumbTop(int upHeight, int downHeight, int clientHeight, int thumbHeight, int range, int pos) {
  if (range == 0) return upHeight;
  // With arrows of 10, a height of 200 and a thumb of 20, travel is 160; position 50 of 100 gives
  // 10 + 80 = 90.
  const double travel = clientHeight - downHeight - upHeight - thumbHeight;
  return upHeight + static_cast<int>(std::trunc(pos * travel / range + 0.5));
}

int ListSliderPosFromY(int range, int clientBottom, int thumbHeight, int y) {
  const int span = clientBottom - thumbHeight;
  if (span <= 0) return -1;
  return static_cast<int>(std::trunc(static_cast<double>(range * (y - thumbHeight / 2)) / span + 0.5));
}

void PaintListSlider(HDC dc, int width, int height, const ListSliderLook& look, int range, int pos) {
  if (look.scrollable && look.track == nullptr) return;  // the trackbar paints itself
  if (!look.scrollable) {
    HBRUSH plain = CreateSolidBrush(kListSliderPlain);
    RECT client{0, 0, width, height};
    FillRect(dc, &client, plain);
    DeleteObject(plain);
    return;
  }
  HDC source = CreateCompatibleDC(dc);
  const SIZE track = BitmapSize(look.track);
  HGDIOBJ old = SelectObject(source, look.track);
  StretchBlt(dc, 0, look.upHeight, width, height - look.downHeight - look.upHeight, source, 0, 0, track.cx, track.cy,
             SRCCOPY);
  if (look.thumb != nullptr) {
    const SIZE thumb = BitmapSize(look.thumb);
    // A bitmap 60 wide has looks of 20, so look 2 is copied from x = 40.
    const int frameWidth = thumb.cx / 3;
    const int x = width > frameWidth ? (width - frameWidth) / 2 : 0;
    const int y = ListSliderThumbTop(look.upHeight, look.downHeight, height, thumb.cy, range, pos);
    SelectObject(source, look.thumb);
    BitBlt(dc, x, y, frameWidth, thumb.cy, source, look.thumbFrame * frameWidth, 0, SRCCOPY);
  }
  // The caller's bitmap must be out of the DC before the DC is deleted.
  SelectObject(source, old);
  DeleteDC(source);
}
