/*
 * Paints the window area around a picture, under it, or in place of it. The band painters take
 * their rectangles from BandsAroundPicture and differ only in colour; empty rectangles are
 * skipped.
 */
#include "PictureBackdrop.h"

#include "VideoLayout.h"

namespace {

void FillBlack(HDC dc, const RECT& rect) {
  if (rect.right > rect.left && rect.bottom > rect.top)
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void Fill(HDC dc, const RECT& rect, COLORREF color) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

}  // namespace

void PaintBandsAroundPicture(HDC dc, const RECT& area, const RECT& picture) {
  for (const RECT& band : BandsAroundPicture(area, picture)) FillBlack(dc, band);
}

void PaintNearBlackBands(HDC dc, const RECT& area, const RECT& picture) {
  for (const RECT& band : BandsAroundPicture(area, picture)) Fill(dc, band, RGB(1, 0, 0));
}

void PaintColorKey(HDC dc, const RECT& picture, COLORREF key) { Fill(dc, picture, key); }

void PaintIdleBackground(HDC dc, const RECT& area, HBITMAP picture, bool stretch) {
  FillBlack(dc, area);
  BITMAP info{};
  // The area is already black here, so a missing or unreadable bitmap leaves a plain black
  // background.
  if (picture == nullptr || GetObjectW(picture, sizeof info, &info) == 0) return;
  HDC source = CreateCompatibleDC(dc);
  if (source == nullptr) return;
  HGDIOBJ old = SelectObject(source, picture);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (stretch) {
    const int oldMode = SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, area.left, area.top, width, height, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
  } else {
    // A bitmap larger than the area gets a negative offset: 400 wide in 320 starts at -40, losing
    // 40 columns on each side.
    BitBlt(dc, area.left + (width - info.bmWidth) / 2, area.top + (height - info.bmHeight) / 2, info.bmWidth,
           info.bmHeight, source, 0, 0, SRCCOPY);
  }
  // The bitmap must leave the DC before the DC is deleted; it still belongs to the caller.
  SelectObject(source, old);
  DeleteDC(source);
}
