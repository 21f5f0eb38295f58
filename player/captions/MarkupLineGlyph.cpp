// DRCS glyphs in a line: a one-bit glyph drawn one row down in its colour
// with a one-pixel outline in black (white for a black glyph), stretched to
// the caption font's scale.
#include <windows.h>

#include <vector>

#include "CaptionParser.h"
#include "MarkupLine.h"

namespace {

constexpr int kMaxGlyphWidth = 32;
constexpr int kMaxGlyphHeight = 16;

bool IsPlainGlyph(const BITMAP& glyph) {
  return glyph.bmType == 0 && glyph.bmPlanes == 1 && glyph.bmBitsPixel == 1 && glyph.bmBits && glyph.bmWidth > 0 &&
         glyph.bmHeight > 0 && glyph.bmWidth <= kMaxGlyphWidth && glyph.bmHeight <= kMaxGlyphHeight &&
         glyph.bmWidthBytes * 8 >= glyph.bmWidth;
}

// A DIB pixel (0x00RRGGBB, alpha 0: opaque) of a COLORREF.
DWORD DibPixel(COLORREF colour) { return (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF); }

}  // namespace

int CMarkupLine::DrawGlyph(HDC dc, const WCHAR* src, int x, int y, COLORREF colour, DWORD background, float scale) {
  const BITMAP* glyph = m_glyphSource ? m_glyphSource->FindGlyph(src) : nullptr;
  if (!glyph || !IsPlainGlyph(*glyph)) return 0;
  const int width = glyph->bmWidth + 2, height = glyph->bmHeight + 2;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  UniqueGdiObject<HBITMAP> dib(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib || !bits) return 0;
  auto* pixels = static_cast<DWORD*>(bits);
  std::fill(pixels, pixels + width * height, background);
  auto set = [&](int column, int row, DWORD value) {
    // Clipped to the bitmap: column -1 would land on the row below's end.
    if (column < 0 || column >= width || row < 0 || row >= height) return;
    pixels[(height - 1 - row) * width + column] = value;
  };
  const auto* glyphBits = static_cast<const BYTE*>(glyph->bmBits);
  auto isSet = [&](int column, int row) {
    return (glyphBits[row * glyph->bmWidthBytes + column / 8] & (0x80 >> (column % 8))) != 0;
  };
  const DWORD outline = DibPixel(colour == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
  for (int r = 0; r < glyph->bmHeight; ++r)
    for (int c = 0; c < glyph->bmWidth; ++c)
      if (isSet(c, r)) {
        set(c, r, outline);
        set(c, r + 2, outline);
        set(c - 1, r + 1, outline);
        set(c + 1, r + 1, outline);
      }
  for (int r = 0; r < glyph->bmHeight; ++r)
    for (int c = 0; c < glyph->bmWidth; ++c)
      if (isSet(c, r)) set(c, r + 1, DibPixel(colour));

  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, dib.Get());
  const int drawnWidth = static_cast<int>(scale * width);
  StretchBlt(dc, static_cast<int>(x + 2 + scale), y, drawnWidth, static_cast<int>(scale * height), memory, 0, 0,
             width, height, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  return drawnWidth;
}
