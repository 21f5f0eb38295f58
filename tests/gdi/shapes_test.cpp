// Pens, brushes, shapes and mixing modes drawn into a DIB.
#include <gtest/gtest.h>

#include <string>

#include "canvas.h"

namespace {

// The canvas as rows of '#' (pixel differs from the background) and '.'.
std::string Picture(const Canvas& c, uint32_t background) {
  // Each row takes width + 1 characters, so pixel (x, y) is at y * (width + 1) + x. The alpha byte
  // is masked off, and a change in it alone does not show.
  std::string out;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) out += (c.At(x, y) & 0xFFFFFF) == background ? '.' : '#';
    out += '\n';
  }
  return out;
}

TEST(Lines, EndPointIsExcludedAndMixModesApply) {
  Canvas c(5, 3);
  c.Fill(0xFFFFFFFF);
  MoveToEx(c.dc(), 0, 1, nullptr);
  // Pixels 0..3 are drawn and x = 4 is left out, yet the current position moves to 4, so a
  // following line would start on that pixel.
  ASSERT_TRUE(LineTo(c.dc(), 4, 1));
  EXPECT_EQ(Picture(c, 0xFFFFFF), ".....\n####.\n.....\n");
  EXPECT_EQ(c.At(0, 1), 0x00000000u);  // black pen, alpha byte cleared
  POINT at{};
  GetCurrentPositionEx(c.dc(), &at);
  EXPECT_EQ(at.x, 4);

  // XOR pen twice restores; NOTXOR draws the pen colour itself on white.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(c.dc(), pen);
  SetROP2(c.dc(), R2_XORPEN);
  MoveToEx(c.dc(), 0, 0, nullptr);
  LineTo(c.dc(), 3, 0);
  // White XOR red gives cyan, 0x00FFFF, and XOR with red again gives white.
  EXPECT_EQ(c.At(0, 0) & 0xFFFFFF, 0x00FFFFu);
  MoveToEx(c.dc(), 0, 0, nullptr);
  LineTo(c.dc(), 3, 0);
  EXPECT_EQ(c.At(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  SetROP2(c.dc(), R2_NOTXORPEN);
  MoveToEx(c.dc(), 0, 2, nullptr);
  LineTo(c.dc(), 1, 2);
  EXPECT_EQ(c.At(0, 2) & 0xFFFFFF, 0xFF0000u);  // ~(red ^ white) = red
  SelectObject(c.dc(), old);
  DeleteObject(pen);
}

TEST(Shapes, RectangleFrameAndFocusRectCoverTheExactPixels) {
  Canvas c(6, 5);
  c.Fill(0x00FFFFFF);
  // No pen is selected, so the outline below comes from the DC's default black pen and only the
  // inside from this brush.
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ oldBrush = SelectObject(c.dc(), grey);
  ASSERT_TRUE(Rectangle(c.dc(), 0, 0, 4, 4));
  EXPECT_EQ(Picture(c, 0xFFFFFF), "####..\n####..\n####..\n####..\n......\n");
  EXPECT_EQ(c.At(0, 0), 0x00000000u);  // pen
  EXPECT_EQ(c.At(1, 1), 0x00808080u);  // brush inside

  // Without a pen the fill loses its right and bottom edge.
  c.Fill(0x00FFFFFF);
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  Rectangle(c.dc(), 0, 0, 4, 4);
  EXPECT_EQ(Picture(c, 0xFFFFFF), "###...\n###...\n###...\n......\n......\n");

  c.Fill(0x00FFFFFF);
  RECT r{1, 1, 5, 4};
  // FrameRect draws its one-pixel border with the brush and ignores the pen. The rectangle covers
  // x 1..4 and y 1..3.
  FrameRect(c.dc(), &r, grey);
  EXPECT_EQ(Picture(c, 0xFFFFFF), "......\n.####.\n.#..#.\n.####.\n......\n");

  c.Fill(0x00FFFFFF);
  // The dots fall on the border pixels where x + y is even. They are drawn by XOR, so the same
  // call a second time removes them.
  DrawFocusRect(c.dc(), &r);
  EXPECT_EQ(Picture(c, 0xFFFFFF), "......\n.#.#..\n....#.\n.#.#..\n......\n");
  DrawFocusRect(c.dc(), &r);
  EXPECT_EQ(Picture(c, 0xFFFFFF), "......\n......\n......\n......\n......\n");
  // The grey brush has to leave the DC before it can be deleted.
  SelectObject(c.dc(), oldBrush);
  DeleteObject(grey);
}

TEST(Shapes, PolygonEllipseAndRoundRectStayInsideTheirBox) {
  Canvas c(7, 7);
  c.Fill(0x00FFFFFF);
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
  // The slanted edge is x + y = 6. Pixel centres lie half a pixel in, so pixels with x + y < 5 are
  // filled: five in row 0, one in row 4 and none in row 5.
  const POINT triangle[3] = {{0, 0}, {6, 0}, {0, 6}};
  ASSERT_TRUE(Polygon(c.dc(), triangle, 3));
  // Pixels whose centres lie inside.
  EXPECT_EQ(Picture(c, 0xFFFFFF), "#####..\n####...\n###....\n##.....\n#......\n.......\n.......\n");

  c.Fill(0x00FFFFFF);
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  ASSERT_TRUE(Ellipse(c.dc(), 0, 0, 7, 7));
  const std::string ellipse = Picture(c, 0xFFFFFF);
  EXPECT_EQ(ellipse[0], '.');  // corners untouched
  EXPECT_EQ(ellipse[3], '#');  // top middle
  // Rows are 7 characters and a line break, so this index is the centre pixel (3, 3), filled by
  // the black brush.
  EXPECT_EQ(ellipse[3 * 8 + 3], '#');

  c.Fill(0x00FFFFFF);
  ASSERT_TRUE(RoundRect(c.dc(), 0, 0, 7, 7, 4, 4));
  const std::string round = Picture(c, 0xFFFFFF);
  // The 4 x 4 corner ellipse cuts off the corner pixel, while the top edge at x = 2 and the left
  // edge at row 3 are already straight.
  EXPECT_EQ(round[0], '.');
  EXPECT_EQ(round[2], '#');
  EXPECT_EQ(round[3 * 8], '#');
}

TEST(Shapes, PixelsAndSystemColourBrushes) {
  Canvas c(2, 2);
  c.Fill(0);
  EXPECT_EQ(SetPixel(c.dc(), 1, 1, RGB(9, 8, 7)), RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(c.dc(), 1, 1), RGB(9, 8, 7));
  // Reading outside the 2 x 2 canvas gives CLR_INVALID.
  EXPECT_EQ(GetPixel(c.dc(), 5, 5), CLR_INVALID);
  RECT r{0, 0, 1, 1};
  // A system colour index plus one can stand in for a brush handle; the one keeps index 0 apart
  // from a null handle.
  FillRect(c.dc(), &r, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), GetSysColor(COLOR_WINDOW));
  // Deleting a stock object reports success but does nothing, as the type check after it shows.
  EXPECT_EQ(DeleteObject(GetStockObject(BLACK_BRUSH)), TRUE);  // stock objects stay
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

}  // namespace
