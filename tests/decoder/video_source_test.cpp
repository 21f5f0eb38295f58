// H.264 access units from the real splitter decode to the pictures ffmpeg
// decodes from the same stream; the source's sync-point, preroll, padding
// and flush rules.
#include <gtest/gtest.h>

#include <streams.h>

#include <filesystem>

#include "ColorSpace.h"
#include "OutputFormat.h"
#include "TcolorConverter.h"
#include "TglobalSettingsVideo.h"
#include "TvideoSource.h"
#include "TvideoSourceLibavcodec.h"
#include "TvideoSourceUncompressed.h"
#include "decoded_streams.h"
#include "test_support.h"

namespace {

const DWORD kH264 = makeFourCC('H', '2', '6', '4');

struct Sample {
  explicit Sample(bool sync, bool preroll = false) : sample(nullptr, nullptr, nullptr) {
    sample.SetSyncPoint(sync);
    sample.SetPreroll(preroll);
  }
  CMediaSample sample;
};

std::unique_ptr<TvideoSource> OpenH264(int width, int height) {
  return TvideoSource::create(nullptr, nullptr, CODEC_ID_H264, kH264, width, height);
}

struct Decoded {
  int result;
  bool got;
  int used;
};

Decoded Decode(TvideoSource& source, const Bytes& unit, bool sync, bool preroll = false) {
  Sample s(sync, preroll);
  Decoded d{};
  d.result = source.decode(nullptr, unit.data(), int(unit.size()), &d.used, &d.got, &s.sample);
  return d;
}

// Decodes every unit with sync points where the IDR pictures are.
std::vector<Bytes> DecodeAll(TvideoSource& source, const TestStream& stream) {
  std::vector<Bytes> pictures;
  for (const AccessUnit& u : stream.units) {
    const Decoded d = Decode(source, u.data, u.idr);
    EXPECT_EQ(d.result, 0);
    if (d.result == 0) {
      EXPECT_EQ(d.used, int(u.data.size()));
    }
    if (d.got) pictures.push_back(Planes420(*source.lastPicture()));
  }
  return pictures;
}

TEST(VideoSource, PicturesEqualFfmpegsBitForBit) {
  const TestStream* streams[] = {&GeneratorStream(), &FfmpegStream(320, 180), &FfmpegStream(320, 240)};
  for (const TestStream* s : streams) {
    SCOPED_TRACE(s->path);
    ASSERT_FALSE(s->units.empty());
    auto source = OpenH264(s->width, s->height);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->name(), CString(u"libavcodec h264"));
    const std::vector<Bytes> ours = DecodeAll(*source, *s);
    const std::vector<Bytes> theirs = FfmpegPictures(*s);
    EXPECT_EQ(int(ours.size()), FfprobeFrameCount(*s));
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) ASSERT_TRUE(ours[i] == theirs[i]) << "picture " << i;
    const Tpicture& last = *source->lastPicture();
    EXPECT_EQ(last.csp, uint32_t(CSP_420P));
    EXPECT_EQ(last.rectFull.dx, s->width);
    EXPECT_EQ(last.rectFull.dy, s->height);
    EXPECT_EQ(last.fieldType, FIELD_TYPE_PROGRESSIVE);
    EXPECT_TRUE(last.readOnly[0]);
    // For a look: the last picture as the viewer would get it.
    std::vector<uint8_t> rgb(size_t(s->width) * s->height * 4);
    const PictureAdjustCoeffs neutral = PictureAdjustCoeffs::neutral();
    TcolorConverter converter(nullptr, s->width, s->height, &neutral);
    const uint8_t* planes[3] = {last.data[0], last.data[1], last.data[2]};
    uint8_t* out[3] = {rgb.data(), nullptr, nullptr};
    const ptrdiff_t outStride[3] = {s->width * 4, 0, 0};
    converter.convert(last.csp, planes, last.stride, s->height, CSP_RGB32, out, outStride);
    SaveRgb32Png(ArtifactPath(std::filesystem::path(s->path).stem().string() + ".png"), rgb.data(), s->width, s->height);
  }
}

// A picture stays readable after the decoder has moved on: the filter keeps
// the current and the previous picture.
TEST(VideoSource, KeptPicturesOutliveLaterDecodes) {
  const TestStream& s = FfmpegStream(320, 240);
  auto source = OpenH264(s.width, s.height);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(Decode(*source, s.units[0].data, true).got, true);
  const Tpicture first = *source->lastPicture();
  const Bytes before = Planes420(first);
  for (size_t i = 1; i < 6; ++i) Decode(*source, s.units[i].data, s.units[i].idr);
  EXPECT_EQ(Planes420(first), before);
  EXPECT_EQ(before, FfmpegPictures(s)[0]);
}

TEST(VideoSource, NothingBeforeTheFirstSyncPoint) {
  const TestStream& s = FfmpegStream(320, 180);
  auto source = OpenH264(s.width, s.height);
  ASSERT_NE(source, nullptr);
  // The stream joined after its first IDR picture: P pictures first.
  size_t i = 1;
  for (; i < s.units.size() && !s.units[i].idr; ++i) {
    const Decoded d = Decode(*source, s.units[i].data, false);
    EXPECT_EQ(d.result, 0) << i;
    EXPECT_FALSE(d.got) << i;
    EXPECT_EQ(d.used, -1) << i;
  }
  // A preroll sample before it is refused outright.
  EXPECT_EQ(Decode(*source, s.units[1].data, false, true).result, 1);
  ASSERT_LT(i, s.units.size());
  const Decoded d = Decode(*source, s.units[i].data, true);
  EXPECT_EQ(d.result, 0);
  EXPECT_TRUE(d.got);
  EXPECT_EQ(source->lastPicture()->frameType, FRAME_TYPE_I);
  EXPECT_EQ(Planes420(*source->lastPicture()), FfmpegPictures(s)[i]);
}

TEST(VideoSource, PrerollNonIPicturesAreDropped) {
  const TestStream& s = FfmpegStream(320, 180);
  auto source = OpenH264(s.width, s.height);
  ASSERT_NE(source, nullptr);
  const Decoded key = Decode(*source, s.units[0].data, true, true);
  EXPECT_EQ(key.result, 0);
  EXPECT_TRUE(key.got);  // an I picture passes even in preroll
  const Decoded p = Decode(*source, s.units[1].data, false, true);
  EXPECT_EQ(p.result, 1);
  EXPECT_FALSE(p.got);
  // The P picture was still decoded: the next one follows on correctly.
  const Decoded next = Decode(*source, s.units[2].data, false);
  ASSERT_TRUE(next.got);
  EXPECT_EQ(source->lastPicture()->frameType, FRAME_TYPE_P);
  EXPECT_EQ(Planes420(*source->lastPicture()), FfmpegPictures(s)[2]);
}

TEST(VideoSource, ScratchBufferGrowsAndEndsInZeroPadding) {
  const TestStream& s = FfmpegStream(320, 240);
  auto source = OpenH264(s.width, s.height);
  ASSERT_NE(source, nullptr);
  auto& libav = static_cast<TvideoSourceLibavcodec&>(*source);
  EXPECT_EQ(TvideoSourceLibavcodec::kPadding, 64u);
  size_t largest = 0;
  for (const AccessUnit& u : s.units) {
    const size_t before = libav.scratch().size();
    Decode(*source, u.data, u.idr);
    const std::vector<uint8_t>& scratch = libav.scratch();
    largest = std::max(largest, u.data.size());
    EXPECT_EQ(scratch.size(), std::max(before, u.data.size() + 64));
    EXPECT_EQ(scratch.size(), largest + 64);
    for (size_t k = 0; k < 64; ++k) ASSERT_EQ(scratch[u.data.size() + k], 0) << k;
  }
}

TEST(VideoSource, DecodingRestartsCleanlyAfterFlush) {
  const TestStream& s = GeneratorStream();
  auto source = OpenH264(s.width, s.height);
  ASSERT_NE(source, nullptr);
  for (size_t i = 0; i < 10; ++i) Decode(*source, s.units[i].data, s.units[i].idr);
  EXPECT_TRUE(source->flush());
  EXPECT_EQ(DecodeAll(*source, s), FfmpegPictures(s));
}

TEST(VideoSource, DamagedUnitsSkipTheirSample) {
  const TestStream& s = FfmpegStream(320, 180);
  auto source = OpenH264(s.width, s.height);
  ASSERT_NE(source, nullptr);
  Decode(*source, s.units[0].data, true);
  // Truncated and garbled units: decoded or refused, never read beyond.
  for (size_t i = 1; i < 8; ++i) {
    Bytes cut(s.units[i].data.begin(), s.units[i].data.begin() + long(s.units[i].data.size() / 3));
    const Decoded d = Decode(*source, cut, false);
    EXPECT_TRUE(d.result == 0 || d.result == 1);
    Bytes garbage(s.units[i].data.size(), 0xFF);
    Decode(*source, garbage, true);
  }
  // An empty sample sends nothing and ends nothing.
  EXPECT_EQ(Decode(*source, {}, false).result, 0);
  source->flush();
  EXPECT_EQ(Decode(*source, s.units[0].data, true).got, true);
  EXPECT_EQ(Planes420(*source->lastPicture()), FfmpegPictures(s)[0]);
}

// The pictures ffmpeg decodes from units written one after another as a raw
// H.264 stream, each as ffmpeg's decoder puts it out.
std::vector<Bytes> FfmpegPicturesOf(const std::vector<Bytes>& units, int width, int height, const std::string& name) {
  Bytes stream;
  for (const Bytes& u : units) stream.insert(stream.end(), u.begin(), u.end());
  const std::string path = ArtifactPath(name + ".h264");
  WriteBytes(path, stream);
  const std::string raw =
      RunCommand("ffmpeg -v quiet -f h264 -i " + path + " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p -");
  const size_t size = size_t(width) * height * 3 / 2;
  std::vector<Bytes> pictures;
  for (size_t at = 0; at + size <= raw.size(); at += size)
    pictures.emplace_back(raw.begin() + long(at), raw.begin() + long(at + size));
  return pictures;
}

// A unit cut short and a later one with its slice data garbled: the pictures
// that depend on them are held back, and from the next IDR picture on each
// picture is the one ffmpeg decodes from the same damaged stream.
TEST(VideoSource, AfterDamagedUnitsThePicturesFromTheNextIdrOnAreFfmpegs) {
  const TestStream& s = FfmpegStream(320, 180);
  size_t nextIdr = 4;
  while (nextIdr < s.units.size() && !s.units[nextIdr].idr) ++nextIdr;
  ASSERT_LT(nextIdr + 3, s.units.size());
  std::vector<Bytes> units;
  for (const AccessUnit& u : s.units) units.push_back(u.data);
  units[2].resize(units[2].size() / 2);
  Bytes& garbled = units[4];
  for (size_t i = garbled.size() / 3; i < garbled.size(); i += 7) garbled[i] ^= 0x5A;

  auto source = OpenH264(s.width, s.height);
  ASSERT_NE(source, nullptr);
  std::vector<Bytes> ours;
  size_t firstFromIdr = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    if (i == nextIdr) firstFromIdr = ours.size();
    const Decoded d = Decode(*source, units[i], s.units[i].idr);
    if (d.got) {
      ours.push_back(Planes420(*source->lastPicture()));
      // Nothing between the damage and the IDR picture is shown.
      EXPECT_TRUE(i < 2 || i >= nextIdr) << "unit " << i;
    }
  }
  const std::vector<Bytes> theirs = FfmpegPicturesOf(units, s.width, s.height, "damaged-units");
  const size_t fromIdr = ours.size() - firstFromIdr;
  ASSERT_EQ(fromIdr, s.units.size() - nextIdr);
  ASSERT_GE(theirs.size(), fromIdr);
  for (size_t k = 0; k < fromIdr; ++k)
    EXPECT_TRUE(ours[firstFromIdr + k] == theirs[theirs.size() - fromIdr + k]) << "picture " << k << " from the IDR";
}

TEST(VideoSource, CreationByCodecId) {
  EXPECT_EQ(TvideoSource::create(nullptr, nullptr, 0, kH264, 320, 240), nullptr);
  EXPECT_EQ(TvideoSource::create(nullptr, nullptr, 5, kH264, 320, 240), nullptr);  // no decoder for it
  EXPECT_EQ(TvideoSource::create(nullptr, nullptr, 200, kH264, 320, 240), nullptr);
  EXPECT_EQ(TvideoSource::create(nullptr, nullptr, 110, 0, 320, 240), nullptr);
  auto h264 = OpenH264(320, 240);
  ASSERT_NE(h264, nullptr);
  EXPECT_EQ(h264->codecId(), 28);
  EXPECT_EQ(h264->visibleRect(), (Trect{0, 0, 320, 240, 1, 1}));
}

TEST(VideoSource, UncompressedFramesAreWrappedInPlace) {
  struct Row {
    int codec;
    uint32_t csp;
    int stride;
  } rows[] = {
      {101, CSP_YUY2, 2 * 33},
      {102, CSP_FLAG_VFLIP | CSP_RGB24, 100},  // (33 x 24 + 31) / 8 = 102, down to 100
      {103, CSP_FLAG_VFLIP | CSP_RGB32, 132},
      {104, CSP_FLAG_VFLIP | CSP_RGB555, 68},
      {105, CSP_FLAG_VFLIP | CSP_RGB565, 68},
      {106, CSP_FLAG_PLANES_FROM_BASE | CSP_420P, 33},
      {107, CSP_YVYU, 66},
      {108, CSP_UYVY, 66},
      {109, CSP_FLAG_PLANES_FROM_BASE | CSP_FLAG_SWAP_UV | CSP_420P, 33},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.codec);
    auto source = TvideoSource::create(nullptr, nullptr, r.codec, 0, 33, 10);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->name(), CString(u"uncompressed"));
    auto& raw = static_cast<TvideoSourceUncompressed&>(*source);
    EXPECT_EQ(raw.inputCsp(), r.csp);
    EXPECT_EQ(raw.inputStride(), r.stride);
    Bytes frame(size_t(r.stride) * 10 * 2, 7);
    int used = 0;
    bool got = false;
    Sample sample(true);
    ASSERT_EQ(source->decode(nullptr, frame.data(), int(frame.size()), &used, &got, &sample.sample), 0);
    EXPECT_TRUE(got);
    EXPECT_EQ(used, int(frame.size()));
    const Tpicture& p = *source->lastPicture();
    EXPECT_EQ(p.data[0], frame.data());
    EXPECT_EQ(p.stride[0], r.stride);
    EXPECT_EQ(p.frameType, FRAME_TYPE_I);
    EXPECT_TRUE(p.readOnly[0]);
    // A frame too short for its format is skipped rather than read past.
    EXPECT_EQ(source->decode(nullptr, frame.data(), r.stride * 5, &used, &got, &sample.sample), 1);
  }
}

}  // namespace
