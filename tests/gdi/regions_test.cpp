// Regions: construction, combination, hit-testing and clipping of drawing.
#include <gtest/gtest.h>

#include <vector>

#include "canvas.h"

namespace {

// The operands are the squares 0..3 and 2..5 in both axes, since right and bottom edges are
// excluded, so they overlap at 2..3. Point (3, 3) lies in that overlap and (1, 1) only in the
// first square, which tells the modes apart. RGN_COPY takes the first square alone, so (5, 5)
// falls outside it.
TEST(Regions, CombineModesGiveTheExpectedAreas) {
  struct Case { int mode; int complexity; POINT inside; POINT outside; } cases[] = {
      {RGN_AND, SIMPLEREGION, {3, 3}, {1, 1}},
      {RGN_OR, COMPLEXREGION, {1, 1}, {9, 0}},
      {RGN_XOR, COMPLEXREGION, {1, 1}, {3, 3}},
      {RGN_DIFF, COMPLEXREGION, {1, 1}, {3, 3}},
      {RGN_COPY, SIMPLEREGION, {0, 0}, {5, 5}},
  };
  for (const Case& c : cases) {
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    HRGN b = CreateRectRgn(2, 2, 6, 6);
    // CombineRgn writes into an existing region, so an empty one is made first.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity) << c.mode;
    EXPECT_TRUE(PtInRegion(out, c.inside.x, c.inside.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(out, c.outside.x, c.outside.y)) << c.mode;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
  }
}

TEST(Regions, PolygonRectanglesOffsetAndBox) {
  const POINT square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  HRGN poly = CreatePolygonRgn(square, 4, WINDING);
  HRGN rect = CreateRectRgn(0, 0, 10, 10);
  EXPECT_TRUE(EqualRgn(poly, rect));  // a polygon region covers what the same rectangle does

  // A region from a list of rectangles, as a skin builds from a bitmap.
  std::vector<BYTE> buffer(sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  RGNDATA* data = reinterpret_cast<RGNDATA*>(buffer.data());
  // The bounding rectangle is given as empty, so the right edge of 6 checked below has to come
  // from the rectangles themselves.
  data->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, 2 * sizeof(RECT), {0, 0, 0, 0}};
  const RECT rects[2] = {{0, 0, 2, 1}, {5, 1, 6, 2}};
  memcpy(data->Buffer, rects, sizeof(rects));
  HRGN built = ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);
  ASSERT_NE(built, nullptr);
  RECT box{};
  EXPECT_EQ(GetRgnBox(built, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 6);
  // The offset moves the rectangle {5, 1, 6, 2} to {15, 1, 16, 2}.
  EXPECT_EQ(OffsetRgn(built, 10, 0), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(built, 15, 1));
  EXPECT_FALSE(PtInRegion(built, 5, 1));
  // A count beyond the given size is refused, not over-read.
  data->rdh.nCount = 100;
  EXPECT_EQ(ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data), nullptr);
  // A null buffer asks for the size needed. The region still holds its two rectangles after the
  // move.
  EXPECT_EQ(GetRegionData(built, 0, nullptr), sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  DeleteObject(poly);
  DeleteObject(rect);
  DeleteObject(built);
}

TEST(Regions, SelectClipRgnLimitsEveryKindOfDrawing) {
  Canvas src(4, 4), c(4, 4);
  src.Fill(0x00FF0000);
  c.Fill(0x00FFFFFF);
  HRGN clip = CreateRectRgn(1, 1, 3, 3);
  EXPECT_EQ(SelectClipRgn(c.dc(), clip), SIMPLEREGION);
  DeleteObject(clip);  // the DC keeps its own copy
  // The red source covers the whole canvas, but only pixels 1..2 in each axis pass the clip. The
  // rest stay white.
  BitBlt(c.dc(), 0, 0, 4, 4, src.dc(), 0, 0, SRCCOPY);
  RECT all{0, 0, 4, 4};
  RECT box{};
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(c.At(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(c.At(1, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(c.At(3, 3) & 0xFFFFFF, 0xFFFFFFu);
  // This takes pixel (1, 1) out of the clip, so it keeps its red while the black fill reaches (2,
  // 2).
  ExcludeClipRect(c.dc(), 1, 1, 2, 2);
  FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.At(1, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(c.At(2, 2) & 0xFFFFFF, 0u);
  // A null region removes the clip, and the next fill reaches the corner.
  SelectClipRgn(c.dc(), nullptr);
  FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.At(0, 0) & 0xFFFFFF, 0u);
}

}  // namespace
