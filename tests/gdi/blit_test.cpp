// Raster operations, colour and monochrome conversion, stretching,
// transparency and alpha between memory DCs.
#include <gtest/gtest.h>

#include "canvas.h"

namespace {

// Canvas writes pixels straight into DIB memory, a GDI call works on them and the result is mostly
// read back from the same memory, so expected values are 0xAARRGGBB words while colours handed to
// GDI are COLORREFs built with RGB. Monochrome steps go through a second memory DC, and the text
// and background colours of the DCs steer the conversion. The last tests turn to bitmap
// descriptions, the row order of DIB bits and the DC state stack. Bitmaps and brushes selected by
// hand are deselected before deletion, because GDI does not free an object that is still selected.
TEST(BitBlt, RasterOperationsCombineSourceAndDestinationBitwise) {
  // The four bytes combine independently, alpha included. With source 0x11F0F00F and destination
  // 0x00FF00FF, SRCINVERT gives 11^00, F0^FF, F0^00, 0F^FF = 0x110FF0F0.
  struct Case { DWORD rop; uint32_t expected; } cases[] = {
      {SRCCOPY, 0x11F0F00F}, {SRCAND, 0x00F0000F & 0x00FFFFFF}, {SRCPAINT, 0x11FFF0FF}, {SRCINVERT, 0x110FF0F0},
  };
  for (const Case& c : cases) {
    // New canvases for each case, so that one operation's result does not become the next one's
    // destination.
    Canvas src(2, 2), dst(2, 2);
    src.Fill(0x11F0F00F);
    dst.Fill(0x00FF00FF);
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, c.rop));
    // SRCAND: 0x11F0F00F & 0x00FF00FF = 0x00F0000F.
    const uint32_t expected = c.rop == SRCAND ? 0x00F0000Fu : c.expected;
    EXPECT_EQ(dst.At(1, 1), expected) << std::hex << c.rop;
  }
}

TEST(BitBlt, CopiesAllFourBytesBetween32BitSurfacesAndFillsClearAlpha) {
  Canvas src(4, 4), dst(4, 4);
  src.Fill(0x80123456);
  dst.Fill(0xFF000000);
  // The 2x2 block covers columns and rows 1 and 2, so (0, 0) and (3, 3) lie just outside it and
  // must keep their old value.
  ASSERT_TRUE(BitBlt(dst.dc(), 1, 1, 2, 2, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(1, 1), 0x80123456u);
  EXPECT_EQ(dst.At(0, 0), 0xFF000000u);
  EXPECT_EQ(dst.At(3, 3), 0xFF000000u);

  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  // Right and bottom are exclusive: the fill touches (0, 0) and (1, 0), and (2, 0) is the first
  // pixel beyond it.
  RECT r{0, 0, 2, 1};
  FillRect(dst.dc(), &r, brush);
  EXPECT_EQ(dst.At(0, 0), 0x00010203u);  // alpha byte 0 where a fill touched
  EXPECT_EQ(dst.At(2, 0), 0xFF000000u);
  DeleteObject(brush);
}

TEST(BitBlt, BottomUpAndTopDownDibsAgreeOnCoordinates) {
  Canvas bottomUp(3, 3, 24, false), topDown(3, 3, 32, true);
  bottomUp.Fill(0);
  // Y 0 of this canvas is memory row 3 - 1 - 0 = 2. A blit that ignored the row order would put
  // the pixel at (2, 2) of the copy.
  bottomUp.Set(2, 0, 0x00AABBCC);  // top-right pixel
  ASSERT_TRUE(BitBlt(topDown.dc(), 0, 0, 3, 3, bottomUp.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(topDown.At(2, 0), 0x00AABBCCu);  // 24 -> 32 bpp: alpha 0
  EXPECT_EQ(GetPixel(bottomUp.dc(), 2, 0), RGB(0xAA, 0xBB, 0xCC));
}

TEST(BitBlt, ColourToMonochromeUsesTheSourceBackgroundAndBack) {
  Canvas colour(4, 1);
  colour.Fill(0x00FF00FF);  // magenta = background
  colour.Set(1, 0, 0x00000000);
  colour.Set(2, 0, 0x00123456);
  // Pixels equal to this colour become 1 and all others 0, however light they are. With the
  // default white background no pixel here would match.
  SetBkColor(colour.dc(), RGB(255, 0, 255));

  HDC monoDC = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(monoDC, mono);
  ASSERT_TRUE(BitBlt(monoDC, 0, 0, 4, 1, colour.dc(), 0, 0, SRCCOPY));
  // Four pixels fit in one byte, but rows are padded to 16 bits, hence 2 bytes. Pixel 0 is the
  // highest bit, and the low four bits are padding, so they are masked off.
  BYTE bits[2] = {};
  ASSERT_EQ(GetBitmapBits(mono, sizeof(bits), bits), 2);
  EXPECT_EQ(bits[0] & 0xF0, 0x90);  // 1 0 0 1: background pixels are white

  // Mono -> colour: 0 bits take the text colour, 1 bits the background colour.
  Canvas out(4, 1);
  // In this direction the colours come from the destination DC, not from the source.
  SetTextColor(out.dc(), RGB(10, 20, 30));
  SetBkColor(out.dc(), RGB(200, 210, 220));
  ASSERT_TRUE(BitBlt(out.dc(), 0, 0, 4, 1, monoDC, 0, 0, SRCCOPY));
  // RGB(200, 210, 220) is C8, D2, DC in hex, stored with red in bits 16 to 23.
  EXPECT_EQ(out.At(0, 0), 0x00C8D2DCu);
  EXPECT_EQ(out.At(1, 0), 0x000A141Eu);
  EXPECT_EQ(out.At(2, 0), 0x000A141Eu);
  EXPECT_EQ(out.At(3, 0), 0x00C8D2DCu);
  SelectObject(monoDC, old);
  DeleteObject(mono);
  DeleteDC(monoDC);
}

TEST(BitBlt, MaskAndPaintGiveTheClassicTransparentSprite) {
  // The two-pass transparency of old skins: AND with a mask, OR the sprite.
  Canvas background(2, 1), sprite(2, 1);
  background.Fill(0x00404040);
  sprite.Set(0, 0, 0x00FF0000);
  sprite.Set(1, 0, 0x00000000);
  HDC maskDC = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(maskDC, mask);
  // Black is the transparent colour, so the red pixel gives mask bit 0 and the black one bit 1.
  SetBkColor(sprite.dc(), RGB(0, 0, 0));
  BitBlt(maskDC, 0, 0, 2, 1, sprite.dc(), 0, 0, SRCCOPY);  // black -> 1 (transparent)
  // Bit 0 now expands to black and bit 1 to white: the AND clears pixel 0 for the sprite and keeps
  // 0x404040 in pixel 1.
  SetTextColor(background.dc(), RGB(0, 0, 0));
  SetBkColor(background.dc(), RGB(255, 255, 255));
  BitBlt(background.dc(), 0, 0, 2, 1, maskDC, 0, 0, SRCAND);
  // The OR works only because transparent sprite pixels are black: 0x404040 | 0 leaves the
  // background as it was.
  BitBlt(background.dc(), 0, 0, 2, 1, sprite.dc(), 0, 0, SRCPAINT);
  EXPECT_EQ(background.At(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(background.At(1, 0) & 0xFFFFFF, 0x404040u);
  SelectObject(maskDC, old);
  DeleteObject(mask);
  DeleteDC(maskDC);
}

TEST(StretchBlt, NearestReplicatesAndHalftoneSmooths) {
  Canvas src(2, 1), dst(4, 2);
  src.Set(0, 0, 0x00000000);
  src.Set(1, 0, 0x00FFFFFF);
  // The DC still has its default stretch mode. Columns 0 and 1 repeat source column 0, columns 2
  // and 3 repeat column 1, and both rows come from the single source row.
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY));
  const uint32_t nearest[4] = {0, 0, 0xFFFFFF, 0xFFFFFF};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(dst.At(x, 0), nearest[x]) << x;
    EXPECT_EQ(dst.At(x, 1), nearest[x]) << x;
  }
  SetStretchBltMode(dst.dc(), HALFTONE);
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY));
  // Only the order of the two middle pixels is checked, not their exact greys: both must lie
  // strictly between the pure ends and rise from left to right.
  const int inner = dst.At(1, 0) & 0xFF, next = dst.At(2, 0) & 0xFF;
  EXPECT_EQ(dst.At(0, 0) & 0xFF, 0u);
  EXPECT_GT(inner, 0);
  EXPECT_LT(inner, next);
  EXPECT_LT(next, 255);
  EXPECT_EQ(dst.At(3, 0) & 0xFF, 255u);

  // Bottom-up surfaces smooth the same way.
  Canvas bottomUp(4, 2, 32, false);
  SetStretchBltMode(bottomUp.dc(), HALFTONE);
  ASSERT_TRUE(StretchBlt(bottomUp.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(bottomUp.At(x, 1), dst.At(x, 1)) << x;

  // Halftone reduction averages: 2x1 black/white -> one mid grey.
  Canvas small(1, 1);
  SetStretchBltMode(small.dc(), HALFTONE);
  ASSERT_TRUE(StretchBlt(small.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1, SRCCOPY));
  // The mean of 0 and 255 is 127.5, so rounding either way passes.
  EXPECT_NEAR(static_cast<int>(small.At(0, 0) & 0xFF), 128, 1);
}

TEST(StretchBlt, NegativeWidthMirrors) {
  Canvas src(3, 1), dst(3, 1);
  src.Set(0, 0, 1);
  src.Set(1, 0, 2);
  src.Set(2, 0, 3);
  // Starting at 2 with width -3, the destination runs over columns 2, 1, 0, so 1, 2, 3 comes out
  // as 3, 2, 1.
  ASSERT_TRUE(StretchBlt(dst.dc(), 2, 0, -3, 1, src.dc(), 0, 0, 3, 1, SRCCOPY));
  EXPECT_EQ(dst.At(0, 0), 3u);
  EXPECT_EQ(dst.At(1, 0), 2u);
  EXPECT_EQ(dst.At(2, 0), 1u);
}

TEST(TransparentBlt, SkipsTheKeyColourAndStretches) {
  Canvas src(2, 1), dst(4, 1);
  src.Set(0, 0, 0x00FF00FF);
  src.Set(1, 0, 0x00112233);
  dst.Fill(0x00999999);
  // Each source pixel covers two columns; the pair made from the key colour leaves 0x00999999 in
  // place.
  ASSERT_TRUE(TransparentBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 2, 1, RGB(255, 0, 255)));
  EXPECT_EQ(dst.At(0, 0), 0x00999999u);
  EXPECT_EQ(dst.At(1, 0), 0x00999999u);
  EXPECT_EQ(dst.At(2, 0), 0x00112233u);
  EXPECT_EQ(dst.At(3, 0), 0x00112233u);
  // An empty destination is an error here, not a successful call that draws nothing.
  EXPECT_FALSE(TransparentBlt(dst.dc(), 0, 0, 0, 1, src.dc(), 0, 0, 2, 1, 0));
}

TEST(AlphaBlend, ConstantAndPremultipliedPerPixelAlpha) {
  Canvas src(1, 1), dst(1, 1);
  src.Set(0, 0, 0x00FFFFFF);
  dst.Set(0, 0, 0x00000000);
  // The last field is 0, so the source's alpha byte is ignored and only the constant counts: 255 *
  // 128 / 255 = 128.
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, half));
  EXPECT_NEAR(static_cast<int>(dst.At(0, 0) & 0xFF), 128, 1);

  // Premultiplied: 50% white over black keeps the premultiplied value.
  src.Set(0, 0, 0x80808080);
  dst.Set(0, 0, 0x00000000);
  // A constant alpha of 255 leaves the per-pixel alpha unscaled. Each byte becomes 0x80 + 0 * (255
  // - 0x80) / 255 = 0x80, the alpha byte included.
  BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, perPixel));
  EXPECT_EQ(dst.At(0, 0), 0x80808080u);

  // A source rectangle outside the source bitmap is refused.
  SetLastError(0);
  // Source x 1 plus width 1 reaches 2, past the bitmap's single column.
  EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 1, 0, 1, 1, half));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(PatBlt, PatternOperationsUseTheSelectedBrush) {
  Canvas c(2, 1);
  c.Fill(0xFF0000FF);
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  HGDIOBJ old = SelectObject(c.dc(), brush);
  ASSERT_TRUE(PatBlt(c.dc(), 0, 0, 1, 1, PATCOPY));
  ASSERT_TRUE(PatBlt(c.dc(), 1, 0, 1, 1, PATINVERT));
  EXPECT_EQ(c.At(0, 0), 0x0000FF00u);
  // The colour bytes are XORed, 0x0000FF ^ 0x00FF00 = 0x00FFFF, but the alpha byte ends as 0
  // although it was 0xFF before.
  EXPECT_EQ(c.At(1, 0), 0x0000FFFFu);
  ASSERT_TRUE(PatBlt(c.dc(), 0, 0, 2, 1, DSTINVERT));
  EXPECT_EQ(c.At(0, 0), 0x00FF00FFu);
  EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 1, 1, SRCCOPY));  // needs a source
  SelectObject(c.dc(), old);
  DeleteObject(brush);
}

TEST(Bitmaps, GetObjectDescribesDibSectionsAndDeviceBitmaps) {
  Canvas dib(5, 3, 24, false);
  BITMAP bm{};
  ASSERT_EQ(GetObject(dib.bitmap(), sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_EQ(bm.bmWidthBytes, 16);  // 15 bytes rounded to a DWORD
  EXPECT_EQ(bm.bmBitsPixel, 24);
  EXPECT_NE(bm.bmBits, nullptr);

  // The 24 bpp section selected into the DC does not set the format: the new bitmap has 32 bpp, 3
  // * 4 = 12 bytes a row, and no pointer to its bits.
  HBITMAP ddb = CreateCompatibleBitmap(dib.dc(), 3, 2);
  ASSERT_EQ(GetObject(ddb, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmWidthBytes, 12);
  EXPECT_EQ(bm.bmBits, nullptr);
  DeleteObject(ddb);

  // A fresh memory DC still holds its 1x1 monochrome bitmap.
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP monoCompat = CreateCompatibleBitmap(fresh, 2, 2);
  GetObject(monoCompat, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(monoCompat);
  DeleteDC(fresh);
}

TEST(Bitmaps, BitsRoundTripThroughSetDIBitsGetDIBitsAndBitmapBits) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP ddb = CreateBitmap(2, 2, 1, 32, nullptr);
  // A bottom-up 24 bpp DIB: first row in memory is the bottom row.
  const BYTE dib[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Each row is 2 * 3 = 6 bytes padded to 8, which explains the zeros in the array. The result is
  // the number of rows copied.
  ASSERT_EQ(SetDIBits(dc, ddb, 0, 2, dib, &info, DIB_RGB_COLORS), 2);
  DWORD raw[4] = {};
  ASSERT_EQ(GetBitmapBits(ddb, sizeof(raw), raw), 16);
  EXPECT_EQ(raw[0], 0x00090807u);  // top-left came from the last DIB row
  EXPECT_EQ(raw[2], 0x00030201u);

  // Zeroed so that the padding compares equal even if GetDIBits does not write it.
  BYTE back[16] = {};
  EXPECT_EQ(GetDIBits(dc, ddb, 0, 2, back, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(0, memcmp(back, dib, sizeof(back)));

  // Bitmap bits run from the top row down, so index 1 is pixel (1, 0).
  raw[1] = 0x00ABCDEF;
  ASSERT_EQ(SetBitmapBits(ddb, sizeof(raw), raw), 16);
  // Selected only now, because SetDIBits and GetDIBits need a bitmap that is in no DC.
  HGDIOBJ old = SelectObject(dc, ddb);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0xAB, 0xCD, 0xEF));
  SelectObject(dc, old);
  DeleteObject(ddb);
  DeleteDC(dc);
}

TEST(Bitmaps, StretchDibitsDrawsCallerBitsAndSaveRestoreDcKeepsState) {
  Canvas c(4, 2);
  const DWORD bits[2] = {0x00FF0000, 0x000000FF};  // 2x1 top-down
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // The result counts source rows, so it is 1 although two destination rows are drawn.
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 4, 2, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(c.At(1, 1), 0x00FF0000u);
  EXPECT_EQ(c.At(2, 0), 0x000000FFu);

  SetTextColor(c.dc(), RGB(1, 1, 1));
  const int level = SaveDC(c.dc());
  SetTextColor(c.dc(), RGB(2, 2, 2));
  SaveDC(c.dc());
  // Restoring to the first level also discards the second save above it, so no level is left for
  // the call with 5 below.
  EXPECT_TRUE(RestoreDC(c.dc(), level));
  EXPECT_EQ(GetTextColor(c.dc()), RGB(1, 1, 1));
  EXPECT_FALSE(RestoreDC(c.dc(), 5));
}

}  // namespace
