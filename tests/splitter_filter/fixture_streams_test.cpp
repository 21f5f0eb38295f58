// Streams with one deliberate oddity each, through the whole filter: what
// the oracles and the generator's truth say must come out, does.
#include "parse/splitter_events.h"
#include "splitter_test_support.h"
#include "testreaders.h"

namespace {

// Runs one odd stream per table row through the whole splitter graph and compares what reaches the
// sinks with outside answers: FFmpeg's copy of the sound, ffprobe's list of video packets and the
// generator's own caption count. The tweak is handed to the generator to change its options, and
// the name serves both the generated stream and the test.
struct Fixture {
  const char* name;
  void (*tweak)(broadcast::StreamOptions&);
  bool captionsDelivered;
};

// The lambdas capture nothing, which lets them convert to the plain function pointer in the
// struct. In the overlong loop row the sound and pictures must still come out whole, but no
// caption event may.
const Fixture kFixtures[] = {
    {"stereo", [](broadcast::StreamOptions& o) { o.audioChannels = 2; }, true},
    {"packets-192", [](broadcast::StreamOptions& o) { o.packetSize = 192; }, true},
    {"packets-204", [](broadcast::StreamOptions& o) { o.packetSize = 204; }, true},
    {"four-byte-aud", [](broadcast::StreamOptions& o) { o.fourByteAudPictures = 3; }, true},
    {"repeated-video-pts", [](broadcast::StreamOptions& o) { o.repeatedVideoPts = 3; }, true},
    {"audio-pts-drop", [](broadcast::StreamOptions& o) { o.audioPtsDropAt = 2; }, true},
    {"caption-group-b", [](broadcast::StreamOptions& o) { o.captionStyle.groupSet = 1; }, true},
    {"caption-with-time", [](broadcast::StreamOptions& o) { o.captionStyle.withTime = true; }, true},
    {"caption-overlong-loop", [](broadcast::StreamOptions& o) { o.captionStyle.overlongLoop = true; }, false},
};

class FixtureStreamTest : public SplitterGraphTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(FixtureStreamTest, ComesOutAsTheOraclesAndTheTruthSay) {
  const Fixture& fixture = GetParam();
  const GeneratedTs& ts = Generated(fixture.name, 4, fixture.tweak);
  HRESULT hr = S_OK;
  auto* source = new CTestFileSource(&hr);
  source->SetData(ts.bytes, MEDIASUBTYPE_MPEG2_TRANSPORT);
  Build(source, false);
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitForComplete(kPatienceMs));
  CollectEvents(0);

  ByteVector audio;
  // The samples are joined first, so the check covers the bytes and their order, not where the
  // splitter cuts the sound into samples.
  for (const RecordedSample& s : audioSink_->Samples()) audio.insert(audio.end(), s.bytes.begin(), s.bytes.end());
  ByteVector expected = FfmpegAudioBytes(ts.path);
  size_t same = 0;
  while (same < audio.size() && same < expected.size() && audio[same] == expected[same]) ++same;
  EXPECT_TRUE(audio == expected) << audio.size() << " bytes of sound, " << expected.size() << " expected, " << same
                                 << " the same";

  std::vector<ProbedPacket> units = FfprobeVideo(ts.path);
  std::vector<RecordedSample> video = videoSink_->Samples();
  // The counts must match before the loop below uses one index for both lists.
  ASSERT_EQ(video.size(), units.size());
  for (size_t i = 0; i < video.size(); ++i) ExpectOneAccessUnit(video[i], units[i], i);
  // The times must rise strictly, so a PTS repeated in the stream may not give two samples the
  // same start.
  for (size_t i = 1; i < video.size(); ++i) EXPECT_GT(video[i].start, video[i - 1].start) << "access unit " << i;

  size_t statements = std::stoul(ts.truth.Get("caption.count"));
  EXPECT_EQ(EventsOf(EC_OLE_EVENT).size(), fixture.captionsDelivered ? statements : 0u);
  // Sound that drops back a few frames once keeps its times: no re-basing.
  EXPECT_EQ(EventsOf(EC_DELIVERY_RESTART).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureStreamTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                           std::string name = info.param.name;
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so packets-192 becomes packets_192.
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
