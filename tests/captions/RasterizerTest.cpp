// The outline rasterizer: scan conversion with the nonzero rule, widening,
// the 8- and 4-subsample masks with their exact values, blending with its
// wraps, and glyph coverage against FreeType's own rasterizer.
#include <gtest/gtest.h>

#include <windows.h>

#include <ft2build.h>
#include FT_OUTLINE_H

#include <cmath>
#include <cstdint>
#include <vector>

#include "FreeTypeFace.h"
#include "Rasterizer.h"

namespace {

// A rasterizer whose path a test writes directly, in path units.
class PathRasterizer : public Rasterizer {
 public:
  using Rasterizer::Rasterizer;

  void AddPolygon(std::initializer_list<POINT> corners) {
    bool first = true;
    for (POINT p : corners) {
      m_pathPoints.push_back(p);
      m_pathTypes.push_back(first ? PT_MOVETO : PT_LINETO);
      first = false;
    }
    m_pathTypes.back() |= PT_CLOSEFIGURE;
  }
  void MoveTo(POINT p) { Add(p, PT_MOVETO); }
  void LineTo(POINT p) { Add(p, PT_LINETO); }
  void BezierTo(POINT c1, POINT c2, POINT end) {
    Add(c1, PT_BEZIERTO);
    Add(c2, PT_BEZIERTO);
    Add(end, PT_BEZIERTO);
  }
  const std::vector<POINT>& Points() const { return m_pathPoints; }
  int WideBorder() const { return m_wideBorder; }

 private:
  void Add(POINT p, BYTE type) {
    m_pathPoints.push_back(p);
    m_pathTypes.push_back(type);
  }
};

// A 32-bit bottom-up target with its BITMAP record.
struct Target {
  Target(int width, int height, DWORD fill) : pixels(static_cast<size_t>(width) * height, fill) {
    bitmap = BITMAP{0, width, height, width * 4, 1, 32, pixels.data()};
  }
  DWORD& At(int x, int y) { return pixels[static_cast<size_t>(bitmap.bmHeight - 1 - y) * bitmap.bmWidth + x]; }
  std::vector<DWORD> pixels;
  BITMAP bitmap;
};

struct MaskTable {
  int width, height;
  std::vector<int> body, border;
};

MaskTable Masks(const Rasterizer& r) {
  MaskTable t{r.MaskWidth(), r.MaskHeight(), {}, {}};
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      t.body.push_back(r.BodyCoverage(x, y));
      t.border.push_back(r.BorderCoverage(x, y));
    }
  return t;
}

TEST(Rasterizer, SquareOfOnePixelFillsOneMaskPixelAt8And4Subsamples) {
  PathRasterizer eight;
  eight.AddPolygon({{0, 0}, {64, 0}, {64, 64}, {0, 64}});
  ASSERT_TRUE(eight.ConvertToSpans());
  EXPECT_FALSE(eight.HasPath());
  ASSERT_TRUE(eight.BuildMasks(0, 0, false));
  const MaskTable m8 = Masks(eight);
  EXPECT_EQ(m8.width, 3);
  EXPECT_EQ(m8.height, 3);
  EXPECT_EQ(m8.body, (std::vector<int>{64, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m8.border, std::vector<int>(9, 0));

  // At 4 subsamples a pixel is 32 path units; the border weighs 14 a
  // subsample row, so a border pixel inside the widened area reaches 56.
  PathRasterizer four(false);
  four.AddPolygon({{0, 0}, {32, 0}, {32, 32}, {0, 32}});
  ASSERT_TRUE(four.ConvertToSpans4x());
  ASSERT_TRUE(four.WidenSpans(4));
  ASSERT_TRUE(four.BuildMasks4x(0, 0, true));
  EXPECT_EQ(four.WideBorder(), 8);
  int bodyPixels = 0;
  for (int y = 0; y < four.MaskHeight(); ++y)
    for (int x = 0; x < four.MaskWidth(); ++x) {
      bodyPixels += four.BodyCoverage(x, y) != 0;
      EXPECT_LE(four.BorderCoverage(x, y), 56);
    }
  EXPECT_EQ(bodyPixels, 1);
  EXPECT_EQ(four.BodyCoverage(2, 2), 64);
  EXPECT_EQ(four.BorderCoverage(2, 2), 56);
  EXPECT_EQ(four.BorderCoverage(1, 2), 32);  // the widened edge half a pixel in
}

TEST(Rasterizer, OverlapsFillOnceAndOppositeContoursCutHoles) {
  struct Row {
    bool innerReversed;
    POINT innerFrom, innerTo;
    std::vector<int> body;  // the 3 x 3 pixels from (0, 0)
    int line;
  };
  const std::vector<int> full(9, 64);
  const Row rows[] = {
      // A second square over the first in the same direction: its overlap once.
      {false, {64, 64}, {192, 192}, {64, 64, 0, 64, 64, 64, 0, 64, 64}, __LINE__},
      // Nested in the same direction: still filled (nonzero, not even-odd).
      {false, {64, 64}, {128, 128}, {64, 64, 64, 64, 64, 64, 64, 64, 64}, __LINE__},
      // Nested in the opposite direction: a hole.
      {true, {64, 64}, {128, 128}, {64, 64, 64, 64, 0, 64, 64, 64, 64}, __LINE__},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    PathRasterizer r;
    const bool overlapping = row.innerTo.x == 192;
    if (overlapping)
      r.AddPolygon({{0, 0}, {128, 0}, {128, 128}, {0, 128}});
    else
      r.AddPolygon({{0, 0}, {192, 0}, {192, 192}, {0, 192}});
    const POINT a = row.innerFrom, b = row.innerTo;
    if (row.innerReversed)
      r.AddPolygon({a, {a.x, b.y}, b, {b.x, a.y}});
    else
      r.AddPolygon({a, {b.x, a.y}, b, {a.x, b.y}});
    ASSERT_TRUE(r.ConvertToSpans());
    ASSERT_TRUE(r.BuildMasks(0, 0, false));
    std::vector<int> body;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) body.push_back(r.BodyCoverage(x, y));
    EXPECT_EQ(body, row.body);
  }
}

// The body spans of a triangle whose slanted side is the given curve.
std::vector<Rasterizer::Span> TriangleSpans(POINT c1, POINT c2, bool curve) {
  PathRasterizer r;
  r.MoveTo({0, 0});
  if (curve)
    r.BezierTo(c1, c2, {300, 900});
  else
    r.LineTo({300, 900});
  r.LineTo({0, 900});
  EXPECT_TRUE(r.ConvertToSpans());
  return r.BodySpans();
}

bool SameSpans(const std::vector<Rasterizer::Span>& a, const std::vector<Rasterizer::Span>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].start != b[i].start || a[i].end != b[i].end) return false;
  return true;
}

TEST(Rasterizer, CurveOnItsChordIsOneSegmentAndABentOneIsFlattened) {
  const auto line = TriangleSpans({}, {}, false);
  ASSERT_FALSE(line.empty());
  // Control points evenly on the chord: no acceleration, a single step.
  EXPECT_TRUE(SameSpans(TriangleSpans({100, 300}, {200, 600}, true), line));
  // A bulging curve covers more than its chord on the triangle's open side.
  const auto bent = TriangleSpans({300, 0}, {300, 300}, true);
  uint64_t lineArea = 0, bentArea = 0;
  for (const auto& s : line) lineArea += s.end - s.start;
  for (const auto& s : bent) bentArea += s.end - s.start;
  EXPECT_GT(bentArea, lineArea + 1000);
}

TEST(Rasterizer, WideningByZeroKeepsTheBodyAndByRAddsADisc) {
  PathRasterizer r;
  r.AddPolygon({{0, 0}, {640, 0}, {640, 320}, {0, 320}});
  r.AddPolygon({{700, 40}, {900, 40}, {900, 300}, {700, 300}});
  ASSERT_TRUE(r.ConvertToSpans());
  ASSERT_TRUE(r.WidenSpans(0));
  EXPECT_TRUE(SameSpans(r.WidenedSpans(), r.BodySpans()));

  PathRasterizer disc;
  disc.AddPolygon({{0, 0}, {8, 0}, {8, 8}, {0, 8}});  // one span unit on one scanline
  ASSERT_TRUE(disc.ConvertToSpans());
  ASSERT_EQ(disc.BodySpans().size(), 1u);
  ASSERT_TRUE(disc.WidenSpans(3));
  // dy -3..3 stretched by round(sqrt(9 - dy^2)): 0, 2, 3, 3, 3, 2, 0.
  const int stretch[] = {0, 2, 3, 3, 3, 2, 0};
  ASSERT_EQ(disc.WidenedSpans().size(), 7u);
  for (int i = 0; i < 7; ++i) {
    const auto& s = disc.WidenedSpans()[i];
    EXPECT_EQ(static_cast<int>(s.end - s.start), 1 + 2 * stretch[i]) << i;
    EXPECT_EQ(static_cast<int>((s.start >> 32) - Rasterizer::kKeyBias), i - 3);
  }
}

TEST(Rasterizer, BlendingFollowsCoverageOpacityAndTheirWraps) {
  // A one-pixel square at 8 subsamples, and a 4x square widened by one
  // pixel whose body pixel holds body 64 over border 56.
  PathRasterizer eight;
  eight.AddPolygon({{0, 0}, {64, 0}, {64, 64}, {0, 64}});
  ASSERT_TRUE(eight.ConvertToSpans());
  ASSERT_TRUE(eight.WidenSpans(8));
  ASSERT_TRUE(eight.BuildMasks(0, 0, true));
  PathRasterizer half;  // half a pixel wide: coverage 32
  half.AddPolygon({{0, 0}, {32, 0}, {32, 64}, {0, 64}});
  ASSERT_TRUE(half.ConvertToSpans());
  ASSERT_TRUE(half.BuildMasks(0, 0, false));
  PathRasterizer four(false);
  four.AddPolygon({{0, 0}, {32, 0}, {32, 32}, {0, 32}});
  ASSERT_TRUE(four.ConvertToSpans4x());
  ASSERT_TRUE(four.WidenSpans(4));
  ASSERT_TRUE(four.BuildMasks4x(0, 0, true));

  struct Row {
    const Rasterizer* masks;
    POINT at;       // subsample position
    POINT pixel;    // where the pixel lands
    DWORD colour;
    BYTE alphaMask; // 0 = none
    bool body, border;
    DWORD expected;  // from 0xFF000000
    int line;
  };
  const Row rows[] = {
      // Full coverage, opaque white: a = 255, ia = 1.
      {&eight, {80, 40}, {10, 5}, 0xFFFFFFFF, 0, true, false, 0x00FEFEFE, __LINE__},
      // Half coverage: a = 127.
      {&half, {80, 40}, {10, 5}, 0xFFFFFFFF, 0, true, false, 0x807E7E7E, __LINE__},
      // A colour's opacity scales it: 0x80 gives a = 128.
      {&eight, {80, 40}, {10, 5}, 0x80FF0000, 0, true, false, 0x7F7F0000, __LINE__},
      // Alpha mask 128 over full opacity: (64 * 128 * 255) >> 12 = 510,
      // of which the low 8 bits, 254, count.
      {&eight, {80, 40}, {10, 5}, 0xFFFFFFFF, 128, true, false, 0x01FDFDFD, __LINE__},
      // Border minus body of a fully covered body pixel at 8 subsamples: 0.
      {&eight, {80, 40}, {10, 5}, 0xFFFFFFFF, 0, false, true, 0xFF000000, __LINE__},
      // The border beside it: 64.
      {&eight, {80, 40}, {11, 5}, 0xFF00FF00, 0, false, true, 0x0000FE00, __LINE__},
      // At 4 subsamples the body byte 64 is above the border byte 56:
      // (-8 * 255) >> 6 = -32, whose low 8 bits blend 224. (4x rows are placed
      // by half the mask offset less 8 subsamples.)
      {&four, {40, 60}, {11, 14}, 0xFFFFFFFF, 0, false, true, 0x1FDFDFDF, __LINE__},
      // Border and body together take the border byte, 56: a = 223.
      {&four, {40, 60}, {11, 14}, 0xFFFFFFFF, 0, true, true, 0x20DEDEDE, __LINE__},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Target target(20, 20, 0xFF000000);
    std::vector<BYTE> alpha(20 * 20, row.alphaMask);
    const DWORD colours[2] = {row.colour, 0xFFFFFFFF};
    row.masks->DrawMasks(&target.bitmap, nullptr, row.alphaMask ? alpha.data() : nullptr, row.at.x, row.at.y,
                         colours, row.body, row.border);
    EXPECT_EQ(target.At(row.pixel.x, row.pixel.y), row.expected)
        << std::hex << target.At(row.pixel.x, row.pixel.y);
  }
}

TEST(Rasterizer, DrawingIsClippedAndReportsWhatItTouched) {
  PathRasterizer r;
  r.AddPolygon({{0, 0}, {640, 0}, {640, 192}, {0, 192}});  // 10 x 3 pixels
  ASSERT_TRUE(r.ConvertToSpans());
  ASSERT_TRUE(r.BuildMasks(0, 0, false));
  Target target(8, 8, 0xFF000000);
  const DWORD colours[2] = {0xFF0000FF, 0xFFFFFFFF};
  const RECT clip{0, 0, 6, 8};
  const RECT drawn = r.DrawMasks(&target.bitmap, &clip, nullptr, -16, 48, colours, true, false);
  EXPECT_EQ(drawn.left, 0);
  EXPECT_EQ(drawn.top, 6);
  EXPECT_EQ(drawn.right, 6);
  EXPECT_EQ(drawn.bottom, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(target.At(x, y), x < 6 && y >= 6 ? 0x000000FEu : 0xFF000000u) << x << "," << y;
  // Wholly outside, and without colours: nothing.
  const RECT outside = r.DrawMasks(&target.bitmap, nullptr, nullptr, 800, 0, colours, true, false);
  const RECT colourless = r.DrawMasks(&target.bitmap, nullptr, nullptr, 0, 0, nullptr, true, false);
  EXPECT_TRUE(IsRectEmpty(&outside));
  EXPECT_TRUE(IsRectEmpty(&colourless));

  // Colour pairs: each from its first mask column on.
  Target striped(8, 8, 0xFF000000);
  const DWORD pairs[6] = {0xFFFF0000, 0, 0xFF00FF00, 3, 0, 0xFFFFFFFF};
  r.DrawMasks(&striped.bitmap, nullptr, nullptr, 0, 0, pairs, true, false);
  EXPECT_EQ(striped.At(2, 0), 0x00FE0000u);
  EXPECT_EQ(striped.At(3, 0), 0x0000FE00u);
}

TEST(Rasterizer, CapturesPathsFromGdiWholeOrInParts) {
  HDC dc = CreateCompatibleDC(nullptr);
  Rasterizer r;
  ASSERT_TRUE(r.BeginCapture(dc));
  const POINT square[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
  Polygon(dc, square, 4);
  ASSERT_TRUE(r.EndCapture(dc));
  ASSERT_TRUE(r.HasPath());
  // A second part moved one pixel right joins the first.
  r.BeginPartialCapture(dc, false);
  Polygon(dc, square, 4);
  ASSERT_TRUE(r.EndPartialCapture(dc, 64, 0));
  ASSERT_TRUE(r.ConvertToSpans());
  ASSERT_TRUE(r.BuildMasks(0, 0, false));
  EXPECT_EQ(r.BodyCoverage(0, 0), 64);
  EXPECT_EQ(r.BodyCoverage(1, 0), 64);
  EXPECT_EQ(r.BodyCoverage(2, 0), 0);
  // Ending a capture that never began fails and leaves no path.
  Rasterizer none;
  EXPECT_FALSE(none.EndCapture(dc));
  EXPECT_FALSE(none.ConvertToSpans());
  EXPECT_EQ(none.MaskWidth(), 0);
  DeleteDC(dc);
}

// FreeType's outline as a path in 1/64 pixel, y down; conics raised to cubics.
struct OutlineToPath {
  PathRasterizer& r;
  FT_Vector last{0, 0};
  static POINT P(const FT_Vector* v) { return POINT{static_cast<LONG>(v->x), static_cast<LONG>(-v->y)}; }
  static int Move(const FT_Vector* to, void* user) {
    auto& self = *static_cast<OutlineToPath*>(user);
    self.r.MoveTo(P(to));
    self.last = *to;
    return 0;
  }
  static int Line(const FT_Vector* to, void* user) {
    auto& self = *static_cast<OutlineToPath*>(user);
    self.r.LineTo(P(to));
    self.last = *to;
    return 0;
  }
  static int Conic(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto& self = *static_cast<OutlineToPath*>(user);
    const FT_Vector c1{self.last.x + 2 * (c->x - self.last.x) / 3, self.last.y + 2 * (c->y - self.last.y) / 3};
    const FT_Vector c2{to->x + 2 * (c->x - to->x) / 3, to->y + 2 * (c->y - to->y) / 3};
    self.r.BezierTo(P(&c1), P(&c2), P(to));
    self.last = *to;
    return 0;
  }
  static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto& self = *static_cast<OutlineToPath*>(user);
    self.r.BezierTo(P(c1), P(c2), P(to));
    self.last = *to;
    return 0;
  }
};

TEST(Rasterizer, GlyphCoverageMatchesFreeTypesRendering) {
  FreeTypeFace face("IPAPGothic", 24);
  ASSERT_NE(face.face(), nullptr);
  int worst = 0;
  double total = 0;
  int pixels = 0;
  for (char16_t c : std::u16string(u"字幕あRg@")) {
    SCOPED_TRACE(static_cast<int>(c));
    ASSERT_EQ(FT_Load_Char(face.face(), c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    FT_Outline& outline = face.face()->glyph->outline;
    PathRasterizer r;
    OutlineToPath walker{r};
    const FT_Outline_Funcs funcs{OutlineToPath::Move, OutlineToPath::Line, OutlineToPath::Conic,
                                 OutlineToPath::Cubic, 0, 0};
    FT_Outline_Decompose(&outline, &funcs, &walker);
    int minX = INT32_MAX, minY = INT32_MAX;
    for (const POINT& p : r.Points()) {
      minX = std::min<int>(minX, p.x);
      minY = std::min<int>(minY, p.y);
    }
    ASSERT_TRUE(r.ConvertToSpans());
    ASSERT_TRUE(r.BuildMasks(0, 0, false));

    // FreeType's bitmap placed so that its pixels are the mask's.
    const int width = r.MaskWidth(), height = r.MaskHeight();
    std::vector<unsigned char> gray(static_cast<size_t>(width) * height, 0);
    FT_Bitmap bitmap{};
    bitmap.rows = height;
    bitmap.width = width;
    bitmap.pitch = width;
    bitmap.buffer = gray.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Outline_Translate(&outline, -(minX & ~63), (minY & ~63) + height * 64);
    FT_Raster_Params params{};
    params.target = &bitmap;
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA;
    ASSERT_EQ(FT_Outline_Render(face.library(), &outline, &params), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int ours = std::min(255, r.BodyCoverage(x, y) * 4);
        const int theirs = gray[static_cast<size_t>(y) * width + x];
        const int difference = std::abs(ours - theirs);
        worst = std::max(worst, difference);
        if (ours || theirs) {
          total += difference;
          ++pixels;
        }
      }
  }
  ASSERT_GT(pixels, 300);
  std::printf("coverage against FreeType: worst %d, mean %.2f of 255 over %d pixels\n", worst, total / pixels, pixels);
  EXPECT_LE(worst, 32);  // an eighth of full coverage
  EXPECT_LE(total / pixels, 6.0);
}

}  // namespace
