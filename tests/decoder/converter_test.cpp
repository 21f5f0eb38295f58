// The colour-space converter's rules, per kernel set: neutral settings,
// limits, unwritten tails, centring, flips, kernel choice by processor
// column, the RGB round trip, the field-aware kernels; and every kernel set
// giving the same bytes.
#include <gtest/gtest.h>

#include "ColorMath.h"
#include "converter_support.h"

namespace {

const PictureAdjustCoeffs kNeutral = PictureAdjustCoeffs::neutral();

// Labels a failure with the kernel set that was running.
std::string SetName(KernelSet s) { return s == KernelSet::Avx2 ? "avx2" : s == KernelSet::Sse2 ? "sse2" : "portable"; }

TEST(ColorConverter, Neutral420ToPackedReproducesLumaAndChroma) {
  std::mt19937 rng(1);
  TestPicture src(CSP_420P, 64, 8);
  src.fillRandom(rng);
  struct Row {
    uint32_t csp;
    colormath::PackedOrder o;
  } rows[] = {{CSP_YUY2, colormath::kYuy2Order}, {CSP_UYVY, colormath::kUyvyOrder}, {CSP_YVYU, colormath::kYvyuOrder}};
  ForEachKernelSet([&](KernelSet set) {
    for (const Row& r : rows) {
      SCOPED_TRACE(SetName(set) + " " + std::to_string(r.csp));
      TestPicture dst(r.csp, 64, 8);
      // The return value tells paths apart: 0 is expected here, while some plain 4:2:0 copies
      // further down return a row count.
      EXPECT_EQ(Convert(src, dst, kNeutral), 0);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; x += 2) {
          // A group of four bytes holds two pixels, so the pair at x = 6 starts at byte 12. The
          // order record gives the offset of each sample within the group.
          const uint8_t* d = dst.row(0, y) + 2 * x;
          ASSERT_EQ(d[r.o.y0], src.row(0, y)[x]);
          ASSERT_EQ(d[r.o.y1], src.row(0, y)[x + 1]);
          // Both rows of a pair repeat one chroma row without interpolation: rows 2 and 3 both
          // take chroma row 1.
          ASSERT_EQ(d[r.o.u], src.row(1, y / 2)[x / 2]);
          ASSERT_EQ(d[r.o.v], src.row(2, y / 2)[x / 2]);
        }
    }
  });
}

TEST(ColorConverter, FullContrastAndBrightnessLimitWithoutWrapping) {
  TestPicture src(CSP_420P, 32, 2);
  // A ramp from 16 to 16 + 7 * 31 = 233, the same in both rows. Chroma keeps its fill value, as
  // only luma is checked.
  for (int x = 0; x < 32; ++x) src.row(0, 0)[x] = src.row(0, 1)[x] = uint8_t(16 + 7 * x);
  // Contrast 127 is just under double (64 is neutral), and the brightness works out at 143, so
  // most of the ramp runs past 255.
  const PictureAdjustCoeffs bright = PictureAdjustCoeffs::make(127, 255 - 128 + 16, 64, 64);
  ForEachKernelSet([&](KernelSet set) {
    SCOPED_TRACE(SetName(set));
    TestPicture dst(CSP_YUY2, 32, 2);
    Convert(src, dst, bright);
    int previous = 0;
    for (int x = 0; x < 32; ++x) {
      const int y = dst.row(0, 0)[2 * x];
      // At x = 8 this gives (56 * 127 >> 6) + 143 = 254; at x = 9 it would be 268 and is held at
      // 255.
      EXPECT_EQ(y, std::min(255, (((16 + 7 * x) - 16) * 127 >> 6) + 143)) << x;
      EXPECT_GE(y, previous) << x;  // rising input never falls back after the limit
      previous = y;
    }
    // Unlimited, the last pixel would reach 430 + 143 = 573, which wraps to 61 in a byte.
    EXPECT_EQ(dst.row(0, 0)[2 * 31], 255);
  });
}

TEST(ColorConverter, RowTailsBeyondGroupsOfEightStayUnwritten) {
  std::mt19937 rng(2);
  // The source is one pixel wider than the 321-pixel destination, so it is the destination's width
  // that leaves a tail.
  TestPicture src(CSP_420P, 322, 4);
  src.fillRandom(rng);
  struct Row {
    uint32_t csp;
    int bpp;
  } rows[] = {{CSP_RGB32, 4}, {CSP_RGB24, 3}, {CSP_BGR24, 3}, {CSP_RGB555, 2}, {CSP_RGB565, 2}, {CSP_YUY2, 2}};
  ForEachKernelSet([&](KernelSet set) {
    for (const Row& r : rows) {
      SCOPED_TRACE(SetName(set) + " " + std::to_string(r.csp));
      // 321 pixels are 40 groups of eight and one pixel over; that last pixel is not converted.
      TestPicture dst(r.csp, 321, 4);
      Convert(src, dst, kNeutral);
      for (int y = 0; y < 4; ++y) {
        // The last pixel of the last whole group must have been written. A converted byte may also
        // happen to equal 0xA5, so this check rests on the fixed seed.
        EXPECT_NE(dst.row(0, y)[319 * r.bpp], kUnwritten);
        // Covers both the odd pixel and the padding: for RGB32 these are bytes 1280 to 1303 of
        // each row.
        for (int b = 320 * r.bpp; b < int(dst.stride[0]); ++b) ASSERT_EQ(dst.row(0, y)[b], kUnwritten) << y;
      }
    }
  });
}

TEST(ColorConverter, FewerRowsAreCentredVertically) {
  TestPicture src(CSP_420P, 32, 4);
  // Each plane has its own value (50, 51, 52), so a mix-up of planes would show.
  for (int i = 0; i < 3; ++i) std::fill(src.planes[i].begin(), src.planes[i].end(), uint8_t(50 + i));
  TestPicture dst(CSP_420P, 32, 12);
  // The expected result is 12, the destination's height, although only 4 source rows are passed.
  EXPECT_EQ(Convert(src, dst, kNeutral, 0, 0, 4), 12);
  // (12 - 4) / 2 = 4 luma rows down, 2 chroma rows.
  for (int y = 0; y < 12; ++y) EXPECT_EQ(dst.row(0, y)[0], y >= 4 && y < 8 ? 50 : kUnwritten) << y;
  // Chroma has half the rows, so its offset is halved too; the rows around the picture keep their
  // fill.
  for (int y = 0; y < 6; ++y) EXPECT_EQ(dst.row(1, y)[0], y >= 2 && y < 4 ? 51 : kUnwritten) << y;
}

TEST(ColorConverter, FlipsOnEitherSide) {
  TestPicture src(CSP_420P, 32, 8);
  // Each luma row carries its own number, so a destination row tells which source row it came
  // from.
  for (int y = 0; y < 8; ++y) std::fill(src.row(0, y), src.row(0, y) + 32, uint8_t(20 + y));
  for (int i = 1; i < 3; ++i) std::fill(src.planes[i].begin(), src.planes[i].end(), uint8_t(128));
  ForEachKernelSet([&](KernelSet set) {
    SCOPED_TRACE(SetName(set));
    TestPicture dst(CSP_YUY2, 32, 8);
    Convert(src, dst, kNeutral, 0, CSP_FLAG_VFLIP);
    // Destination row 0 holds 27, the last source row, and row 7 holds 20.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(dst.row(0, y)[0], 20 + 7 - y);
    // A flipped source of 4 rows into 8: its 4 rows turn round within themselves.
    TestPicture centred(CSP_YUY2, 32, 8);
    Convert(src, centred, kNeutral, CSP_FLAG_VFLIP, 0, 4);
    // The picture sits (8 - 4) / 2 = 2 rows down, and rows 2 to 5 read 23, 22, 21, 20. Source rows
    // 4 to 7 must not appear: the flip turns on the row count passed, not on the picture's full
    // height.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(centred.row(0, y)[0], y >= 2 && y < 6 ? 20 + 3 - (y - 2) : kUnwritten) << y;
  });
}

// 4:2:0 into 4:2:0: a plain copy with SSE; without, rows adjusted only when
// wide and aligned enough; on the interlaced MMX path the planes are copied.
TEST(ColorConverter, Planar420CopyByProcessorColumn) {
  const PictureAdjustCoeffs dark = PictureAdjustCoeffs::make(32, 16, 32, 64);
  // `adjusted` says whether the luma goes through the adjustment or is copied as it stands;
  // `result` is the expected return value, which differs between the paths.
  struct Row {
    int line;
    bool sse;
    bool mmx;
    uint32_t flags;
    int width;
    bool adjusted;
    int result;
  } rows[] = {
      {__LINE__, true, true, 0, 64, false, 8},
      {__LINE__, false, true, 0, 64, true, 0},
      {__LINE__, false, false, 0, 64, true, 0},
      {__LINE__, false, true, 0, 24, false, 0},  // narrower than 32: copied unchanged
      {__LINE__, false, true, CSP_FLAG_INTERLACED, 64, false, 8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    // Has to be in place before Convert builds its converter. Its destructor lifts the override at
    // the end of each round.
    CapsOverride caps({r.sse, r.mmx});
    TestPicture src(CSP_420P, r.width, 8);
    for (int i = 0; i < 3; ++i) std::fill(src.planes[i].begin(), src.planes[i].end(), uint8_t(200));
    ForEachKernelSet([&](KernelSet) {
      TestPicture dst(CSP_420P, r.width, 8);
      EXPECT_EQ(Convert(src, dst, dark, r.flags), r.result);
      // 184 * 32 >> 6 is 92, and adding 16 gives 108, well apart from the unchanged 200.
      const int y = (((200 - 16) * 32) >> 6) + 16;
      EXPECT_EQ(dst.row(0, 3)[0], r.adjusted ? y : 200);
      // The last pixel is checked as well, so an adjustment that stops short of the row's end
      // fails.
      EXPECT_EQ(dst.row(0, 3)[r.width - 1], r.adjusted ? y : 200);
    });
  }
  // Chroma planes adjust on their own width: 64 / 2 = 32 qualifies, 48 / 2 does not.
  CapsOverride caps({false, true});
  // Luma at 48 is wide enough to be adjusted while chroma at 24 is not, so one conversion takes
  // both branches.
  TestPicture src(CSP_420P, 48, 4);
  for (int i = 0; i < 3; ++i) std::fill(src.planes[i].begin(), src.planes[i].end(), uint8_t(200));
  TestPicture dst(CSP_420P, 48, 4);
  Convert(src, dst, dark);
  EXPECT_NE(dst.row(0, 0)[0], 200);
  EXPECT_EQ(dst.row(1, 0)[0], 200);
}

TEST(ColorConverter, Rgb32RoundTripReexpandsLuma) {
  // Eight pixels are one whole group, the least that gets converted without a tail.
  TestPicture src(CSP_RGB32, 8, 2);
  // Listed as R, G, B and stored below as B, G, R, X. Neighbours form pairs that share chroma, so
  // their order matters: blue and grey 200 are pixels 4 and 5.
  const uint8_t pixels[8][3] = {{128, 128, 128}, {0, 0, 0},       {255, 255, 255}, {255, 255, 255},
                                {0, 0, 255},     {200, 200, 200}, {10, 20, 30},    {30, 20, 10}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = src.row(0, y) + 4 * x;
      p[0] = pixels[x][2], p[1] = pixels[x][1], p[2] = pixels[x][0], p[3] = 0;
    }
  TestPicture dst(CSP_RGB32, 8, 2);
  EXPECT_EQ(Convert(src, dst, kNeutral), 0);
  const uint8_t* d = dst.row(0, 0);
  // Grey 128 does not come back as itself: luma is taken at full range but expanded again as
  // limited range. Black and white clamp at the ends and so survive.
  EXPECT_EQ(d[0], 129);
  EXPECT_EQ(d[1], 129);
  EXPECT_EQ(d[2], 129);
  EXPECT_EQ(d[3], 0);
  EXPECT_EQ(d[4], 0);
  EXPECT_EQ(d[5], 0);
  EXPECT_EQ(d[6], 0);
  EXPECT_EQ(d[8], 255);
  EXPECT_EQ(d[9], 255);
  EXPECT_EQ(d[10], 255);
  // The pair (blue, grey 200): the grey keeps its luma but takes blue's chroma.
  const int yGrey = colormath::rgbToY(200, 200, 200);
  // The chroma is that of the pair's first pixel alone, not an average of the two.
  const int u = colormath::rgbToU(0, 0, 255), v = colormath::rgbToV(0, 0, 255);
  const colormath::Rgb expected = colormath::yuvToRgb(yGrey, u, v);
  // Bytes 20 to 22 are pixel 5, the grey one.
  EXPECT_EQ(d[20], expected.b);
  EXPECT_EQ(d[21], expected.g);
  EXPECT_EQ(d[22], expected.r);
  EXPECT_NE(d[20], d[22]);  // no longer grey
}

TEST(ColorConverter, PairsWithoutKernelLeaveTheDestination) {
  struct Row {
    int line;
    uint32_t src, dst;
  } rows[] = {
      {__LINE__, CSP_444P, CSP_YUY2},   {__LINE__, CSP_422P, CSP_422P}, {__LINE__, CSP_410P, CSP_410P},
      {__LINE__, CSP_410P, CSP_RGB32},  {__LINE__, CSP_RGB555, CSP_YUY2}, {__LINE__, CSP_YUY2, CSP_RGB565},
      {__LINE__, CSP_420P, 0},
  };
  std::mt19937 rng(3);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    TestPicture src(r.src, 16, 4);
    src.fillRandom(rng);
    // Code 0 has no layout of its own, so a YUY2 picture supplies the guard bytes, and the code is
    // then put back for the converter to see.
    TestPicture dst(r.dst ? r.dst : CSP_YUY2, 16, 4);
    dst.csp = r.dst;
    EXPECT_EQ(Convert(src, dst, kNeutral), 0);
    // Planes the format does not use are empty and pass trivially.
    for (const auto& p : dst.planes)
      for (uint8_t b : p) ASSERT_EQ(b, kUnwritten);
  }
}

// Into 16-bit RGB: the top bits of what the 32-bit kernel writes.
TEST(ColorConverter, Planar420IntoRgb555And565) {
  std::mt19937 rng(4);
  TestPicture src(CSP_420P, 48, 6);
  src.fillRandom(rng);
  const PictureAdjustCoeffs adjust = PictureAdjustCoeffs::make(70, 10, 80, 64);
  // The 32-bit reference is made once, before a kernel set is forced, and each set's 16-bit output
  // is held against it.
  TestPicture rgb32(CSP_RGB32, 48, 6);
  Convert(src, rgb32, adjust);
  ForEachKernelSet([&](KernelSet set) {
    SCOPED_TRACE(SetName(set));
    TestPicture p555(CSP_RGB555, 48, 6), p565(CSP_RGB565, 48, 6);
    Convert(src, p555, adjust);
    Convert(src, p565, adjust);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 48; ++x) {
        const uint8_t* c = rgb32.row(0, y) + 4 * x;
        // The 16-bit pixels are stored low byte first.
        const int w555 = p555.row(0, y)[2 * x] | (p555.row(0, y)[2 * x + 1] << 8);
        const int w565 = p565.row(0, y)[2 * x] | (p565.row(0, y)[2 * x + 1] << 8);
        // For B, G, R of 200, 100, 50 the 555 word is 25 | 12 << 5 | 6 << 10 = 6553. In 565 green
        // keeps six bits and red moves up by one: 25 | 25 << 5 | 6 << 11 = 13113.
        ASSERT_EQ(w555, (c[0] >> 3) | ((c[1] >> 3) << 5) | ((c[2] >> 3) << 10));
        ASSERT_EQ(w565, (c[0] >> 3) | ((c[1] >> 2) << 5) | ((c[2] >> 3) << 11));
      }
  });
}

TEST(ColorConverter, Rgb16ExpandsItsBits) {
  TestPicture p555(CSP_RGB555, 8, 2), p565(CSP_RGB565, 8, 2);
  // The same bits read differently in each format: as 555 they are red 21, green 25, blue 19; as
  // 565 they are red 10, green 57, blue 19.
  const uint16_t w = 0x7FFF & 0b101011100110011;
  for (int x = 0; x < 8; ++x) {
    p555.row(0, 0)[2 * x] = uint8_t(w), p555.row(0, 0)[2 * x + 1] = uint8_t(w >> 8);
    p565.row(0, 0)[2 * x] = uint8_t(w), p565.row(0, 0)[2 * x + 1] = uint8_t(w >> 8);
  }
  TestPicture a(CSP_RGB32, 8, 2), b(CSP_RGB24, 8, 2);
  Convert(p555, a, kNeutral);
  Convert(p565, b, kNeutral);
  // Bits are shifted up and the low ones stay zero, not filled by repetition: blue 19 becomes 152,
  // and a full 31 would give 248 rather than 255.
  EXPECT_EQ(a.row(0, 0)[0], (w & 31) << 3);
  EXPECT_EQ(a.row(0, 0)[1], ((w >> 5) & 31) << 3);
  EXPECT_EQ(a.row(0, 0)[2], ((w >> 10) & 31) << 3);
  EXPECT_EQ(a.row(0, 0)[3], 0);
  EXPECT_EQ(b.row(0, 0)[0], (w & 31) << 3);
  // Six green bits move up by only two places, so 57 becomes 228.
  EXPECT_EQ(b.row(0, 0)[1], ((w >> 5) & 63) << 2);
  EXPECT_EQ(b.row(0, 0)[2], ((w >> 11) & 31) << 3);
}

TEST(ColorConverter, PackedInto420StaysInsideTheRow) {
  std::mt19937 rng(5);
  for (uint32_t packed : {uint32_t(CSP_YUY2), uint32_t(CSP_UYVY), uint32_t(CSP_YVYU)}) {
    SCOPED_TRACE(packed);
    // An odd width without requested padding: the last pixel has luma but only half a group of its
    // own.
    TestPicture src(packed, 13, 4, 0);
    src.fillRandom(rng);
    TestPicture dst(CSP_420P, 13, 4);
    Convert(src, dst, kNeutral);
    const colormath::PackedOrder o =
        packed == CSP_UYVY ? colormath::kUyvyOrder : packed == CSP_YVYU ? colormath::kYvyuOrder : colormath::kYuy2Order;
    for (int y = 0; y < 4; ++y) {
      // Pixel 5 is the second of group 2, so its luma is at byte 8 plus the `y1` offset. Unlike
      // the RGB kernels above, all 13 pixels are written, with no group of eight needed.
      for (int x = 0; x < 13; ++x) ASSERT_EQ(dst.row(0, y)[x], src.row(0, y)[4 * (x / 2) + (x & 1 ? o.y1 : o.y0)]);
      for (int b = 13; b < int(dst.stride[0]); ++b) ASSERT_EQ(dst.row(0, y)[b], kUnwritten);
    }
    // Chroma of the first row of each pair, as it stands.
    for (int k = 0; k < 2; ++k) {
      // 13 >> 1 leaves six chroma columns, so the chroma of the last, odd pixel is dropped.
      for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.row(1, k)[x], src.row(0, 2 * k)[4 * x + o.u]);
      for (int b = 6; b < int(dst.stride[1]); ++b) ASSERT_EQ(dst.row(1, k)[b], kUnwritten);
    }
  }
}

TEST(ColorConverter, FieldAwareKernelsOnTheInterlacedMmxPath) {
  // MMX without SSE, together with the interlaced flag on the source, is what selects these
  // kernels.
  CapsOverride caps({false, true});
  TestPicture src(CSP_420P, 16, 16);
  // Luma holds its row number, U ten times its chroma row and V 100 more, so the rows blended into
  // an output can be read from its value.
  for (int y = 0; y < 16; ++y) std::fill(src.row(0, y), src.row(0, y) + 16, uint8_t(y));
  for (int c = 0; c < 8; ++c) {
    std::fill(src.row(1, c), src.row(1, c) + 8, uint8_t(10 * c));
    std::fill(src.row(2, c), src.row(2, c) + 8, uint8_t(100 + 10 * c));
  }
  // Far from neutral on purpose: the field-aware kernels must ignore it, which the luma check
  // shows.
  const PictureAdjustCoeffs dark = PictureAdjustCoeffs::make(32, 0, 32, 64);
  TestPicture yuy2(CSP_YUY2, 16, 16);
  EXPECT_EQ(Convert(src, yuy2, dark, CSP_FLAG_INTERLACED), 0);
  // Rows 0..3 and 12..15 take their field's nearest chroma row; row 4 (top
  // field) takes 3 x chroma row 2 + chroma row 0; row 7 (bottom) 3 x row 3 + row 5.
  const int expectedU[16] = {0, 10, 0, 10, (3 * 20 + 0 + 2) >> 2, (3 * 30 + 10 + 2) >> 2, (3 * 20 + 40 + 2) >> 2,
                             (3 * 30 + 50 + 2) >> 2, (3 * 40 + 20 + 2) >> 2, (3 * 50 + 30 + 2) >> 2,
                             (3 * 40 + 60 + 2) >> 2, (3 * 50 + 70 + 2) >> 2, 60, 70, 60, 70};
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(yuy2.row(0, y)[0], y) << y;  // not adjusted
    EXPECT_EQ(yuy2.row(0, y)[1], expectedU[y]) << y;
    // The weights 3 and 1 add up to the divisor 4, so V's constant lead of 100 passes through the
    // rounding unchanged.
    EXPECT_EQ(yuy2.row(0, y)[3], expectedU[y] + 100) << y;
  }
  TestPicture back(CSP_420P, 16, 16);
  Convert(yuy2, back, dark, CSP_FLAG_INTERLACED);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(back.row(0, y)[5], y);
  // Four packed rows give two chroma rows, one per field: rows 0 and 2 feed the even one, rows 1
  // and 3 the odd one. For g = 1 the top field has 15 and 25, giving (15 + 75 + 2) >> 2 = 23.
  for (int g = 0; g < 4; ++g) {
    const auto at = [&](int k) { return yuy2.row(0, 4 * g + k)[1]; };
    EXPECT_EQ(back.row(1, 2 * g)[0], (at(0) + 3 * at(2) + 2) >> 2) << g;
    EXPECT_EQ(back.row(1, 2 * g + 1)[0], (at(1) + 3 * at(3) + 2) >> 2) << g;
  }
  // Without the interlaced flag the ordinary, adjusted kernel serves.
  TestPicture plain(CSP_YUY2, 16, 16);
  Convert(src, plain, dark);
  // Row 4 now takes chroma row 2 (value 20) with no blending between rows, and the adjustment
  // applies.
  EXPECT_EQ(plain.row(0, 4)[1], colormath::adjustChroma(20, AdjustValues::from(dark)));
}

TEST(ColorConverter, BestMatch) {
  // The second argument is a set of offered formats; one of them comes back, or 0 when none fits.
  EXPECT_EQ(cspBestMatch(CSP_420P, CSP_YUY2 | CSP_RGB32), uint32_t(CSP_YUY2));
  EXPECT_EQ(cspBestMatch(CSP_RGB24, CSP_420P), uint32_t(CSP_420P));
  EXPECT_EQ(cspBestMatch(CSP_RGB24, CSP_RGB24 | CSP_BGR24), uint32_t(CSP_RGB24));
  // The flip flag is no part of the choice and is carried over to the result.
  EXPECT_EQ(cspBestMatch(CSP_FLAG_VFLIP | CSP_RGB24, CSP_RGB32 | CSP_YUY2), uint32_t(CSP_FLAG_VFLIP | CSP_RGB32));
  EXPECT_EQ(cspBestMatch(CSP_YUY2, CSP_RGB24 | CSP_422P), uint32_t(CSP_422P));
  EXPECT_EQ(cspBestMatch(CSP_RGB555, CSP_YVYU), uint32_t(CSP_YVYU));
  EXPECT_EQ(cspBestMatch(CSP_YUY2, CSP_RGB555), uint32_t(CSP_RGB555));
  EXPECT_EQ(cspBestMatch(CSP_RGB32, CSP_UYVY), uint32_t(CSP_UYVY));
  EXPECT_EQ(cspBestMatch(CSP_RGB32, 0), 0u);
  EXPECT_EQ(cspBestMatch(0x40000, CSP_YUY2), 0u);  // a format bit without a list
}

// Every pair the table serves gives the same bytes from each kernel set, on
// odd sizes, odd strides and random adjustments.
TEST(ColorConverter, KernelSetsGiveTheSameBytes) {
  // All 13 x 13 pairs run, including those without a kernel; there both pictures keep their fill
  // and compare equal.
  const uint32_t codes[] = {CSP_420P, CSP_422P, CSP_410P,  CSP_444P,  CSP_YUY2,   CSP_UYVY,  CSP_YVYU,
                            CSP_RGB32, CSP_RGB24, CSP_BGR24, CSP_RGB555, CSP_RGB565, CSP_411P};
  std::mt19937 rng(6);
  for (int round = 0; round < 3; ++round) {
    // Widths are odd, from 17 to 135, so rows end outside a whole group; heights run from 4 to 20
    // in steps of 4.
    const int width = 17 + 2 * int(rng() % 60), height = 4 + 4 * int(rng() % 5);  // whole 4:1:0 chroma rows
    // The first round is neutral. Later ones draw contrast and saturation from 0..127 and
    // brightness from -112..143.
    const PictureAdjustCoeffs adjust =
        round == 0 ? kNeutral
                   : PictureAdjustCoeffs::make(int16_t(rng() % 128), int16_t(int(rng() % 256) - 112), int16_t(rng() % 128), 64);
    for (uint32_t s : codes)
      for (uint32_t d : codes) {
        SCOPED_TRACE(std::to_string(s) + " -> " + std::to_string(d) + " " + std::to_string(width) + "x" +
                     std::to_string(height));
        TestPicture src(s, width, height, 3 + int(rng() % 11));
        src.fillRandom(rng);
        TestPicture a(d, width, height, 5);
        // The portable set is the reference the vector sets are measured against.
        forceKernelSet(KernelSet::Portable);
        Convert(src, a, adjust);
        for (KernelSet set : {KernelSet::Sse2, KernelSet::Avx2}) {
          if (!kernelSetSupported(set)) continue;
          TestPicture b(d, width, height, 5);
          forceKernelSet(set);
          Convert(src, b, adjust);
          // Whole planes are compared, padding included, so a set that writes further along a row
          // than the portable one fails too.
          for (int i = 0; i < 3; ++i) ASSERT_TRUE(a.planes[i] == b.planes[i]) << SetName(set) << " plane " << i;
        }
        clearKernelSetOverride();
      }
  }
}

}  // namespace
