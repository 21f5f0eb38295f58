// Painting caption lines and blocks: the GDI way against text composed from
// FreeType's own glyph bitmaps, alignment, face switches, DRCS glyphs exactly,
// the rasterized way's alpha, and block placement.
#include <gtest/gtest.h>

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "../gdi/canvas.h"
#include "CaptionParser.h"
#include "CaptionUnits.h"
#include "FreeTypeFace.h"
#include "MarkupBlock.h"
#include "MarkupLine.h"
#include "TextStyle.h"

namespace {

// Painting drops the alpha byte to 0, so even black ink reads 0x00000000 and differs from this
// value. Comparing whole pixels with it therefore separates painted from untouched.
constexpr uint32_t kCleared = 0xFF000000;

// A negative height asks GDI for that em height, a positive one for that cell height. The caller
// owns the handle and must delete it.
HFONT Gothic(int height) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS PGothic");
}

// The returned descriptor is a copy that owns nothing, so the canvas has to outlive its use as a
// paint target.
BITMAP BitmapOf(const Canvas& c) {
  BITMAP b{};
  GetObjectW(c.bitmap(), sizeof(b), &b);
  return b;
}

// A canvas with a font selected, white text on a transparent background.
struct PaintSetup {
  explicit PaintSetup(int width, int height, int fontHeight = -24)
      : canvas(width, height, 32, false), font(Gothic(fontHeight)) {
    canvas.Fill(kCleared);
    old = SelectObject(canvas.dc(), font);
    SetTextColor(canvas.dc(), RGB(255, 255, 255));
    SetBkMode(canvas.dc(), TRANSPARENT);
  }
  ~PaintSetup() {
    // GDI does not delete a font that is still selected, so the old one goes back first. Members
    // are destroyed after this body, so the canvas's DC is still there.
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
  }
  Canvas canvas;
  HFONT font;
  HGDIOBJ old;
};

// The text as FreeType draws it, composed as the GDI way paints it: the
// glyphs in the outline colour at each of the first passes offsets, then in
// the text colour, blended the way the drawing layer blends coverage.
std::vector<uint32_t> ComposeWithFreeType(const std::u16string& text, int width, int height, POINT origin,
                                          int passes, uint32_t outline, uint32_t body) {
  // The order matters, because passes takes a prefix: 10 gives the narrow outline, 25 the wide one
  // and 0 the body alone.
  static const POINT offsets[25] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1},  {0, -1}, {-1, 0}, {1, 0},
                                    {0, 1},   {2, 1},  {1, 2},  {-1, -2}, {1, -2}, {-2, -1}, {2, -1},
                                    {-2, 1},  {-1, 2}, {0, -2}, {-2, 0}, {2, 0},  {0, 2},  {3, 0},
                                    {3, 1},   {2, 2},  {0, 3},  {1, 3}};
  // The canvas asks for MS PGothic, so the comparison holds where that name resolves to the same
  // outlines as this face.
  FreeTypeFace face("IPAPGothic", 24);
  const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face.face(), FT_SFNT_OS2));
  // Scales the ascent from font units to pixels: 880 of 1000 units at size 24 is 21.12, so 21. It
  // puts the baseline below the top of the text, which is where the origin lies.
  const int ascent = static_cast<int>(std::lround(os2->usWinAscent * 24.0 / face.face()->units_per_EM));
  std::vector<uint32_t> image(static_cast<size_t>(width) * height, kCleared);
  // Blends one whole pass onto the shared image, so a later call covers what earlier calls left.
  auto draw = [&](POINT at, uint32_t colour) {
    int pen = at.x;
    for (char16_t c : text) {
      // Embedded bitmaps are skipped, so the coverage comes from rendering the outline.
      FT_Load_Char(face.face(), c, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL);
      FT_Render_Glyph(face.face()->glyph, FT_RENDER_MODE_NORMAL);
      const FT_GlyphSlot g = face.face()->glyph;
      for (unsigned gy = 0; gy < g->bitmap.rows; ++gy)
        for (unsigned gx = 0; gx < g->bitmap.width; ++gx) {
          // Rows are pitch bytes apart, which may be more than the bitmap's width.
          const unsigned coverage = g->bitmap.buffer[gy * g->bitmap.pitch + gx];
          const int x = pen + g->bitmap_left + static_cast<int>(gx);
          // bitmap_top counts upwards from the baseline while image rows count downwards, hence
          // the subtraction.
          const int y = at.y + ascent - g->bitmap_top + static_cast<int>(gy);
          // Pixels without coverage must be skipped, not blended, or the blend would clear their
          // alpha byte and they would count as ink.
          if (!coverage || x < 0 || y < 0 || x >= width || y >= height) continue;
          uint32_t& p = image[static_cast<size_t>(y) * width + x];
          uint32_t blended = 0;
          for (int ch = 0; ch < 3; ++ch) {
            const unsigned d = (p >> (8 * ch)) & 0xFF, s = (colour >> (8 * ch)) & 0xFF;
            // Adding 127 rounds to the nearest value: white at coverage 100 over black gives
            // (25500 + 127) / 255 = 100, and black at 100 over white gives (39525 + 127) / 255 =
            // 155.
            blended |= ((d * (255 - coverage) + s * coverage + 127) / 255) << (8 * ch);
          }
          // Three channels were built, so the alpha byte becomes 0 here, as the canvas is expected
          // to show for painted pixels.
          p = blended;
        }
      // The advance is in 64ths of a pixel; adding 32 rounds it, so 800 (12.5 pixels) moves the
      // pen by 13.
      pen += static_cast<int>((g->advance.x + 32) >> 6);
    }
  };
  // The outline passes have to come before the body, which would otherwise be covered by them.
  for (int i = 0; i < passes; ++i) draw(POINT{origin.x + offsets[i].x, origin.y + offsets[i].y}, outline);
  draw(origin, body);
  return image;
}

TEST(MarkupPaint, GdiWayMatchesTextComposedFromFreeTypesGlyphs) {
  struct Row {
    int outlineType, passes, line;
  };
  // Outline type 1 takes the 25 passes, 0 and 5 both take the first ten, and -1 draws no outline.
  const Row rows[] = {{1, 25, __LINE__}, {0, 10, __LINE__}, {5, 10, __LINE__}, {-1, 0, __LINE__}};
  const std::u16string text = u"字幕 Ag";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    PaintSetup s(160, 48);
    CMarkupLine line(text.c_str());
    const RECT box{10, 10, 150, 40};
    RECT out;
    line.Paint(nullptr, nullptr, s.canvas.dc(), &box, &out, 24, s.font, RGB(255, 255, 255), RGB(255, 0, 0),
               row.outlineType, 0, kCleared, 0, 0);
    // Pixels hold 0xRRGGBB while a COLORREF holds 0xBBGGRR, so the outline RGB(255, 0, 0) is
    // 0xFF0000 here. The origin is the top left corner of box.
    const auto expected = ComposeWithFreeType(text, 160, 48, POINT{10, 10}, row.passes, 0x0000FF0000, 0xFFFFFF);
    int worst = 0, differing = 0, inked = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 160; ++x) {
        const uint32_t ours = s.canvas.At(x, y), theirs = expected[static_cast<size_t>(y) * 160 + x];
        // Ink is counted in the composed picture, so two blank pictures cannot pass as a match.
        inked += theirs != kCleared;
        // The largest difference over four channels, alpha included: a pixel painted in one
        // picture and untouched in the other differs by 255.
        int d = 0;
        for (int ch = 0; ch < 4; ++ch)
          d = std::max(d, std::abs(static_cast<int>((ours >> (8 * ch)) & 0xFF) -
                                   static_cast<int>((theirs >> (8 * ch)) & 0xFF)));
        worst = std::max(worst, d);
        differing += d > 0;
      }
    EXPECT_GT(inked, 200);
    EXPECT_LE(worst, 2);  // rounding of anti-aliased coverage
  }
}

TEST(MarkupPaint, AlignmentMovesTheLineWithinItsBox) {
  PaintSetup s(400, 40);
  CMarkupLine line(u"字幕");
  // Measured with the DC's selected font, the same one that Paint is given below, so the expected
  // shifts follow from the real width.
  const int width = line.GetWidth(s.canvas.dc());
  struct Row {
    UINT alignment;
    int boxWidth;
    int shift;
    int line;
  };
  // Bit 1 of the alignment centres and bit 2 sets right. A line wider than its box starts left of
  // it, and the shift rounds downwards: 3 pixels too wide gives -3 >> 1 = -2, where a division
  // would give -1.
  const Row rows[] = {
      {0, 300, 0, __LINE__},
      {1, 300, (300 - width) >> 1, __LINE__},
      {3, 300, (300 - width) >> 1, __LINE__},  // centring wins over right
      {2, 300, 300 - width, __LINE__},
      {1, width - 1, -1, __LINE__},  // -1 >> 1 stays -1
      {1, width - 3, -2, __LINE__},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const RECT box{20, 5, 20 + row.boxWidth, 35};
    RECT out;
    line.Paint(nullptr, nullptr, s.canvas.dc(), &box, &out, 24, s.font, RGB(255, 255, 255), 0, -1, 0, kCleared,
               row.alignment, 0);
    // The reported rectangle is 2 pixels larger than the text at the left, right and top. With
    // shift 0 it starts at 18, and the box's top 5 becomes 3.
    EXPECT_EQ(out.left, 20 + row.shift - 2);
    EXPECT_EQ(out.right, 20 + row.shift + width + 2);
    EXPECT_EQ(out.top, 3);
  }
}

// Inked columns of a canvas row band, as a set of x.
std::vector<int> InkedColumns(const Canvas& c, int fromX) {
  std::vector<int> columns;
  for (int x = fromX; x < c.width(); ++x)
    for (int y = 0; y < c.height(); ++y)
      if (c.At(x, y) != kCleared) {
        columns.push_back(x);
        // Leaving at the first inked row enters a column once. With x rising, the result is sorted
        // and free of duplicates, so two results can be compared index by index.
        break;
      }
  return columns;
}

TEST(MarkupPaint, FaceMarksChooseTheFaceAndMoveTheRunAThirdOfTheFontHeight) {
  // Paints the same markup with or without a style object. With the style the face mark moves the
  // second run; without it the runs stay in place.
  const auto paint = [](bool withStyle, std::vector<int>* columns, CTextStyle* style) {
    PaintSetup s(200, 40);
    CMarkupLine line(CMarkupLine::FromMarkup{}, u"a<font face=\"DARVOLT ISDB-T\">b");
    const RECT box{10, 5, 190, 35};
    RECT out;
    line.Paint(nullptr, withStyle ? style : nullptr, s.canvas.dc(), &box, &out, 24, s.font, RGB(255, 255, 255), 0,
               -1, 0, kCleared, 0, 0);
    // The caller's font is selected again afterwards.
    EXPECT_EQ(GetCurrentObject(s.canvas.dc(), OBJ_FONT), s.font);
    *columns = InkedColumns(s.canvas, 10);
  };
  CTextStyle style;
  std::vector<int> plain, shifted;
  paint(false, &plain, nullptr);
  paint(true, &shifted, &style);
  // The style is shared by the caller, so the face that the mark chose must not stay in it after
  // painting.
  EXPECT_EQ(std::u16string(style.m_face), u"MS PGothic");  // set back at the end
  // "a" stays; "b" stands 24 / 3 = 8 pixels further right.
  PaintSetup alone(200, 40);
  CMarkupLine a(u"a");
  const RECT box{10, 5, 190, 35};
  RECT out;
  a.Paint(nullptr, nullptr, alone.canvas.dc(), &box, &out, 24, alone.font, RGB(255, 255, 255), 0, -1, 0, kCleared,
          0, 0);
  // The number of columns "a" inks alone marks where the columns of "b" begin in both lists. This
  // relies on the two letters sharing no column.
  const size_t aColumns = InkedColumns(alone.canvas, 10).size();
  ASSERT_GT(plain.size(), aColumns);
  // Equal sizes are asserted first because the loops below index both lists with the same i.
  ASSERT_EQ(plain.size(), shifted.size());
  for (size_t i = 0; i < aColumns; ++i) EXPECT_EQ(shifted[i], plain[i]);
  for (size_t i = aColumns; i < plain.size(); ++i) EXPECT_EQ(shifted[i], plain[i] + 8) << i;

  // The face font is the mark's face at the caption font's height.
  PaintSetup s(50, 40);
  CMarkupLine line(u"");
  TagRecord record;
  // 14 characters and the terminator.
  std::copy_n(u"DARVOLT ISDB-T", 15, record.face);
  // Called directly with a mark's record, so the font it leaves selected in the DC can be
  // inspected.
  line.SelectTagFont(s.canvas.dc(), &record, 0, s.font, 24);
  LOGFONTW chosen{};
  GetObjectW(GetCurrentObject(s.canvas.dc(), OBJ_FONT), sizeof(chosen), &chosen);
  EXPECT_EQ(std::u16string(chosen.lfFaceName), u"DARVOLT ISDB-T");
  // The height is passed on as a positive 24, whereas the caption font itself was created with
  // -24.
  EXPECT_EQ(chosen.lfHeight, 24);
  EXPECT_EQ(chosen.lfWeight, FW_NORMAL);
  // Without a record, the font and colour passed in are selected, which is how a run returns to
  // the line's own look.
  line.SelectTagFont(s.canvas.dc(), nullptr, RGB(1, 2, 3), s.font, 24);
  EXPECT_EQ(GetCurrentObject(s.canvas.dc(), OBJ_FONT), s.font);
  EXPECT_EQ(GetTextColor(s.canvas.dc()), RGB(1, 2, 3));
}

// A parser holding one 16 x 16 glyph with bits at (0, 0) and (5, 3).
struct GlyphParser {
  GlyphParser() {
    // 16 rows of 2 bytes, the leftmost pixel in the highest bit: row 3 starts at byte 6, and 0x04
    // there is column 5.
    Bytes pattern(32, 0);
    pattern[0] = 0x80;      // row 0, column 0
    pattern[3 * 2] = 0x04;  // row 3, column 5
    // The first unit defines the glyph for code 0x41 and the second, in the same buffer, uses that
    // code in a statement. The tests then reach the glyph by the handle "00000000".
    const Bytes units = DrcsUnit({DrcsCode(0x41, {DrcsFont(16, 16, pattern)})}) + StatementUnit({0x41});
    EXPECT_TRUE(parser.ParseDataUnits(units.data(), static_cast<int>(units.size())));
  }
  CCaptionParser parser;
};

TEST(MarkupPaint, DrcsGlyphsAreOutlinedClippedAndStretchedExactly) {
  GlyphParser glyphs;
  // The outline contrasts with the body: black glyphs get a white one, yellow ones a black one.
  for (COLORREF colour : {RGB(0, 0, 0), RGB(255, 255, 0)}) {
    SCOPED_TRACE(colour);
    PaintSetup s(40, 24);
    CMarkupLine line(u"");
    line.m_glyphSource = &glyphs.parser;
    // At scale 1 the 18 x 18 bitmap lands 2 + 1 pixels right of x.
    EXPECT_EQ(line.DrawGlyph(s.canvas.dc(), u"00000000", 4, 2, colour, kCleared, 1.0f), 18);
    const uint32_t body = colour == 0 ? 0x000000 : 0xFFFF00;
    const uint32_t outline = colour == 0 ? 0xFFFFFF : 0x000000;
    std::vector<uint32_t> expected(40 * 24, kCleared);
    // Addresses the bitmap, whose corner stands at x = 4 + 3 = 7 and y = 2. Glyph rows are one
    // lower in it because of the border, but columns are not moved: bit (5, 3) is at (5, 4), with
    // its outline in the four direct neighbours.
    auto at = [&](int c, int r) -> uint32_t& { return expected[static_cast<size_t>(2 + r) * 40 + 7 + c]; };
    // Column -1 of (0, 0)'s outline is clipped, not wrapped to the row end.
    for (POINT p : std::vector<POINT>{{0, 0}, {0, 2}, {1, 1}, {5, 3}, {5, 5}, {4, 4}, {6, 4}}) at(p.x, p.y) = outline;
    at(0, 1) = body;
    at(5, 4) = body;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x)
        EXPECT_EQ(s.canvas.At(x, y), expected[static_cast<size_t>(y) * 40 + x]) << x << "," << y;
  }

  // At font height 24 the scale is 1.5: 27 x 27 from x + 3.
  PaintSetup s(60, 40);
  CMarkupLine line(u"");
  line.m_glyphSource = &glyphs.parser;
  // The grey background differs from the cleared canvas, so the whole stretched box can be
  // measured, not just its ink. 18 * 1.5 = 27.
  EXPECT_EQ(line.DrawGlyph(s.canvas.dc(), u"00000000", 10, 5, 0, 0x00808080, 1.5f), 27);
  // Starts inside out, so the first painted pixel sets all four sides. Right and bottom are
  // exclusive: 13 + 27 = 40 and 5 + 27 = 32.
  RECT touched{60, 40, 0, 0};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x)
      if (s.canvas.At(x, y) != kCleared) touched = RECT{std::min<LONG>(touched.left, x), std::min<LONG>(touched.top, y),
                                                         std::max<LONG>(touched.right, x + 1),
                                                         std::max<LONG>(touched.bottom, y + 1)};
  EXPECT_EQ(touched.left, 13);
  EXPECT_EQ(touched.top, 5);
  EXPECT_EQ(touched.right, 40);
  EXPECT_EQ(touched.bottom, 32);

  // Handles that name nothing, and lines without a glyph source, draw nothing.
  for (const char16_t* src : {u"00000001", u"zz", u""}) EXPECT_EQ(line.DrawGlyph(s.canvas.dc(), src, 0, 0, 0, 0, 1.5f), 0);
  CMarkupLine foreign(u"");
  EXPECT_EQ(foreign.DrawGlyph(s.canvas.dc(), u"00000000", 0, 0, 0, 0, 1.5f), 0);
}

TEST(MarkupPaint, ImagesSitBetweenRunsAndUnknownOnesTakeNoWidth) {
  GlyphParser glyphs;
  // Draws the line with or without a glyph source and copies the pixels to shot, as the setup's
  // own canvas ends with the call.
  const auto paint = [&](const CCaptionParser* source, Canvas* shot) {
    PaintSetup s(200, 40);
    // "A", the glyph and "B" red: the text after a glyph keeps its colour.
    CMarkupLine line(CMarkupLine::FromMarkup{}, u"<font color=red>A<img width=16 src=\"00000000\">B");
    line.m_glyphSource = source;
    const RECT box{10, 8, 190, 38};
    RECT out;
    line.Paint(nullptr, nullptr, s.canvas.dc(), &box, &out, 24, s.font, RGB(255, 255, 255), 0, -1, 0, 0x00808080, 0,
               0);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x) shot->Set(x, y, s.canvas.At(x, y));
  };
  Canvas with(200, 40), without(200, 40);
  paint(&glyphs.parser, &with);
  paint(nullptr, &without);
  PaintSetup s(200, 40);
  SIZE a{};
  // The advance of "A" in the caption font tells where the image's place in the line begins.
  GetTextExtentPoint32W(s.canvas.dc(), u"A", 1, &a);
  // The glyph's 27 x 27 box stands at the run's left edge + 3, 2 pixels up:
  // its outlined corner pixel, its background, nothing before it.
  const int glyphLeft = 10 + a.cx + 3;
  // Red is not black, so the outline above the glyph's first pixel is black with alpha 0, which
  // still differs from the cleared value.
  EXPECT_EQ(with.At(glyphLeft, 6), 0x00000000u);
  EXPECT_EQ(with.At(glyphLeft + 26, 6), 0x00808080u);
  EXPECT_EQ(with.At(glyphLeft + 26, 6 + 26), 0x00808080u);
  EXPECT_EQ(with.At(glyphLeft - 1, 6), kCleared);
  // "B" follows 27 - 2 pixels after "A" with the glyph, 2 pixels back
  // without: its right edge is the rightmost ink of both pictures.
  const auto rightEdge = [](const Canvas& c) {
    for (int x = c.width() - 1; x >= 0; --x)
      for (int y = 0; y < c.height(); ++y)
        if (c.At(x, y) != kCleared) return x;
    return -1;
  };
  // "B" moves 27 - 2 = 25 pixels on with the glyph and -2 without it, so the pictures differ by 25
  // - (-2) = 27.
  EXPECT_EQ(rightEdge(with) - rightEdge(without), 27);
  int redOfB = 0;
  // Looks 3 columns inside the right edge, since the edge itself may be anti-aliased and not pure
  // red.
  for (int y = 0; y < 40; ++y) redOfB += with.At(rightEdge(with) - 3, y) == 0x00FF0000;
  EXPECT_GT(redOfB, 0);
}

TEST(MarkupPaint, RasterizedTextLeavesTheLayersAlphaRules) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    PaintSetup s(200, 48);
    BITMAP target = BitmapOf(s.canvas);
    CTextStyle style;
    CMarkupLine line(u"字幕");
    const RECT box{10, 10, 190, 40};
    RECT out;
    line.Paint(&target, &style, s.canvas.dc(), &box, &out, 24, s.font, RGB(255, 255, 255), RGB(0, 0, 0), 1, 0,
               kCleared, 0, mode);
    // Mode 1 draws at 4 times the size and mode 2 at 8 times. The outline is scaled with it, to 12
    // or 24, which is 3 pixels in the final picture.
    EXPECT_EQ(line.m_renderScale, mode == 1 ? 4 : 8);
    EXPECT_EQ(style.m_outlineWidth, 3 * line.m_renderScale);
    int opaque = 0, untouched = 0, edge = 0, white = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 200; ++x) {
        const uint32_t alpha = s.canvas.At(x, y) >> 24;
        // Alpha runs the other way round here: 0 is fully painted, 255 is untouched, and values
        // between are smoothed edges.
        opaque += alpha == 0;
        untouched += alpha == 255;
        edge += alpha > 0 && alpha < 255;
        white += (s.canvas.At(x, y) & 0xFFFFFF) >= 0xF0F0F0;
        // Nothing beyond the line's rectangle.
        if (x < out.left - 3 || x >= out.right + 3 || y >= out.bottom + 3) {
          EXPECT_EQ(alpha, 255u) << x << "," << y;
        }
      }
    EXPECT_GT(opaque, 40);
    // The canvas has 200 * 48 = 9600 pixels, so more than half must stay as they were.
    EXPECT_GT(untouched, 5000);
    EXPECT_GT(edge, 40);
    EXPECT_GT(white, 20);
  }

  // Mode 2 without a target bitmap, and modes beyond 2, draw the GDI way.
  for (int mode : {2, 3}) {
    PaintSetup gdi(200, 48), raster(200, 48);
    BITMAP target = BitmapOf(raster.canvas);
    CTextStyle style;
    const RECT box{10, 10, 190, 40};
    RECT out;
    CMarkupLine(u"字幕").Paint(nullptr, &style, gdi.canvas.dc(), &box, &out, 24, gdi.font, RGB(255, 255, 255), 0, 1,
                              0, kCleared, 0, 0);
    // Mode 2 gets no target, while mode 3 gets a valid one, so there it is the mode alone that
    // leads to the GDI way.
    CMarkupLine(u"字幕").Paint(mode == 2 ? nullptr : &target, &style, raster.canvas.dc(), &box, &out, 24,
                              raster.font, RGB(255, 255, 255), 0, 1, 0, kCleared, 0, mode);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 200; ++x) ASSERT_EQ(gdi.canvas.At(x, y), raster.canvas.At(x, y)) << mode;
  }
}

// The leftmost inked column of a rasterized line.
int RasterizedLeft(const char16_t* text, int mode) {
  PaintSetup s(300, 48);
  BITMAP target = BitmapOf(s.canvas);
  CTextStyle style;
  style.m_fontSize = 24;
  CMarkupLine line(text);
  const RECT box{10, 10, 290, 40};
  RECT out;
  line.Paint(&target, &style, s.canvas.dc(), &box, &out, 24, s.font, RGB(255, 255, 255), 0, -1, 0, kCleared, 0,
             mode);
  // Columns are the outer loop, so the first hit is the leftmost ink. A line that paints nothing
  // gives -1.
  for (int x = 0; x < 300; ++x)
    for (int y = 0; y < 48; ++y)
      if (s.canvas.At(x, y) != kCleared) return x;
  return -1;
}

TEST(MarkupPaint, RunsStartingWithBlanksStandAtTheSamePlaceAt4And8Subsamples) {
  // No blanks, three narrow blanks and two ideographic ones before the same character.
  for (const char16_t* text : {u"字", u"   字", u"\u3000\u3000字"}) {
    const int eight = RasterizedLeft(text, 2), four = RasterizedLeft(text, 1);
    // The ink must lie right of the box's edge at 10. This also rejects -1, so two blank pictures
    // cannot agree.
    ASSERT_GT(eight, 10);
    EXPECT_NEAR(four, eight, 2) << static_cast<int>(text[0]);
  }
}

TEST(MarkupPaint, BlocksCentreTheirColumnAndStackTheirLines) {
  struct Row {
    int boxWidth, blockWidth, shift, line;
  };
  // A column that fits is centred by halving the space left, (300 - 200) >> 1 = 50. One wider than
  // the box gets 1 added after the shift.
  const Row rows[] = {
      {300, 200, 50, __LINE__},
      {100, 200, -49, __LINE__},  // (-100 >> 1) + 1
      {100, 201, -50, __LINE__},  // (-101 >> 1) + 1
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    PaintSetup s(400, 120);
    CMarkupBlock block;
    CMarkupLines laid(s.canvas.dc(), 1000, true, u"一行目<br>二行目", false);
    block.m_lines.Assign(laid);
    // Not const, because Draw writes the painted bounds back into it. The checks below therefore
    // use the literal 100 for the original left edge.
    RECT box{100, 10, 100 + row.boxWidth, 40};
    block.Draw(s.canvas.dc(), nullptr, nullptr, &box, 30, 24, RGB(255, 255, 255), s.font, 0, 1, 0, kCleared, 0,
               row.blockWidth);
    ASSERT_EQ(block.m_paintedRects.size(), 2u);
    EXPECT_EQ(block.m_paintedRects[0].left, 100 + row.shift - 2);
    EXPECT_EQ(block.m_paintedRects[1].left, 100 + row.shift - 2);
    // The distance between lines is the 30 passed to Draw, not the font height of 24.
    EXPECT_EQ(block.m_paintedRects[1].top - block.m_paintedRects[0].top, 30);
    // The painted rectangle starts 2 pixels left of the column, so in the first row the result is
    // min(150, 148) = 148.
    EXPECT_EQ(box.left, std::min<LONG>(100 + row.shift, block.m_paintedRects[0].left));
    EXPECT_EQ(box.bottom, block.m_paintedRects[1].bottom);
    // The block's own lines are not painted on.
    EXPECT_EQ(block.m_lines[0]->m_renderScale, 0);
  }
}

}  // namespace
