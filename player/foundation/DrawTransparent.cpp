#include "DrawTransparent.h"

BOOL DrawTransparent(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, int, int, COLORREF key) {
  HDC imageDC = CreateCompatibleDC(dst);
  HBITMAP image = CreateCompatibleBitmap(dst, cx, cy);
  HGDIOBJ oldImage = SelectObject(imageDC, image);
  BitBlt(imageDC, 0, 0, cx, cy, src, xSrc, ySrc, SRCCOPY);

  // Mask: 1 where the image has the key colour, 0 elsewhere.
  HDC maskDC = CreateCompatibleDC(dst);
  HBITMAP mask = CreateBitmap(cx, cy, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDC, mask);
  SetBkColor(imageDC, key);
  BitBlt(maskDC, 0, 0, cx, cy, imageDC, 0, 0, SRCCOPY);

  // Key pixels of the image become black, the others keep their colour.
  SetBkColor(imageDC, RGB(0, 0, 0));
  SetTextColor(imageDC, RGB(255, 255, 255));
  BitBlt(imageDC, 0, 0, cx, cy, maskDC, 0, 0, SRCAND);

  // Opaque pixels of the destination become black, then the image goes in.
  SetBkColor(dst, RGB(255, 255, 255));
  SetTextColor(dst, RGB(0, 0, 0));
  BitBlt(dst, x, y, cx, cy, maskDC, 0, 0, SRCAND);
  BitBlt(dst, x, y, cx, cy, imageDC, 0, 0, SRCPAINT);

  SelectObject(maskDC, oldMask);
  SelectObject(imageDC, oldImage);
  DeleteObject(mask);
  DeleteObject(image);
  DeleteDC(maskDC);
  DeleteDC(imageDC);
  return TRUE;
}
