// The overlay mixer: blend arithmetic in every output colour space, the
// 16-bit blend kept within its pixel, zoom and margins through the expand
// filter.
#include <gtest/gtest.h>

#include "ColorSpace.h"
#include "TimgFilterExpand.h"
#include "Tmixer.h"
#include "TvideoPreset.h"

namespace {

#define ROW __LINE__

constexpr int kWidth = 8, kHeight = 4;

// A writable picture of one colour space filled with a byte pattern, with
// guard bytes after every row.
struct Picture {
  Picture(uint32_t csp, uint8_t fill) {
    Tpicture p;
    p.rectFull = p.rectClip = Trect{0, 0, kWidth, kHeight, 1, 1};
    p.setCsp(csp);
    for (int i = 0; i < p.planeCount; ++i) {
      const int rowBytes = (kWidth >> p.shiftX[i]) * p.bytesPerPixel;
      strides[i] = rowBytes + 8;
      planes[i].assign(size_t(strides[i]) * size_t(kHeight >> p.shiftY[i]), 0xEE);
      for (int y = 0; y < kHeight >> p.shiftY[i]; ++y)
        std::fill_n(planes[i].begin() + y * strides[i], rowBytes, fill);
    }
    uint8_t* data[4] = {planes[0].data(), planes[1].empty() ? nullptr : planes[1].data(),
                        planes[2].empty() ? nullptr : planes[2].data(), nullptr};
    const ptrdiff_t s[4] = {strides[0], strides[1], strides[2], 0};
    picture = Tpicture(csp, data, s, Trect{0, 0, kWidth, kHeight, 1, 1}, false, 1, 1);
  }
  std::vector<uint8_t> planes[3];
  ptrdiff_t strides[3] = {};
  Tpicture picture;
};

// A layer of kWidth × kHeight words (bottom-up), every pixel `word`.
std::vector<uint8_t> Layer(uint32_t word) {
  std::vector<uint8_t> layer(kWidth * kHeight * 4);
  for (size_t i = 0; i < layer.size(); i += 4) std::memcpy(&layer[i], &word, 4);
  return layer;
}

const std::vector<RECT> kWhole = {RECT{0, 0, kWidth, kHeight}};

TEST(Mixer, TransparentLayerLeavesEveryColourSpaceAlone) {
  for (uint32_t csp : {CSP_420P, CSP_YUY2, CSP_UYVY, CSP_YVYU, CSP_RGB32, CSP_RGB24, CSP_RGB555, CSP_RGB565}) {
    Picture p(csp, 0x63);
    const Picture before(csp, 0x63);
    Tmixer mixer(nullptr, kWidth, kHeight, csp, false);
    mixer.blendLayer(p.picture, Layer(0xFF123456).data(), kHeight, kWhole);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.planes[i], before.planes[i]) << std::hex << csp << " plane " << i;
  }
}

TEST(Mixer, OpaqueLayerReplacesThePicture) {
  struct Case {
    int line;
    uint32_t csp;
    uint32_t layerWord;
    std::vector<uint8_t> firstPixelBytes;  // of plane 0
  };
  const Case cases[] = {
      {ROW, CSP_RGB32, 0x00102030, {0x30, 0x20, 0x10, 0x00}},
      {ROW, CSP_RGB24, 0x00102030, {0x30, 0x20, 0x10}},
      {ROW, CSP_420P, 0x00A05AC0, {0x5A}},                       // luma from byte 1
      {ROW, CSP_YUY2, 0x00A05AC0, {0x5A, 0xC0, 0x5A, 0xC0}},      // Y0 U Y1 V (U and V both byte 0)
      {ROW, CSP_UYVY, 0x00A05AC0, {0xC0, 0x5A, 0xC0, 0x5A}},
      {ROW, CSP_RGB565, 0x00F8FC08, {0xE1, 0xFF}},                // B 8 G 252 R 248
      {ROW, CSP_RGB555, 0x00F8F808, {0xE1, 0x7F}},
  };
  for (const Case& c : cases) {
    Picture p(c.csp, 0x63);
    Tmixer mixer(nullptr, kWidth, kHeight, c.csp, false);
    mixer.blendLayer(p.picture, Layer(c.layerWord).data(), kHeight, kWhole);
    const std::vector<uint8_t> first(p.planes[0].begin(), p.planes[0].begin() + long(c.firstPixelBytes.size()));
    EXPECT_EQ(first, c.firstPixelBytes) << "line " << c.line;
    // Nothing past the row's end.
    const int rowBytes = kWidth * cspBytesPerPixel(c.csp);
    EXPECT_EQ(p.planes[0][size_t(rowBytes)], 0xEE) << "line " << c.line;
  }
}

TEST(Mixer, SixteenBitBlendStaysWithinItsPixel) {
  for (uint32_t csp : {CSP_RGB555, CSP_RGB565}) {
    Picture p(csp, 0x00);
    Tmixer mixer(nullptr, kWidth, kHeight, csp, false);
    // One opaque white pixel at column 3 of row 1; the rest transparent.
    std::vector<uint8_t> layer = Layer(0xFF000000);
    const size_t at = size_t((kHeight - 1 - 1) * kWidth + 3) * 4;
    layer[at] = layer[at + 1] = layer[at + 2] = 0xFF, layer[at + 3] = 0;
    mixer.blendLayer(p.picture, layer.data(), kHeight, kWhole);
    const uint8_t* row = p.planes[0].data() + p.strides[0];
    for (int x = 0; x < kWidth; ++x) {
      const int value = row[2 * x] | row[2 * x + 1] << 8;
      EXPECT_EQ(value, x == 3 ? (csp == CSP_RGB565 ? 0xFFFF : 0x7FFF) : 0) << std::hex << csp << " column " << x;
    }
  }
}

// A layer of an odd number of rows (the picture's last row left out) has
// its text on the same rows as the picture.
TEST(Mixer, OddLayerKeepsItsRows) {
  Picture p(CSP_RGB32, 0x00);
  Tmixer mixer(nullptr, kWidth, kHeight + 1, CSP_RGB32, false);
  std::vector<uint8_t> layer(size_t(kWidth) * (kHeight + 1) * 4);
  for (size_t i = 0; i < layer.size(); i += 4) layer[i + 3] = 0xFF;
  // Opaque white over all of picture row 1: the layer's row kHeight - 1, bottom-up.
  for (int x = 0; x < kWidth; ++x) {
    uint8_t* pixel = &layer[(size_t(kHeight - 1) * kWidth + size_t(x)) * 4];
    pixel[0] = pixel[1] = pixel[2] = 0xFF, pixel[3] = 0;
  }
  mixer.blendLayer(p.picture, layer.data(), kHeight + 1, kWhole);
  for (int y = 0; y < kHeight; ++y)
    EXPECT_EQ(p.planes[0][size_t(y) * size_t(p.strides[0])], y == 1 ? 0xFF : 0x00) << "row " << y;
}

TEST(Mixer, HalfTransparentPairs) {
  // Pair: pixel 0 opaque, pixel 1 transparent; luma o = 100, chroma o = 50.
  std::vector<uint8_t> layer(kWidth * kHeight * 4);
  for (size_t i = 0; i < layer.size(); i += 8) {
    const uint8_t pair[8] = {50, 100, 0, 0, 50, 100, 0, 255};
    std::copy(pair, pair + 8, layer.begin() + long(i));
  }
  Picture planar(CSP_420P, 200);
  Tmixer mixer(nullptr, kWidth, kHeight, CSP_420P, false);
  mixer.blendLayer(planar.picture, layer.data(), kHeight, kWhole);
  EXPECT_EQ(planar.planes[0][0], 100);                          // the opaque pixel
  EXPECT_EQ(planar.planes[0][1], 255);  // 100 + (184 × 127 >> 7), limited
  // Chroma, weight 127, blended once per row of the pair: 50 + (72 × 63 >> 7), then again.
  const int once = 50 + ((200 - 128) * 63 >> 7);
  EXPECT_EQ(planar.planes[1][0], 50 + ((once - 128) * 63 >> 7));
  // YUY2 loses 95 of every weight: its half-transparent chroma is darker.
  Picture packed(CSP_YUY2, 200);
  mixer.blendLayer(packed.picture, layer.data(), kHeight, kWhole);
  EXPECT_EQ(packed.planes[0][1], 50 + ((200 - 128) * ((127 - 95) >> 1) >> 7));
  EXPECT_LT(packed.planes[0][1], once);
}

TEST(Mixer, ZoomAndMargins) {
  TvideoPreset preset;
  Tmixer mixer(nullptr, 320, 180, CSP_420P, false);
  Trect full{0, 0, 320, 180, 1, 1};
  mixer.configure(full, full, &preset);  // zoom 0, no borders: nothing
  EXPECT_EQ(mixer.target().height, 0);
  preset.subtitles.zoomPercent = 10;
  mixer.configure(full, full, &preset);
  EXPECT_EQ(mixer.target().height, 216);  // 198, then 198 + 19, rounded down to even
  EXPECT_EQ(mixer.target().width, 320);
}

TEST(Mixer, ExpandAddsBlackRowsAboveAndBelow) {
  std::vector<uint8_t> y(320 * 180, 200), u(160 * 90, 60), v(160 * 90, 70);
  uint8_t* planes[4] = {y.data(), u.data(), v.data(), nullptr};
  const ptrdiff_t strides[4] = {320, 160, 160, 0};
  Tpicture picture(CSP_420P, planes, strides, Trect{0, 0, 320, 180, 1, 1}, true, 1, 1);
  TimgFilterExpand expand(nullptr, nullptr);
  ExpandTarget target;
  target.width = 320;
  target.height = 240;
  target.margins[2] = 30;  // top expansion
  target.noMargins = false;
  target.targetSet = true;
  expand.setTarget(target);
  ASSERT_TRUE(expand.process(picture, nullptr));
  ASSERT_EQ(picture.rectFull.dy, 240);
  auto lumaRow = [&](int row) { return picture.data[0][picture.stride[0] * row + 100]; };
  EXPECT_EQ(lumaRow(0), 0);
  EXPECT_EQ(lumaRow(29), 0);
  EXPECT_EQ(lumaRow(30), 200);
  EXPECT_EQ(lumaRow(209), 200);
  EXPECT_EQ(lumaRow(210), 0);
  EXPECT_EQ(lumaRow(239), 0);
  EXPECT_EQ(picture.data[1][picture.stride[1] * 5 + 10], 128);
  EXPECT_EQ(picture.data[1][picture.stride[1] * 20 + 10], 60);
}

}  // namespace
