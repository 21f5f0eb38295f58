// On-screen text drawn into the decoder's frames: the frame equals the
// plain picture with a reference layer of the same text blended over it by
// the mixer's arithmetic, and nothing changes outside the text's pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "ColorSpace.h"
#include "OutputFormat.h"
#include "OverlaySurface.h"
#include "TcolorConverter.h"
#include "decoded_streams.h"
#include "filter_fixture.h"

namespace {

#define ROW __LINE__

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


// Where a frame's bytes lie: the output's rows (bottom-up for RGB with a
// positive height) and the picture's 180 rows centred in them.
struct FrameLayout {
  uint32_t csp;  // masked
  int bytesPerPixel;
  int rows;
  bool bottomUp;
};

bool Touches(const std::vector<RECT>& rects, int x0, int y0, int x1, int y1) {
  for (const RECT& r : rects)
    if (x0 < r.right && r.left < x1 && y0 < r.bottom && r.top < y1) return true;
  return false;
}

// Whether byte i of the frame shows a pixel within the rectangles; a 4:2:0
// chroma byte does when any of the four pixels it serves is.
bool ShowsText(const FrameLayout& f, size_t i, const std::vector<RECT>& rects) {
  const int down = (f.rows - 180) / 2;
  const auto pictureRow = [&](int memoryRow) { return (f.bottomUp ? f.rows - 1 - memoryRow : memoryRow) - down; };
  if (f.csp == CSP_420P) {
    const size_t luma = size_t(320) * size_t(f.rows);
    if (i < luma) {
      const int y = pictureRow(int(i / 320)), x = int(i % 320);
      return Touches(rects, x, y, x + 1, y + 1);
    }
    const size_t j = (i - luma) % (luma / 4);
    const int y = 2 * int(j / 160) - down, x = 2 * int(j % 160);
    return Touches(rects, x, y, x + 2, y + 2);
  }
  const size_t rowBytes = size_t(320) * size_t(f.bytesPerPixel);
  const int y = pictureRow(int(i / rowBytes)), x = int(i % rowBytes) / f.bytesPerPixel;
  return Touches(rects, x, y, x + 1, y + 1);
}

// The first picture decoded into `type`, with the OSD line drawn into it
// when there is one; `drawn` gets the rectangles the text covers.
std::vector<BYTE> DecodedFrame(const CMediaType& type, int saturation, const char16_t* osd, std::vector<RECT>* drawn) {
  DecoderGraph graph(H264Type(320, 192));
  EXPECT_EQ(graph.ConnectInput(), S_OK);
  EXPECT_EQ(graph.ConnectOutput(&type), S_OK);
  EXPECT_EQ(graph.quarn->PutParam(7, &saturation, sizeof(int)), S_FALSE);
  if (osd) {
    OsdStyle style;
    style.fontSize = 24;
    style.color = 0x40E0FF;
    style.topMargin = 10;
    style.sideMargin = 5;
    EXPECT_EQ(graph.quarn->CreateOverlay(), S_OK);
    EXPECT_EQ(graph.quarn->SetOsdStyle(&style), S_OK);
    EXPECT_EQ(graph.quarn->SetOsdText(osd, FALSE), S_OK);
    EXPECT_TRUE(WaitForOsd(graph));
    CAutoLock guard(&graph.decoder->overlay()->lock());
    *drawn = graph.decoder->overlay()->osdLayer()->dirty();
  }
  EXPECT_EQ(graph.g.control->Run(), S_OK);
  const AccessUnit& u = GeneratorStream(2).units[0];
  EXPECT_EQ(graph.source->Send(CUnitSource::Unit{u.data, true, 0, kFrame, true}), S_OK);
  return graph.sink->SampleCount() == 1 ? graph.sink->Samples()[0].bytes : std::vector<BYTE>();
}

// The text changes the bytes of the pixels it covers and no others, in
// every output the renderer may take and with the picture adjusted; where
// the text's fill colour lies opaque the frame shows that colour.
TEST(OsdFrames, TextChangesOnlyThePixelsItCovers) {
  const DWORD yuy2 = makeFourCC('Y', 'U', 'Y', '2'), uyvy = makeFourCC('U', 'Y', 'V', 'Y');
  const DWORD yv12 = makeFourCC('Y', 'V', '1', '2');
  struct Case {
    int line;
    CMediaType type;
    FrameLayout layout;
    int saturation;
    const char16_t* text;
  };
  const Case cases[] = {
      {ROW, VideoType(MEDIASUBTYPE_RGB32, 320, -180, 32), {CSP_RGB32, 4, 180, false}, 64, u"チャンネル 21 Pelko"},
      {ROW, VideoType(MEDIASUBTYPE_RGB32, 320, 180, 32), {CSP_RGB32, 4, 180, true}, 64, u"チャンネル 21 Pelko"},
      {ROW, VideoType(MEDIASUBTYPE_RGB32, 320, 240, 32), {CSP_RGB32, 4, 240, true}, 64, u"チャンネル 21 Pelko"},
      {ROW, VideoType(MEDIASUBTYPE_RGB32, 320, -180, 32), {CSP_RGB32, 4, 180, false}, 100, u"チャンネル 21 Pelko"},
      {ROW, VideoType(MEDIASUBTYPE_RGB24, 320, -180, 24), {CSP_RGB24, 3, 180, false}, 64, u"チャンネル 21 Pelko"},
      {ROW, VideoType(MEDIASUBTYPE_RGB565, 320, -180, 16), {CSP_RGB565, 2, 180, false}, 64, u"チャンネル 21 Pelko"},
      {ROW, VideoType(MEDIASUBTYPE_YUY2, 320, 180, 16, yuy2), {CSP_YUY2, 2, 180, false}, 64, u"チャンネル 21 Pelko"},
      {ROW, VideoType(MEDIASUBTYPE_YUY2, 320, 180, 16, yuy2), {CSP_YUY2, 2, 180, false}, 100, u"チャンネル 21 Pelko"},
      {ROW, VideoType(MEDIASUBTYPE_UYVY, 320, 180, 16, uyvy), {CSP_UYVY, 2, 180, false}, 64, u"チャンネル 21 Pelko"},
      {ROW, VideoType(MEDIASUBTYPE_YV12, 320, 180, 12, yv12), {CSP_420P, 1, 180, false}, 64, u"チャンネル 21 Pelko"},
      {ROW, VideoType(MEDIASUBTYPE_YV12, 320, 240, 12, yv12), {CSP_420P, 1, 240, false}, 64, u"チャンネル 21 Pelko"},
      // An empty line draws nothing and changes nothing.
      {ROW, VideoType(MEDIASUBTYPE_RGB32, 320, -180, 32), {CSP_RGB32, 4, 180, false}, 64, u""},
      {ROW, VideoType(MEDIASUBTYPE_YUY2, 320, 180, 16, yuy2), {CSP_YUY2, 2, 180, false}, 64, u""},
  };
  // The fill colour 0x40E0FF (R 255, G 224, B 64) in each output; its
  // studio-range luma is 201.
  const BYTE fill[] = {0x40, 0xE0, 0xFF};
  const int fill565 = (0x40 >> 3) | (0xE0 >> 2) << 5 | (0xFF >> 3) << 11;
  const int fillLuma = 201;
  for (const Case& c : cases) {
    std::vector<RECT> rects;
    const std::vector<BYTE> plain = DecodedFrame(c.type, c.saturation, nullptr, nullptr);
    const std::vector<BYTE> text = DecodedFrame(c.type, c.saturation, c.text, &rects);
    ASSERT_FALSE(plain.empty()) << "line " << c.line;
    ASSERT_EQ(text.size(), plain.size()) << "line " << c.line;
    size_t changedOutside = 0, changedInside = 0, firstOutside = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == plain[i]) continue;
      if (ShowsText(c.layout, i, rects)) {
        ++changedInside;
      } else if (changedOutside++ == 0) {
        firstOutside = i;
      }
    }
    EXPECT_EQ(changedOutside, 0u) << "line " << c.line << ", first at byte " << firstOutside << " of "
                                  << text.size();
    if (*c.text == 0) {
      EXPECT_EQ(changedInside, 0u) << "line " << c.line;
      continue;
    }
    EXPECT_GT(changedInside, 200u) << "line " << c.line;
    // Pixels of the fill colour in the frame's text rows, by luma for YUV outputs.
    const FrameLayout& f = c.layout;
    const int rowBytes = 320 * f.bytesPerPixel;
    size_t filled = 0;
    for (size_t i = 0; i + size_t(f.bytesPerPixel) <= size_t(rowBytes) * size_t(f.rows); i += size_t(f.bytesPerPixel)) {
      if (!ShowsText(f, i, rects)) continue;
      const BYTE* p = text.data() + i;
      switch (f.csp) {
        case CSP_RGB32:
        case CSP_RGB24: filled += p[0] == fill[0] && p[1] == fill[1] && p[2] == fill[2]; break;
        case CSP_RGB565: filled += (p[0] | p[1] << 8) == fill565; break;
        case CSP_UYVY: filled += p[1] == fillLuma; break;
        default: filled += p[0] == fillLuma; break;  // YUY2 luma and planar luma
      }
    }
    EXPECT_GT(filled, 100u) << "line " << c.line << ": text pixels of the fill colour";
  }
}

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
    const std::vector<BYTE> plain = Converted(pictures[0], c.csp, c.bytesPerPixel);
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
