// On-screen text drawn into the decoder's frames: the frame equals the
// plain picture with a reference layer of the same text blended over it by
// the mixer's arithmetic (then converted as the decoder's last step does),
// and nothing changes outside the text's rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "ColorSpace.h"
#include "OutputFormat.h"
#include "OverlaySurface.h"
#include "TcolorConverter.h"
#include "decoded_streams.h"
#include "filter_fixture.h"

namespace {

constexpr REFERENCE_TIME kFrame = 666666;

std::vector<BYTE> Converted(const Bytes& yuv, uint32_t csp, int bytesPerPixel) {
  std::vector<BYTE> out(320 * 180 * size_t(bytesPerPixel));
  const PictureAdjustCoeffs neutral = PictureAdjustCoeffs::neutral();
  TcolorConverter converter(nullptr, 320, 180, &neutral);
  const uint8_t* src[3] = {yuv.data(), yuv.data() + 320 * 180, yuv.data() + 320 * 180 * 5 / 4};
  const ptrdiff_t srcStrides[3] = {320, 160, 160};
  uint8_t* dst[3] = {out.data(), nullptr, nullptr};
  const ptrdiff_t dstStrides[3] = {320 * bytesPerPixel, 0, 0};
  converter.convert(CSP_420P, src, srcStrides, 180, csp, dst, dstStrides);
  return out;
}

// The decoder's last step: the blended picture through the converter again (same colour space).
std::vector<BYTE> Reconverted(const std::vector<BYTE>& picture, uint32_t csp, int bytesPerPixel) {
  std::vector<BYTE> out(picture.size());
  const PictureAdjustCoeffs neutral = PictureAdjustCoeffs::neutral();
  TcolorConverter converter(nullptr, 320, 180, &neutral);
  const uint8_t* src[3] = {picture.data(), nullptr, nullptr};
  const ptrdiff_t srcStrides[3] = {320 * bytesPerPixel, 0, 0};
  uint8_t* dst[3] = {out.data(), nullptr, nullptr};
  converter.convert(csp, src, srcStrides, 180, csp, dst, srcStrides);
  return out;
}

uint8_t Limit(int v) { return uint8_t(std::clamp(v, 0, 255)); }
uint8_t MixYuv(int o, int p, int c, int w) { return Limit(o + (int16_t(int16_t(p - c) * int16_t(w >> 1)) >> 7)); }

struct OsdCase {
  const char* name;
  CMediaType type;
  uint32_t csp;
  int bytesPerPixel;
  int layerDepth;
  bool rasterized;  // a second style makes the layers again, now for the 24-pixel font
};


TEST(OsdFrames, TextInRgb32AndYuy2Frames) {
  const OsdCase cases[] = {
      {"rgb32", VideoType(MEDIASUBTYPE_RGB32, 320, -180, 32), CSP_RGB32, 4, 32, false},
      {"yuy2", VideoType(MEDIASUBTYPE_YUY2, 320, 180, 16, makeFourCC('Y', 'U', 'Y', '2')), CSP_YUY2, 2, 16, false},
      {"rgb32 rasterized", VideoType(MEDIASUBTYPE_RGB32, 320, -180, 32), CSP_RGB32, 4, 32, true},
      {"yuy2 rasterized", VideoType(MEDIASUBTYPE_YUY2, 320, 180, 16, makeFourCC('Y', 'U', 'Y', '2')), CSP_YUY2, 2, 16,
       true},
  };
  const std::vector<Bytes> pictures = FfmpegPictures(GeneratorStream(2));
  for (const OsdCase& c : cases) {
    DecoderGraph graph(H264Type(320, 192));
    ASSERT_EQ(graph.ConnectInput(), S_OK);
    ASSERT_EQ(graph.ConnectOutput(&c.type), S_OK);
    OsdStyle style;
    style.fontSize = 24;
    style.color = 0x40E0FF;
    style.topMargin = 10;
    style.sideMargin = 5;
    ASSERT_EQ(graph.quarn->CreateOverlay(), S_OK);
    // The layers are made for the font size stored before the style comes:
    // the first style of a new aliasing gives a GDI layer.
    ASSERT_EQ(graph.quarn->SetOsdStyle(&style), S_OK);
    if (c.rasterized) {
      style.aliasing = 1;
      ASSERT_EQ(graph.quarn->SetOsdStyle(&style), S_OK);
    }
    ASSERT_EQ(graph.decoder->overlay()->osdLayer()->rasterMode(), c.rasterized ? 1 : 0) << c.name;
    ASSERT_EQ(graph.quarn->SetOsdText(u"チャンネル 21 Pelko", FALSE), S_OK);
    ASSERT_TRUE(WaitForOsd(graph)) << c.name;
    ASSERT_EQ(graph.g.control->Run(), S_OK);
    const AccessUnit& u = GeneratorStream(2).units[0];
    CUnitSource::Unit unit{u.data, true, 0, kFrame, true};
    ASSERT_EQ(graph.source->Send(unit), S_OK);
    ASSERT_EQ(graph.sink->SampleCount(), 1u);
    const std::vector<BYTE> frame = graph.sink->Samples()[0].bytes;

    // The reference: the same text by a layer of its own.
    OverlaySurface reference;
    if (c.rasterized) reference.setOsdStyle(&style);
    ASSERT_TRUE(reference.init(320, 180, c.layerDepth, 32, 2, style.aliasing));
    reference.setOsdStyle(&style);
    ASSERT_EQ(reference.osdLayer()->rasterMode(), c.rasterized ? 1 : 0) << c.name;
    reference.setOsdText(u"チャンネル 21 Pelko");
    reference.renderOsd();
    ASSERT_TRUE(reference.osdRendered());
    // The text's box starts at row 18 (10 % of 180) and column 16 (5 % of
    // 320); its outline and shadow reach a little further.
    const RECT text = reference.osdLayer()->dirty()[0];
    EXPECT_LE(text.top, 18) << c.name;
    EXPECT_GE(text.top, 18 - 3) << c.name;
    EXPECT_GE(text.left, 16 - 3) << c.name;

    std::vector<BYTE> expected = Converted(pictures[0], c.csp, c.bytesPerPixel);
    const uint8_t* layer = reference.pixels();
    for (int y = 0; y < 180; ++y) {
      const uint8_t* l = layer + size_t(179 - y) * 320 * 4;
      uint8_t* p = expected.data() + size_t(y) * 320 * size_t(c.bytesPerPixel);
      if (c.csp == CSP_RGB32) {
        for (int x = 0; x < 320; ++x, l += 4, p += 4)
          if (l[3] != 255)
            for (int k = 0; k < 4; ++k) p[k] = Limit(p[k] * l[3] / 256 + l[k]);
      } else {
        auto weight = [](int a) { return std::max(a - 95, 0); };
        for (int x = 0; x < 320; x += 2, l += 8, p += 4) {
          const int avg = (l[3] + l[7]) >> 1;
          if (avg >= 255) continue;
          p[0] = MixYuv(l[1], p[0], 16, weight(l[3]));
          p[1] = MixYuv(l[0], p[1], 128, weight(avg));
          p[2] = MixYuv(l[5], p[2], 16, weight(l[7]));
          p[3] = MixYuv(l[4], p[3], 128, weight(avg));
        }
      }
    }
    expected = Reconverted(expected, c.csp, c.bytesPerPixel);
    const std::vector<BYTE> plain = Reconverted(Converted(pictures[0], c.csp, c.bytesPerPixel), c.csp, c.bytesPerPixel);
    const size_t rowBytes = 320 * size_t(c.bytesPerPixel);
    size_t offByMoreThanOne = 0, changedOutside = 0, changedInside = 0;
    int largest = 0;
    for (size_t i = 0; i < frame.size() && i < expected.size(); ++i) {
      offByMoreThanOne += std::abs(int(frame[i]) - int(expected[i])) > 1;
      largest = std::max(largest, std::abs(int(frame[i]) - int(expected[i])));
      const int row = int(i / rowBytes);
      const bool inText = row >= text.top && row < text.bottom;
      (inText ? changedInside : changedOutside) += frame[i] != plain[i];
    }
    EXPECT_EQ(frame.size(), expected.size()) << c.name;
    // GDI text is the same to the byte; the rasterizer paints a few edge
    // pixels of a word differently once it has painted that word before.
    if (c.rasterized)
      EXPECT_LE(offByMoreThanOne, changedInside / 20) << c.name << ", largest difference " << largest;
    else
      EXPECT_EQ(offByMoreThanOne, 0u) << c.name << ", largest difference " << largest;
    EXPECT_EQ(changedOutside, 0u) << c.name;
    EXPECT_GT(changedInside, 200u) << c.name;
    if (c.csp == CSP_RGB32)
      SaveRgb32Png(ArtifactPath(std::string("osd-") + (c.rasterized ? "rasterized" : "gdi") + ".png"), frame.data(), 320,
                   180);
  }
}

}  // namespace
