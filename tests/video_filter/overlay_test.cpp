// The overlay's text layers: the DIB kept or replaced, raster modes by font
// size, where the OSD and caption blocks stand, hidden layers, rectangles
// that share no row, and the YUV form of the layer pixels.
#include <gtest/gtest.h>

#include "OverlaySurface.h"
#include "filter_fixture.h"

namespace {

#define ROW __LINE__

OsdStyle Style(int fontSize, int aliasing) {
  OsdStyle s;
  s.fontSize = fontSize;
  s.aliasing = aliasing;
  s.color = 0xFFFFFF;
  return s;
}

TEST(Overlay, SameSizeKeepsTheDibANewSizeReplacesIt) {
  OverlaySurface overlay;
  ASSERT_TRUE(overlay.init(320, 180, 32, 32, 2, 1));
  const uint8_t* pixels = overlay.pixels();
  ASSERT_TRUE(overlay.init(320, 180, 32, 32, 2, 1));
  EXPECT_EQ(overlay.pixels(), pixels);
  // The first render of a new layer clears all of it.
  ASSERT_TRUE(overlay.init(320, 240, 32, 32, 2, 1));
  overlay.setOsdText(u"x");
  overlay.renderOsd();
  const uint32_t* words = reinterpret_cast<const uint32_t*>(overlay.pixels());
  size_t cleared = 0;
  for (size_t i = 0; i < 320 * 240; ++i) cleared += (words[i] >> 24) == 0xFF;
  EXPECT_GT(cleared, size_t(320 * 240 * 9 / 10));
  EXPECT_FALSE(overlay.init(0, 0, 32, 32, 2, 1));  // no DIB for nothing
}

TEST(Overlay, RasterModesByFontSize) {
  struct Case {
    int line;
    int osdSize, osdAliasing;
    int captionSize, captionAliasing;
    int osdMode, captionMode;
  };
  const Case cases[] = {
      {ROW, 19, 2, 16, 1, 0, 0}, {ROW, 24, 2, 21, 3, 2, 1}, {ROW, 24, 1, 20, 4, 1, 0},
      {ROW, 30, 5, 30, 5, 0, 0}, {ROW, 21, 4, 40, 2, 4, 1},
  };
  for (const Case& c : cases) {
    OverlaySurface overlay;
    const OsdStyle osd = Style(c.osdSize, c.osdAliasing), caption = Style(c.captionSize, c.captionAliasing);
    overlay.setOsdStyle(&osd);
    overlay.setCaptionStyle(&caption);
    ASSERT_TRUE(overlay.init(320, 180, 32, 32, c.captionAliasing, c.osdAliasing));
    EXPECT_EQ(overlay.osdLayer()->rasterMode(), c.osdMode) << "line " << c.line;
    EXPECT_EQ(overlay.captionLayer()->rasterMode(), c.captionMode) << "line " << c.line;
  }
}

TEST(Overlay, WhereTheBlocksStand) {
  OverlaySurface overlay;
  OsdStyle caption = Style(16, 1);
  caption.lineSpacing = 20;
  caption.topMargin = 5;
  OsdStyle osd = Style(16, 1);
  osd.topMargin = 10;
  overlay.setCaptionStyle(&caption);
  overlay.setOsdStyle(&osd);
  ASSERT_TRUE(overlay.init(320, 180, 32, 32, 1, 1));
  overlay.setCaptionText(u"aaaa<br>aaaa<br>aaaa");
  overlay.renderCaption();
  ASSERT_TRUE(overlay.captionRendered());
  // Three lines, step 16 + 3 = 19, bottom 176: the block's top row is
  // 175 - 16 - 38 + 1 = 122 (the outline reaches a little above).
  const std::vector<RECT>& lines = overlay.captionLayer()->dirty();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_LE(lines[0].top, 122);
  EXPECT_GE(lines[0].top, 122 - 3);
  EXPECT_EQ(lines[1].top - lines[0].top, 19);
  EXPECT_EQ(lines[2].top - lines[1].top, 19);
  overlay.setOsdText(u"OSD");
  overlay.renderOsd();
  ASSERT_TRUE(overlay.osdRendered());
  ASSERT_EQ(overlay.osdLayer()->dirty().size(), 1u);
  EXPECT_LE(overlay.osdLayer()->dirty()[0].top, 18);  // 10 % of 180 rows
  EXPECT_GE(overlay.osdLayer()->dirty()[0].top, 18 - 3);
  // A hidden layer draws nothing and stays unrendered.
  osd.hide = 1;
  overlay.setOsdStyle(&osd);
  overlay.renderOsd();
  EXPECT_FALSE(overlay.osdRendered());
}

TEST(Overlay, RectanglesShareNoRow) {
  struct Case {
    int line;
    std::vector<RECT> listed;
    RECT added;
    std::vector<RECT> expected;
  };
  const Case cases[] = {
      // A narrower rectangle from above stops at the listed one's top.
      {ROW, {{0, 10, 100, 30}}, {20, 0, 60, 20}, {{0, 10, 100, 30}, {20, 0, 60, 10}}},
      // A wider one from above takes the shared rows from it.
      {ROW, {{20, 10, 60, 30}}, {0, 0, 100, 20}, {{20, 20, 60, 30}, {0, 0, 100, 20}}},
      // One inside another disappears.
      {ROW, {{0, 0, 100, 40}}, {10, 10, 50, 20}, {{0, 0, 100, 40}, {10, 10, 50, 10}}},
      // One starting inside and reaching below keeps its lower rows when narrower.
      {ROW, {{0, 0, 100, 20}}, {10, 10, 50, 30}, {{0, 0, 100, 20}, {10, 20, 50, 30}}},
  };
  for (const Case& c : cases) {
    std::vector<RECT> list = c.listed;
    Surface::trimInto(list, c.added);
    ASSERT_EQ(list.size(), c.expected.size()) << "line " << c.line;
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].left, c.expected[i].left) << "line " << c.line << " rect " << i;
      EXPECT_EQ(list[i].top, c.expected[i].top) << "line " << c.line << " rect " << i;
      EXPECT_EQ(list[i].right, c.expected[i].right) << "line " << c.line << " rect " << i;
      EXPECT_EQ(list[i].bottom, c.expected[i].bottom) << "line " << c.line << " rect " << i;
    }
  }
}

TEST(Overlay, LayerPixelsAsYuvPairs) {
  OverlaySurface overlay;
  ASSERT_TRUE(overlay.init(16, 4, 16, 32, 1, 1));
  uint8_t* pixels = const_cast<uint8_t*>(overlay.pixels());
  // Row 0 of the DIB: pair 0 transparent, pair 1 opaque white, pair 2 opaque black.
  const uint8_t row[24] = {0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(row, row + 24, pixels);
  // Through a layer of the overlay itself: its dirty list is the whole picture after init.
  const_cast<Surface*>(overlay.osdLayer())->toYuva();
  EXPECT_EQ(pixels[1], 16);
  EXPECT_EQ(pixels[0], 128);
  EXPECT_EQ(pixels[4], 128);
  EXPECT_EQ(pixels[9], 235);
  EXPECT_EQ(pixels[13], 235);
  EXPECT_EQ(pixels[8], 128);
  EXPECT_EQ(pixels[12], 128);
  EXPECT_EQ(pixels[17], 16);
  EXPECT_EQ(pixels[16], 128);
}

}  // namespace

namespace {

TEST(Overlay, PixelsAndLinesCountFromOne) {
  OverlaySurface overlay;
  ASSERT_TRUE(overlay.init(8, 4, 32, 32, 1, 1));
  Surface& layer = const_cast<Surface&>(*overlay.osdLayer());
  layer.setPixel(1, 1, 0x123456, true);
  EXPECT_EQ(layer.getPixel(1, 1), COLORREF(0x123456));
  // Picture row 1 is the DIB's last row; alpha 0 when opaque.
  const uint8_t* last = overlay.pixels() + 3 * 8 * 4;
  EXPECT_EQ(last[0], 0x12);  // B of 0x00BBGGRR
  EXPECT_EQ(last[2], 0x56);
  EXPECT_EQ(last[3], 0);
  layer.setPixel(9, 1, 0xFFFFFF, true);  // outside: ignored
  layer.setPixel(0, 1, 0xFFFFFF, true);
  EXPECT_EQ(layer.getPixel(9, 1), COLORREF(0));
  layer.drawLine(POINT{1, 4}, POINT{8, 4}, 0x00FF00);
  for (int x = 1; x <= 8; ++x) EXPECT_EQ(layer.getPixel(x, 4), COLORREF(0x00FF00)) << x;
  EXPECT_EQ(layer.getPixel(4, 3), COLORREF(0));
}

}  // namespace
