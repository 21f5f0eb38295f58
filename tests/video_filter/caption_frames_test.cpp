// Captions the decoder draws into its frames from caption data units: the
// broadcast's DRCS glyph appears in the frame, laid out with its width; a
// statement that only clears takes the caption away, data without a
// statement keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "OverlaySurface.h"
#include "caption_data.h"
#include "caption_track.h"
#include "decoded_streams.h"
#include "filter_fixture.h"
#include "png_picture.h"

namespace {

constexpr REFERENCE_TIME kFrame = 666666;
constexpr int kFontSize = 32;  // glyphs drawn at twice their 16 pixels

// A statement as the broadcast sends it: the sample glyph in a DRCS unit,
// then a body of `body`.
broadcast::Bytes Statement(const broadcast::Bytes& body) {
  broadcast::Bytes units = broadcast::DrcsUnit({broadcast::SampleGlyph()});
  const broadcast::Bytes statement = broadcast::DataUnit(broadcast::kStatementUnit, body);
  units.insert(units.end(), statement.begin(), statement.end());
  return units;
}

// One statement for the decoder, whether it leaves something to draw, and
// what the decoder answers.
struct Sent {
  broadcast::Bytes units;
  bool draws;
  HRESULT answer = S_OK;
};

bool WaitForCaption(const DecoderGraph& graph) {
  for (int waited = 0; waited < 5000; waited += 5) {
    if (graph.decoder->overlay()->captionRendered()) return true;
    Sleep(5);
  }
  return false;
}

struct CaptionFrame {
  std::vector<BYTE> bytes;  // RGB32, top row first
  RECT drawn{};             // the union of the caption layer's rectangles
};

// The first picture in RGB32, after the statements went to the decoder in turn.
CaptionFrame DecodedWithCaptions(const std::vector<Sent>& statements) {
  DecoderGraph graph(H264Type(320, 192));
  const CMediaType rgb32 = VideoType(MEDIASUBTYPE_RGB32, 320, -180, 32);
  EXPECT_EQ(graph.ConnectInput(), S_OK);
  EXPECT_EQ(graph.ConnectOutput(&rgb32), S_OK);
  EXPECT_EQ(graph.quarn->CreateOverlay(), S_OK);
  OsdStyle style;
  style.fontSize = kFontSize;
  style.color = 0xFFFFFF;
  style.topMargin = 8;
  style.aliasing = 2;  // as the decoder starts: the layers stay
  EXPECT_EQ(graph.quarn->SetCaptionStyle(&style), S_OK);
  CaptionFrame frame;
  for (const Sent& sent : statements) {
    EXPECT_EQ(graph.quarn->SetCaptionData(sent.units.data(), static_cast<int>(sent.units.size())), sent.answer);
    // Lines with nothing in them are never rendered, nor blended.
    if (sent.draws) {
      EXPECT_TRUE(WaitForCaption(graph));
    }
  }
  {
    CAutoLock guard(&graph.decoder->overlay()->lock());
    for (const RECT& r : graph.decoder->overlay()->captionLayer()->dirty())
      UnionRect(&frame.drawn, &frame.drawn, &r);
  }
  EXPECT_EQ(graph.g.control->Run(), S_OK);
  const AccessUnit& u = GeneratorStream(2).units[0];
  EXPECT_EQ(graph.source->Send(CUnitSource::Unit{u.data, true, 0, kFrame, true}), S_OK);
  if (graph.sink->SampleCount() == 1) frame.bytes = graph.sink->Samples()[0].bytes;
  return frame;
}

// Pixels that differ between two RGB32 frames, and their bounding box.
int Differing(const std::vector<BYTE>& a, const std::vector<BYTE>& b, RECT* box) {
  int count = 0;
  *box = RECT{320, 180, 0, 0};
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x) {
      const size_t i = (size_t(y) * 320 + size_t(x)) * 4;
      if (std::equal(a.begin() + i, a.begin() + i + 3, b.begin() + i)) continue;
      ++count;
      box->left = std::min<LONG>(box->left, x), box->top = std::min<LONG>(box->top, y);
      box->right = std::max<LONG>(box->right, x + 1), box->bottom = std::max<LONG>(box->bottom, y + 1);
    }
  return count;
}

void Keep(const std::vector<BYTE>& rgb32, const std::string& name) {
  PngPicture picture;
  picture.width = 320;
  picture.height = 180;
  for (size_t i = 0; i + 4 <= rgb32.size(); i += 4)
    picture.pixels.push_back(0xFF000000u | rgb32[i + 2] << 16 | rgb32[i + 1] << 8 | rgb32[i]);
  WritePng(std::string(std::getenv("HOME")) + "/" + name, picture);
}

}  // namespace

TEST(CaptionFrames, TheBroadcastsGlyphIsDrawnIntoThePicture) {
  const broadcast::DrcsGlyph glyph = broadcast::SampleGlyph();
  int glyphPixels = 0;
  for (BYTE row : glyph.pattern) glyphPixels += __builtin_popcount(row);
  const int glyphWidth = glyph.width * kFontSize / 16;

  const CaptionFrame plain = DecodedWithCaptions({{Statement({0x0C}), false}});
  ASSERT_EQ(plain.bytes.size(), 320u * 180 * 4);
  // CS, white, the DRCS character 0x21.
  const CaptionFrame glyphOnly = DecodedWithCaptions({{Statement({0x0C, 0x87, 0x21}), true}});
  ASSERT_EQ(glyphOnly.bytes.size(), plain.bytes.size());
  Keep(glyphOnly.bytes, "decoder-caption-glyph.png");
  RECT box{};
  // Each glyph pixel is a 2 x 2 block.
  EXPECT_GE(Differing(plain.bytes, glyphOnly.bytes, &box), glyphPixels * 4) << "the glyph's pixels in the frame";
  EXPECT_NEAR(box.right - box.left, glyphWidth, 6);
  EXPECT_GT(box.top, 180 / 2) << "at the bottom of the picture";
  RECT inside{};
  EXPECT_TRUE(IntersectRect(&inside, &box, &glyphOnly.drawn) && EqualRect(&inside, &box))
      << "within the caption layer's rectangles";

  // The glyph takes its width in the line: text after it reaches further.
  RECT textBox{}, bothBox{};
  Differing(plain.bytes, DecodedWithCaptions({{Statement({0x0C, 0x87, 0xA5, 0xC6}), true}}).bytes, &textBox);
  const CaptionFrame both = DecodedWithCaptions({{Statement({0x0C, 0x87, 0x21, 0xA5, 0xC6}), true}});
  Keep(both.bytes, "decoder-caption-glyph-text.png");
  Differing(plain.bytes, both.bytes, &bothBox);
  EXPECT_GE(bothBox.right - bothBox.left, textBox.right - textBox.left + glyphWidth - 4);

  // A statement that only clears, after the glyph: the frame is the plain one.
  const CaptionFrame cleared =
      DecodedWithCaptions({{Statement({0x0C, 0x87, 0x21}), true}, {Statement({0x0C, 0x9D, 0x20, 0x4A}), false}});
  EXPECT_EQ(Differing(plain.bytes, cleared.bytes, &box), 0);
  // Data without a statement body keeps the caption, as on the video window.
  const CaptionFrame kept = DecodedWithCaptions({{Statement({0x0C, 0x87, 0x21}), true}, {{0x00, 0x01}, true, S_FALSE}});
  EXPECT_EQ(Differing(glyphOnly.bytes, kept.bytes, &box), 0);
}
