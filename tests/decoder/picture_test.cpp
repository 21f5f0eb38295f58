// The picture record: plane layout by colour space, bottom-up rows, black
// fills that spare read-only planes, borders and conversion into new planes.
#include <gtest/gtest.h>

#include <cstring>

#include "ColorSpace.h"
#include "TcolorConverter.h"
#include "Tpicture.h"

namespace {

// Exercises Tpicture as the single carrier of plane pointers, strides and colour space. A picture
// gets its size from rectFull and rectClip, so the tests set both before allocate, which lays the
// planes out in a caller-owned AlignedBuffer and fills in the layout fields. The fills and border
// clearing then write through those pointers, while normaliseBottomUp and convertTo change the
// picture itself. A picture built from existing planes only borrows them, so the backing vector or
// buffer has to stay alive as long as the picture is used.
TEST(Picture, PlaneLayoutByColourSpace) {
  struct Row {
    int line;
    uint32_t csp;
    int planes, bpp, shiftX1, shiftY1;
    uint32_t black0, black1;
  } rows[] = {
      {__LINE__, CSP_420P, 3, 1, 1, 1, 0, 128},   {__LINE__, CSP_422P, 3, 1, 1, 0, 0, 128},
      {__LINE__, CSP_444P, 3, 1, 0, 0, 0, 128},   {__LINE__, CSP_411P, 3, 1, 2, 0, 0, 128},
      {__LINE__, CSP_410P, 3, 1, 2, 2, 0, 128},   {__LINE__, CSP_YUY2, 1, 2, 0, 0, 0x8000, 0},
      {__LINE__, CSP_RGB24, 1, 3, 0, 0, 0, 0},    {__LINE__, CSP_RGB32, 1, 4, 0, 0, 0, 0},
      {__LINE__, CSP_RGB565, 1, 2, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    Tpicture p;
    p.rectFull = p.rectClip = Trect{0, 0, 320, 240, 1, 1};
    AlignedBuffer buffer;
    ASSERT_TRUE(p.allocate(r.csp, true, buffer));
    EXPECT_EQ(p.planeCount, r.planes);
    EXPECT_EQ(p.bytesPerPixel, r.bpp);
    EXPECT_EQ(p.shiftX[1], r.shiftX1);
    EXPECT_EQ(p.shiftY[1], r.shiftY1);
    // The black value is laid down in little-endian units: 0x8000 for YUY2 puts 0 in the luma byte
    // and 128 in the chroma byte after it.
    EXPECT_EQ(p.black[0], r.black0);
    EXPECT_EQ(p.black[1], r.black1);
    EXPECT_EQ(p.stride[0], 320 * r.bpp);
    if (r.planes == 3) {
      EXPECT_EQ(p.stride[1], 320 >> r.shiftX1);
      EXPECT_EQ(p.data[1], p.data[0] + 320 * 240);
      // With both shifts at 2, as for CSP_410P, a chroma plane is 80 x 60, so the third plane
      // starts 4800 bytes behind the second.
      EXPECT_EQ(p.data[2], p.data[1] + (320 >> r.shiftX1) * (240 >> r.shiftY1));
    }
  }
  // 4:2:0 at 320 x 240: planes of 320 x 240, 160 x 120, 160 x 120; padded strides round to 16 plus 32.
  Tpicture p;
  p.rectFull = p.rectClip = Trect{0, 0, 330, 240, 1, 1};
  AlignedBuffer buffer;
  ASSERT_TRUE(p.allocate(CSP_420P, false, buffer));
  // 330 goes down to 320 before the 32 is added, and the chroma width 165 goes to 160; the extra
  // 32 more than makes up for the loss, so a full row still fits.
  EXPECT_EQ(p.stride[0], 320 + 32);
  EXPECT_EQ(p.stride[1], 160 + 32);
  EXPECT_EQ(buffer.size(), size_t(352 * 240 + 2 * 192 * 120));
}

TEST(Picture, BottomUpRowsNormalise) {
  std::vector<uint8_t> rows(3 * 4 * 3);
  uint8_t* planes[4] = {rows.data(), nullptr, nullptr, nullptr};
  const ptrdiff_t strides[4] = {12, 0, 0, 0};
  Tpicture p(CSP_FLAG_VFLIP | CSP_RGB24, planes, strides, Trect{0, 0, 4, 3, 1, 1}, false, 1, 1);
  p.normaliseBottomUp();
  EXPECT_EQ(p.csp, uint32_t(CSP_RGB24));
  EXPECT_EQ(p.stride[0], -12);
  // Three rows of 12 bytes put the last row at offset 2 x 12 = 24. The walk now starts there with
  // a negative stride, and the cleared flag keeps a second call from flipping again.
  EXPECT_EQ(p.data[0], rows.data() + 24);
  p.normaliseBottomUp();  // without the flag: nothing
  EXPECT_EQ(p.data[0], rows.data() + 24);
  p.csp |= CSP_FLAG_VFLIP;
  p.normaliseBottomUp();
  EXPECT_EQ(p.data[0], rows.data());
  EXPECT_EQ(p.stride[0], 12);
}

TEST(Picture, BlackFillsSpareReadOnlyPlanes) {
  Tpicture p;
  p.rectFull = p.rectClip = Trect{0, 0, 16, 4, 1, 1};
  AlignedBuffer buffer;
  ASSERT_TRUE(p.allocate(CSP_420P, true, buffer));
  std::memset(buffer.data(), 77, buffer.size());
  p.setReadOnly(true);
  p.fillBlack(p.rectFull);
  for (size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer.data()[i], 77);
  p.setReadOnly(false);
  p.readOnly[2] = true;
  // In the halved chroma planes this rectangle begins at column 2 of row 1, hence the offsets 1 *
  // 8 + 2 below; the byte before each start must keep its 77.
  p.fillBlack(Trect{4, 2, 8, 2});
  EXPECT_EQ(p.data[0][2 * 16 + 4], 0);
  EXPECT_EQ(p.data[0][2 * 16 + 3], 77);
  EXPECT_EQ(p.data[1][1 * 8 + 2], 128);
  EXPECT_EQ(p.data[1][1 * 8 + 1], 77);
  EXPECT_EQ(p.data[2][1 * 8 + 2], 77);

  // Packed and RGB: pairs, three bytes and words.
  struct Row {
    uint32_t csp;
    std::vector<uint8_t> pixel;
  } rows[] = {{CSP_YUY2, {0, 0x80, 0, 0x80}}, {CSP_RGB24, {0, 0, 0}}, {CSP_RGB32, {0, 0, 0, 0}}};
  for (const Row& r : rows) {
    Tpicture q;
    q.rectFull = q.rectClip = Trect{0, 0, 4, 2, 1, 1};
    AlignedBuffer b;
    ASSERT_TRUE(q.allocate(r.csp, true, b));
    std::memset(b.data(), 77, b.size());
    q.fillBlack(Trect{2, 1, 2, 1});
    // For YUY2 the four bytes cover the pair of pixels that shares one chroma sample, which is why
    // the filled rectangle starts at an even column.
    EXPECT_EQ(0, std::memcmp(q.data[0] + q.stride[0] + 2 * q.bytesPerPixel, r.pixel.data(), r.pixel.size())) << r.csp;
    EXPECT_EQ(q.data[0][q.stride[0] + 2 * q.bytesPerPixel - 1], 77) << r.csp;
  }
}

TEST(Picture, BordersAroundTheVisibleRectangle) {
  Tpicture p;
  p.rectFull = p.rectClip = Trect{0, 0, 8, 8, 1, 1};
  AlignedBuffer buffer;
  ASSERT_TRUE(p.allocate(CSP_RGB32, true, buffer));
  std::memset(buffer.data(), 77, buffer.size());
  p.clearBorders();
  for (size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer.data()[i], 77);
  // With the clip equal to the full rectangle there was no border to clear; now a frame two pixels
  // wide surrounds a 4 x 4 centre that must survive.
  p.rectClip = Trect{2, 2, 4, 4, 1, 1};
  p.clearBorders();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(p.data[0][y * 32 + 4 * x], inside ? 77 : 0) << x << "," << y;
    }
}

TEST(Picture, ConvertsIntoNewPlanesAndCopiesRowsLastFirst) {
  // A YV12 picture in one buffer (Y, V, U) into YUY2.
  std::vector<uint8_t> yv12(16 * 4 + 2 * 8 * 2);
  std::memset(yv12.data(), 50, 64);
  std::memset(yv12.data() + 64, 200, 16);  // V
  std::memset(yv12.data() + 80, 100, 16);  // U
  uint8_t* planes[4] = {yv12.data(), nullptr, nullptr, nullptr};
  const ptrdiff_t strides[4] = {16, 0, 0, 0};
  // Only the base pointer and luma stride are given; the flag has the chroma planes derived from
  // them, V at 16 x 4 = 64 and U 16 bytes later.
  Tpicture p(CSP_FLAG_PLANES_FROM_BASE | CSP_420P, planes, strides, Trect{0, 0, 16, 4, 1, 1}, true,
             1, 1);
  const PictureAdjustCoeffs neutral = PictureAdjustCoeffs::neutral();
  TcolorConverter converter(nullptr, 16, 4, &neutral);
  AlignedBuffer buffer;
  ASSERT_TRUE(p.convertTo(CSP_YUY2, true, buffer, converter));
  EXPECT_EQ(p.csp, uint32_t(CSP_YUY2));
  EXPECT_FALSE(p.readOnly[0]);
  // YUY2 stores Y, U, Y, V, so the U value 100 must come before the V value 200 although V lies
  // first in the source.
  const uint8_t expected[4] = {50, 100, 50, 200};
  EXPECT_EQ(0, std::memcmp(p.data[0] + p.stride[0] * 3, expected, 4));

  std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6}, dst(6, 0);
  Tpicture::copyRows(dst.data(), 3, src.data(), 3, 2, 2);
  // Two of the three bytes in a row are copied, so the stride gap at positions 2 and 5 keeps its
  // zeros.
  EXPECT_EQ(dst, (std::vector<uint8_t>{1, 2, 0, 4, 5, 0}));
}

}  // namespace
