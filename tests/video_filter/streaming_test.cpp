// The decoder while streaming: pictures into the output's colour space,
// their times, repaints, preroll, flushes for seeks, type changes on samples, damaged
// samples, output sizes it cannot serve and samples with nothing to show.
#include <gtest/gtest.h>

#include "ColorSpace.h"
#include "OutputFormat.h"
#include "TcolorConverter.h"
#include "decoded_streams.h"
#include "filter_fixture.h"

namespace {

#define ROW __LINE__

constexpr REFERENCE_TIME kFrame = 666666;

CMediaType Rgb32Type(int height = 180) { return VideoType(MEDIASUBTYPE_RGB32, 320, height, 32); }
CMediaType Yv12Type() { return VideoType(MEDIASUBTYPE_YV12, 320, 180, 12, makeFourCC('Y', 'V', '1', '2')); }

// ffmpeg's picture as the converter writes it into a bottom-up RGB32 output.
std::vector<BYTE> ExpectedRgb32(const Bytes& yuv) {
  std::vector<BYTE> rgb(320 * 180 * 4);
  const PictureAdjustCoeffs neutral = PictureAdjustCoeffs::neutral();
  TcolorConverter converter(nullptr, 320, 180, &neutral);
  const uint8_t* src[3] = {yuv.data(), yuv.data() + 320 * 180, yuv.data() + 320 * 180 * 5 / 4};
  const ptrdiff_t srcStrides[3] = {320, 160, 160};
  uint8_t* dst[3] = {rgb.data(), nullptr, nullptr};
  const ptrdiff_t dstStrides[3] = {320 * 4, 0, 0};
  converter.convert(CSP_420P, src, srcStrides, 180, CSP_RGB32 | CSP_FLAG_VFLIP, dst, dstStrides);
  return rgb;
}

// ffmpeg's Y, U, V as YV12 lays them out: Y, V, U.
std::vector<BYTE> ExpectedYv12(const Bytes& yuv) {
  const size_t luma = 320 * 180, chroma = luma / 4;
  std::vector<BYTE> out(yuv.begin(), yuv.begin() + long(luma));
  out.insert(out.end(), yuv.begin() + long(luma + chroma), yuv.begin() + long(luma + 2 * chroma));
  out.insert(out.end(), yuv.begin() + long(luma), yuv.begin() + long(luma + chroma));
  return out;
}

struct Streaming : DecoderGraph {
  explicit Streaming(const CMediaType& output, const CMediaType& input = H264Type(320, 192))
      : DecoderGraph(input) {
    EXPECT_EQ(ConnectInput(), S_OK);
    EXPECT_EQ(ConnectOutput(&output), S_OK);
    EXPECT_EQ(quarn->CreateOverlay(), S_OK);
  }
  HRESULT Run() { return g.control->Run(); }
  HRESULT SendUnit(size_t index, REFERENCE_TIME start, bool preroll = false) {
    const AccessUnit& u = GeneratorStream(2).units[index];
    CUnitSource::Unit unit;
    unit.data = u.data;
    unit.start = start;
    unit.stop = start + kFrame;
    unit.sync = u.idr;
    unit.preroll = preroll;
    return source->Send(unit);
  }
  static const std::vector<Bytes>& Pictures() {
    static const std::vector<Bytes> pictures = FfmpegPictures(GeneratorStream(2));
    return pictures;
  }
};

TEST(Streaming, EveryPictureInEveryOutputColourSpace) {
  ASSERT_GE(Streaming::Pictures().size(), 20u);
  {
    Streaming s(Yv12Type());
    ASSERT_EQ(s.Run(), S_OK);
    for (size_t i = 0; i < 20; ++i) ASSERT_EQ(s.SendUnit(i, REFERENCE_TIME(i) * kFrame), S_OK);
    const std::vector<RecordedSample> got = s.sink->Samples();
    ASSERT_EQ(got.size(), 20u);
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i].bytes, ExpectedYv12(Streaming::Pictures()[i])) << "YV12 picture " << i;
  }
  {
    Streaming s(Rgb32Type());
    ASSERT_EQ(s.Run(), S_OK);
    for (size_t i = 0; i < 20; ++i) ASSERT_EQ(s.SendUnit(i, REFERENCE_TIME(i) * kFrame), S_OK);
    const std::vector<RecordedSample> got = s.sink->Samples();
    ASSERT_EQ(got.size(), 20u);
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].bytes, ExpectedRgb32(Streaming::Pictures()[i])) << "RGB32 picture " << i;
      EXPECT_TRUE(got[i].syncPoint);
    }
  }
  // The other outputs: the converter's bytes of the same picture, checked by size and a byte change.
  struct Case {
    int line;
    CMediaType type;
    size_t bytes;
  };
  const Case cases[] = {
      {ROW, VideoType(MEDIASUBTYPE_YUY2, 320, 180, 16, makeFourCC('Y', 'U', 'Y', '2')), 320 * 180 * 2},
      {ROW, VideoType(MEDIASUBTYPE_UYVY, 320, 180, 16, makeFourCC('U', 'Y', 'V', 'Y')), 320 * 180 * 2},
      {ROW, VideoType(MEDIASUBTYPE_YVYU, 320, 180, 16, makeFourCC('Y', 'V', 'Y', 'U')), 320 * 180 * 2},
      {ROW, VideoType(MEDIASUBTYPE_RGB24, 320, 180, 24), 320 * 180 * 3},
      {ROW, VideoType(MEDIASUBTYPE_RGB555, 320, 180, 16), 320 * 180 * 2},
      {ROW, VideoType(MEDIASUBTYPE_RGB565, 320, 180, 16), 320 * 180 * 2},
  };
  for (const Case& c : cases) {
    Streaming s(c.type);
    ASSERT_EQ(s.Run(), S_OK);
    for (size_t i = 0; i < 3; ++i) ASSERT_EQ(s.SendUnit(i, REFERENCE_TIME(i) * kFrame), S_OK);
    const std::vector<RecordedSample> got = s.sink->Samples();
    ASSERT_EQ(got.size(), 3u) << "line " << c.line;
    EXPECT_EQ(got[0].bytes.size(), c.bytes) << "line " << c.line;
    EXPECT_NE(got[0].bytes, got[2].bytes) << "line " << c.line;
  }
}

// A picture goes out at its own time however far ahead of it it was
// decoded: moved earlier by a share of that lead, pictures decoded ahead (a
// file, time-shift) ran ahead of the sound and of the broadcast's pace.
TEST(Streaming, PicturesGoOutAtTheirOwnTimes) {
  struct Case {
    int line;
    double leadSeconds;
  };
  const Case cases[] = {
      {ROW, 0.4},
      {ROW, 0.9},
      {ROW, 1.2},
      {ROW, -0.2},
  };
  Streaming s(Rgb32Type());
  ASSERT_EQ(s.Run(), S_OK);
  size_t unit = 0;
  for (const Case& c : cases) {
    CRefTime now;
    ASSERT_EQ(s.decoder->StreamTime(now), S_OK);
    const REFERENCE_TIME start = REFERENCE_TIME(now) + REFERENCE_TIME(c.leadSeconds * kSecond);
    s.sink->ClearRecord();
    ASSERT_EQ(s.SendUnit(unit++, start), S_OK);
    const std::vector<RecordedSample> got = s.sink->Samples();
    ASSERT_EQ(got.size(), 1u) << "line " << c.line;
    EXPECT_EQ(got[0].start, start) << "line " << c.line;
    EXPECT_EQ(got[0].stop, start + kFrame) << "line " << c.line;
  }
}

// A repaint (the on-screen text changed while paused) shows the last picture
// again, at its time, in a sample of its own ahead of the next one, which is
// decoded and delivered as ever: each repaint asked for comes, and no
// picture is lost to them.
TEST(Streaming, ARepaintShowsTheLastPictureAgainAndLosesNone) {
  Streaming s(Rgb32Type());
  ASSERT_EQ(s.Run(), S_OK);
  for (size_t i = 0; i < 2; ++i) ASSERT_EQ(s.SendUnit(i, REFERENCE_TIME(i) * kFrame), S_OK);
  ASSERT_EQ(s.quarn->SetOsdText(u"", TRUE), S_OK);
  ASSERT_EQ(s.SendUnit(2, 2 * kFrame), S_OK);
  ASSERT_EQ(s.quarn->SetOsdText(u"", TRUE), S_OK);
  ASSERT_EQ(s.quarn->SetOsdText(u"", TRUE), S_OK);  // asked twice before a picture came: one repaint
  ASSERT_EQ(s.SendUnit(3, 3 * kFrame), S_OK);
  const std::vector<RecordedSample> got = s.sink->Samples();
  const std::vector<std::pair<size_t, REFERENCE_TIME>> expected = {
      {0, 0}, {1, kFrame}, {1, kFrame}, {2, 2 * kFrame}, {2, 2 * kFrame}, {3, 3 * kFrame}};
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].bytes, ExpectedRgb32(Streaming::Pictures()[expected[i].first])) << "sample " << i;
    EXPECT_EQ(got[i].start, expected[i].second) << "sample " << i;
  }
}

TEST(Streaming, PrerollIsDecodedNotDeliveredAndReportedOnce) {
  Streaming s(Rgb32Type());
  ASSERT_EQ(s.Run(), S_OK);
  for (size_t i = 0; i < 3; ++i) ASSERT_EQ(s.SendUnit(i, REFERENCE_TIME(i) * kFrame, true), S_OK);
  for (size_t i = 3; i < 6; ++i) ASSERT_EQ(s.SendUnit(i, REFERENCE_TIME(i) * kFrame), S_OK);
  const std::vector<RecordedSample> got = s.sink->Samples();
  ASSERT_EQ(got.size(), 3u);
  // The P pictures after the preroll decode from the pictures it carried.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i].bytes, ExpectedRgb32(Streaming::Pictures()[3 + i])) << i;
  const std::vector<long> events = s.g.PendingEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), EC_QUALITY_CHANGE), 1);
}

TEST(Streaming, SeekFlushStartsAgainAtTheNextKeyPicture) {
  Streaming s(Rgb32Type());
  ASSERT_EQ(s.Run(), S_OK);
  for (size_t i = 0; i < 4; ++i) ASSERT_EQ(s.SendUnit(i, REFERENCE_TIME(i) * kFrame), S_OK);
  // The next key picture of the stream, as a seek would reach it.
  const std::vector<AccessUnit>& units = GeneratorStream(2).units;
  size_t key = 4;
  while (key < units.size() && !units[key].idr) ++key;
  ASSERT_LT(key + 3, units.size());
  s.sink->ClearRecord();
  s.source->Pin().DeliverBeginFlush();
  s.source->Pin().DeliverEndFlush();
  s.source->Pin().DeliverNewSegment(REFERENCE_TIME(key) * kFrame, REFERENCE_TIME(units.size()) * kFrame, 1.0);
  for (size_t i = key; i < key + 3; ++i) ASSERT_EQ(s.SendUnit(i, REFERENCE_TIME(i - key) * kFrame), S_OK);
  const std::vector<RecordedSample> got = s.sink->Samples();
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i].bytes, ExpectedRgb32(Streaming::Pictures()[key + i])) << i;
  EXPECT_EQ(s.sink->FlushCount(), 1);
  ASSERT_FALSE(s.sink->Segments().empty());
  EXPECT_EQ(s.sink->Segments().back(), REFERENCE_TIME(key) * kFrame);
}

TEST(Streaming, DamagedSamplesAreSkippedAndStreamingGoesOn) {
  Streaming s(Rgb32Type());
  ASSERT_EQ(s.Run(), S_OK);
  const std::vector<AccessUnit>& units = GeneratorStream(2).units;
  ASSERT_EQ(s.SendUnit(0, 0), S_OK);
  struct Damage {
    int line;
    Bytes data;
  };
  Bytes overwritten = units[1].data;
  std::fill(overwritten.begin() + long(overwritten.size() / 3), overwritten.end(), 0x5A);
  Bytes cut = units[2].data;
  cut.resize(cut.size() / 3);
  const Damage damages[] = {{ROW, Bytes(4000, 0x5A)}, {ROW, overwritten}, {ROW, cut}, {ROW, Bytes(3, 0)}};
  REFERENCE_TIME start = kFrame;
  for (const Damage& d : damages) {
    CUnitSource::Unit unit{d.data, true, start, start + kFrame, false};
    EXPECT_EQ(s.source->Send(unit), S_OK) << "line " << d.line;
    start += kFrame;
  }
  // Every later sample still gives a picture.
  s.sink->ClearRecord();
  for (size_t i = 3; i < 8; ++i) ASSERT_EQ(s.SendUnit(i, REFERENCE_TIME(i) * kFrame), S_OK);
  EXPECT_EQ(s.sink->SampleCount(), 5u);
}

TEST(Streaming, OutputHeightsItCannotServeSkipEverySample) {
  // Without the coded-height mend the output would follow the input's 192
  // rows: then not one picture would ever be shown.
  struct Case {
    int line;
    int height;
    size_t delivered;
  };
  const Case cases[] = {{ROW, 180, 4}, {ROW, 192, 0}, {ROW, 200, 0}, {ROW, -180, 4}};
  for (const Case& c : cases) {
    DecoderGraph graph(H264Type(320, 180));
    ASSERT_EQ(graph.ConnectInput(), S_OK);
    const CMediaType out = Rgb32Type(c.height);
    ASSERT_EQ(graph.ConnectOutput(&out), S_OK) << "line " << c.line;
    CMediaType pinType = out;
    EXPECT_EQ(graph.decoder->SetMediaType(PINDIR_OUTPUT, &pinType), c.delivered ? S_OK : S_FALSE) << "line " << c.line;
    EXPECT_EQ(graph.decoder->outputSizeUnsupported(), c.delivered == 0) << "line " << c.line;
    ASSERT_EQ(graph.g.control->Run(), S_OK);
    for (size_t i = 0; i < 4; ++i) {
      const AccessUnit& u = GeneratorStream(2).units[i];
      CUnitSource::Unit unit{u.data, true, REFERENCE_TIME(i) * kFrame, REFERENCE_TIME(i + 1) * kFrame, u.idr};
      EXPECT_EQ(graph.source->Send(unit), S_OK);
    }
    EXPECT_EQ(graph.sink->SampleCount(), c.delivered) << "line " << c.line;
  }
}

TEST(Streaming, InputTypeChangesOnSamples) {
  Streaming s(Rgb32Type(), H264Type(320, 180));
  ASSERT_EQ(s.Run(), S_OK);
  ASSERT_EQ(s.SendUnit(0, 0), S_OK);
  // The coded height announced mid-stream: still 180 rows out.
  const CMediaType coded = H264Type(320, 192);
  const AccessUnit& u = GeneratorStream(2).units[1];
  CUnitSource::Unit unit{u.data, true, kFrame, 2 * kFrame, u.idr, false, false, &coded};
  EXPECT_EQ(s.source->Send(unit), S_OK);
  EXPECT_EQ(s.decoder->inputHeight(), 180);
  ASSERT_EQ(s.sink->SampleCount(), 2u);
  EXPECT_EQ(s.sink->Samples()[1].bytes, ExpectedRgb32(Streaming::Pictures()[1]));
  // A type it cannot decode is refused and ends the stream with an error.
  CMediaType foreign = VideoType(MEDIASUBTYPE_H264, 320, 180, 24, makeFourCC('X', 'V', 'I', 'D'));
  CUnitSource::Unit refused{u.data, true, 2 * kFrame, 3 * kFrame, false, false, false, &foreign};
  EXPECT_EQ(s.source->Send(refused), VFW_E_INVALIDMEDIATYPE);
  const std::vector<long> events = s.g.PendingEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), EC_ERRORABORT), events.end());
}

// Samples handed to Transform directly: types that come on output samples,
// and samples with nothing to show.
struct DirectTransform : ::testing::Test {
  DirectTransform() : graph(H264Type(320, 192)) {
    EXPECT_EQ(graph.ConnectInput(), S_OK);
    const CMediaType rgb = Rgb32Type();
    EXPECT_EQ(graph.ConnectOutput(&rgb), S_OK);
  }
  HRESULT Transform(const Bytes& data, CMediaSample& out, bool sync = true) {
    std::vector<BYTE> copy(data.begin(), data.end());
    CMediaSample in(u"in", nullptr, nullptr, copy.data(), long(copy.size()));
    in.SetActualDataLength(long(copy.size()));
    REFERENCE_TIME start = 0, stop = kFrame;
    in.SetTime(&start, &stop);
    in.SetSyncPoint(sync);
    return graph.decoder->Transform(&in, &out);
  }
  DecoderGraph graph;
  std::vector<BYTE> buffer = std::vector<BYTE>(320 * 240 * 4, 0xA5);
};

TEST_F(DirectTransform, TypesOnOutputSamples) {
  struct Case {
    int line;
    CMediaType type;
    HRESULT expected;
    size_t written;
  };
  const Case cases[] = {
      {ROW, VideoType(MEDIASUBTYPE_RGB24, 320, 180, 24), S_OK, 320 * 180 * 3},
      {ROW, VideoType(MEDIASUBTYPE_RGB32, 320, -180, 32), S_OK, 320 * 180 * 4},
      {ROW, VideoType(MEDIASUBTYPE_RGB32, 320, 240, 32), S_OK, 320 * 240 * 4},
      {ROW, VideoType(MEDIASUBTYPE_RGB32, 320, 200, 32), S_FALSE, 0},
      {ROW, VideoType(MEDIASUBTYPE_H264, 320, 180, 24), S_FALSE, 0},
  };
  const Bytes& key = GeneratorStream(2).units[0].data;
  for (const Case& c : cases) {
    CMediaSample out(u"out", nullptr, nullptr, buffer.data(), long(buffer.size()));
    out.SetMediaType(const_cast<CMediaType*>(&c.type));
    EXPECT_EQ(Transform(key, out), c.expected) << "line " << c.line;
    if (c.written) {
      EXPECT_EQ(size_t(out.GetActualDataLength()), c.written) << "line " << c.line;
    }
  }
}

TEST_F(DirectTransform, NothingToShowIsBlack) {
  CMediaSample out(u"out", nullptr, nullptr, buffer.data(), long(buffer.size()));
  EXPECT_EQ(Transform(GeneratorStream(2).units[0].data, out), S_OK);
  std::fill(buffer.begin(), buffer.end(), BYTE(0xA5));
  EXPECT_EQ(Transform(Bytes(), out), S_OK);  // an empty sample
  EXPECT_EQ(size_t(out.GetActualDataLength()), size_t(320 * 180 * 4));
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 320 * 180 * 4, [](BYTE b) { return b == 0; }));
  // YUY2: luma 16 and chroma 128.
  CMediaType yuy2 = VideoType(MEDIASUBTYPE_YUY2, 320, 180, 16, makeFourCC('Y', 'U', 'Y', '2'));
  out.SetMediaType(&yuy2);
  std::fill(buffer.begin(), buffer.end(), BYTE(0xA5));
  EXPECT_EQ(Transform(Bytes(), out), S_OK);
  for (size_t i = 0; i < 320 * 180 * 2; ++i) ASSERT_EQ(buffer[i], (i & 1) ? 128 : 16) << i;
}

}  // namespace
