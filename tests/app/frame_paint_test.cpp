// The frame's bars, borders and region drawn from the skin art, checked
// against the art's files read here on their own (BMP rows, zlib for the
// packed ones) and on the headless display's framebuffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameBars.h"
#include "FrameLayout.h"
#include "FrameRegion.h"
#include "picture_window.h"
#include "skin_art_files.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

struct LoadedFrame {
  FrameBitmaps bitmaps;
  FrameMetrics metrics;
  explicit LoadedFrame(int kind) {
    HDC screen = GetDC(nullptr);
    LoadTopAndSideBitmaps(bitmaps, screen);
    LoadBottomBitmapsFor(bitmaps, kind, screen);
    ReleaseDC(nullptr, screen);
    metrics = MetricsOf(bitmaps, kind);
  }
  FrameShapePieces Pieces() const {
    return {bitmaps.topLeft.Get(), bitmaps.topRight.Get(), bitmaps.bottomLeft.Get(), bitmaps.bottomRight.Get()};
  }
};

// Every pixel of a shaped piece placed at (x, y): inside the region exactly
// where the piece is not magenta.
int WrongPixels(HRGN region, const ArtPicture& piece, int x0, int y0) {
  int wrong = 0;
  for (int y = 0; y < piece.height; ++y)
    for (int x = 0; x < piece.width; ++x)
      wrong += (PtInRegion(region, x0 + x, y0 + y) != FALSE) != (piece.At(x, y) != kMagenta);
  return wrong;
}

TEST(FrameRegion, TheShapedPiecesCutTheWindowAndThePolygonJoinsThem) {
  const LoadedFrame frame(kLayoutVideo);
  ASSERT_TRUE(frame.bitmaps.Loaded());
  const FrameMetrics& m = frame.metrics;
  EXPECT_EQ(m.top, 23);
  EXPECT_EQ(m.bottom, 62);
  EXPECT_EQ(m.bottomLeft, 328);
  EXPECT_EQ(m.bottomRight, 9);
  const ArtPicture topLeft = ReadArt(171), topRight = ReadArt(173), bottomLeft = ReadArt(355),
                   bottomRight = ReadArt(356);
  for (SIZE size : {SIZE{341, 325}, SIZE{400, 300}, SIZE{1000, 700}}) {
    const int W = size.cx, H = size.cy;
    SCOPED_TRACE(testing::Message() << W << "x" << H);
    UniqueGdiObject<HRGN> region = BuildFrameRegionFromPieces(kLayoutVideo, W, H, m, frame.Pieces());
    ASSERT_TRUE(region);
    HRGN r = region.Get();
    EXPECT_EQ(WrongPixels(r, topLeft, 0, 0), 0);
    EXPECT_EQ(WrongPixels(r, topRight, W - 5, 0), 0);
    EXPECT_EQ(WrongPixels(r, bottomLeft, 0, H - 62), 0);
    EXPECT_EQ(WrongPixels(r, bottomRight, W - 9, H - 62), 0);
    // The shaped corners do cut something away.
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    EXPECT_FALSE(PtInRegion(r, W - 1, 0));
    EXPECT_FALSE(PtInRegion(r, 0, H - 1));
    EXPECT_FALSE(PtInRegion(r, W - 1, H - 1));
    // Along the polygon's edges, just inside, and nothing outside the client.
    for (POINT p : {POINT{5, 0}, POINT{W - 6, 0}, POINT{W / 2, 0}, POINT{0, 23}, POINT{W - 1, 23}, POINT{0, H / 2},
                    POINT{W - 1, H / 2}, POINT{0, H - 63}, POINT{W - 1, H - 63}, POINT{328, H - 1},
                    POINT{W - 10, H - 1}, POINT{W / 2, H - 1}})
      EXPECT_TRUE(PtInRegion(r, p.x, p.y)) << p.x << "," << p.y;
    for (POINT p : {POINT{-1, H / 2}, POINT{W, H / 2}, POINT{W / 2, -1}, POINT{W / 2, H}})
      EXPECT_FALSE(PtInRegion(r, p.x, p.y)) << p.x << "," << p.y;
  }
}

TEST(FrameRegion, TheCompactBarIsCutByItsEnds) {
  const LoadedFrame frame(kLayoutCompact);
  const FrameMetrics& m = frame.metrics;
  EXPECT_EQ(m.bottom, 32);
  EXPECT_EQ(m.bottomLeft, 41);
  EXPECT_EQ(m.bottomRight, 302);
  const int W = 500;
  UniqueGdiObject<HRGN> region = BuildFrameRegionFromPieces(kLayoutCompact, W, 32, m, frame.Pieces());
  ASSERT_TRUE(region);
  EXPECT_EQ(WrongPixels(region.Get(), ReadArt(397), 0, 0), 0);
  EXPECT_EQ(WrongPixels(region.Get(), ReadArt(398), W - 302, 0), 0);
  for (int x = 41; x < W - 302; ++x) {
    EXPECT_TRUE(PtInRegion(region.Get(), x, 0));
    EXPECT_TRUE(PtInRegion(region.Get(), x, 31));
  }
  EXPECT_FALSE(PtInRegion(region.Get(), 0, 0));
  EXPECT_FALSE(PtInRegion(region.Get(), W - 1, 31));
}

// A window painted with the bars and borders, shaped by the frame's region.
struct PaintedFrame {
  foundation_test::PictureWindow window;
  PaintedFrame(const LoadedFrame& frame, int kind, int W, int H, bool docked, const std::string& name)
      : window(W, H, name) {
    UniqueGdiObject<HRGN> region = BuildFrameRegionFromPieces(kind, W, H, frame.metrics, frame.Pieces());
    SetWindowRgn(window.Hwnd(), region.Release(), FALSE);
    // A DC taken after the region is set is clipped by it.
    HDC dc = GetDC(window.Hwnd());
    RECT client{0, 0, W, H};
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_TRUE(PaintFrameBars(dc, kind, W, H, frame.metrics, frame.bitmaps, nullptr));
    if (kind != kLayoutCompact) DrawSideBorderPieces(dc, W, H, docked, frame.metrics, frame.bitmaps);
    ReleaseDC(window.Hwnd(), dc);
  }
  // The pixels of a piece drawn at (x0, y0) that differ from its file; magenta
  // ones lie outside the region and must not show.
  int Wrong(const ArtPicture& piece, int x0, int y0, int columns = -1) const {
    int wrong = 0;
    for (int y = 0; y < piece.height; ++y)
      for (int x = 0; x < (columns < 0 ? piece.width : columns); ++x) {
        const COLORREF want = piece.At(x, y);
        const COLORREF got = window.Pixel(x0 + x, y0 + y);
        wrong += want == kMagenta ? got == kMagenta : got != want;
      }
    return wrong;
  }
};

TEST(FramePainting, BarsAndBordersShowTheArtAtTheirPlaces) {
  const LoadedFrame frame(kLayoutVideo);
  const ArtPicture topLeft = ReadArt(171), topMiddle = ReadArt(330), topRight = ReadArt(173);
  const ArtPicture bottomLeft = ReadArt(355), bottomMiddle = ReadArt(412), bottomRight = ReadArt(356);
  const ArtPicture innerLeft = ReadArt(375), innerMiddle = ReadArt(376), innerRight = ReadArt(374);
  const ArtPicture leftBorder = ReadArt(370), rightBorder = ReadArt(369), strip = ReadArt(373);
  struct Row {
    int width, height;
    bool docked;
  };
  for (const Row& row : {Row{640, 480, false}, Row{700, 400, true}, Row{392, 325, false}, Row{341, 325, false}}) {
    const int W = row.width, H = row.height, B = 62, T = 23;
    SCOPED_TRACE(testing::Message() << W << "x" << H << (row.docked ? " docked" : ""));
    const PaintedFrame painted(frame, kLayoutVideo, W, H, row.docked,
                               "frame-" + std::to_string(W) + "x" + std::to_string(H));
    EXPECT_EQ(painted.Wrong(topLeft, 0, 0), 0);
    EXPECT_EQ(painted.Wrong(topRight, W - 5, 0), 0);
    EXPECT_EQ(painted.Wrong(bottomLeft, 0, H - B), 0);
    EXPECT_EQ(painted.Wrong(bottomRight, W - 9, H - B), 0);
    // The stretched middles: the art is the same across, so each column shows its first.
    EXPECT_EQ(painted.Wrong(topMiddle, W / 2, 0, 1), 0);
    if (W - 9 - 328 >= 56) {
      EXPECT_EQ(painted.Wrong(innerLeft, 328, H - B), 0);
      EXPECT_EQ(painted.Wrong(innerRight, W - 9 - 6, H - B), 0);
      EXPECT_EQ(painted.Wrong(innerMiddle, (328 + 6 + W - 9 - 6) / 2, H - B, 1), 0);
    } else {
      // No room for the inner plate: the bottom middle all along.
      for (int x = 328; x < W - 9; ++x) EXPECT_EQ(painted.Wrong(bottomMiddle, x, H - B, 1), 0) << x;
    }
    // Side borders and the strip between the bars, stretched down.
    for (int y : {T, (T + H - B) / 2, H - B - 1}) {
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(painted.window.Pixel(x, y), leftBorder.At(x, 0)) << x << "," << y;
        EXPECT_EQ(painted.window.Pixel(W - 3 + x, y), rightBorder.At(x, 0)) << x << "," << y;
      }
      const int stripLeft = W - (row.docked ? 241 : 0) - 3 - 15;
      for (int x = 0; x < 15; ++x) EXPECT_EQ(painted.window.Pixel(stripLeft + x, y), strip.At(x, 0)) << x << "," << y;
    }
    // The picture's room stays as it was (black).
    EXPECT_EQ(painted.window.Pixel(W / 3, H / 2), RGB(0, 0, 0));
    painted.window.Save();
  }
}

TEST(FramePainting, TheCompactBarShowsItsPieces) {
  const LoadedFrame frame(kLayoutCompact);
  const int W = 560;
  const PaintedFrame painted(frame, kLayoutCompact, W, 32, false, "frame-compact");
  EXPECT_EQ(painted.Wrong(ReadArt(397), 0, 0), 0);
  EXPECT_EQ(painted.Wrong(ReadArt(398), W - 302, 0), 0);
  const ArtPicture middle = ReadArt(399);
  for (int x = 41; x < W - 302; x += 17) EXPECT_EQ(painted.Wrong(middle, x, 0, 1), 0) << x;
  painted.window.Save();
}

}  // namespace
