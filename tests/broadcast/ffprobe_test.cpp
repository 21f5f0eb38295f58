// ffprobe, an independent reader, opens every kind of stream the generator writes without an
// error and finds the programme, PIDs, codecs, picture size, frame count and length intended.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "fixture_set.h"
#include "test_support.h"
#include "ts_scan.h"

using namespace broadcasttest;

namespace {

// Base 0 lets one helper read both decimal values and the 0x-prefixed ones SetHex writes. A key
// the truth file lacks reads as "", on which stoll throws, so a misspelt key fails the test
// instead of comparing as zero.
int64_t TruthNumber(const broadcast::TruthFile& t, const std::string& key) { return std::stoll(t.Get(key), nullptr, 0); }

// ffprobe gives a stream's PID as hexadecimal text in "id", hence base 16, which also accepts a 0x
// prefix. The result points into `streams`, so the Probe that owns the JSON has to outlive it;
// nullptr means no stream has that PID.
const testjson::Value* StreamWithPid(const testjson::Value& streams, int64_t pid) {
  for (size_t i = 0; i < streams.size(); ++i)
    if (std::stoll(streams[i]["id"].text, nullptr, 16) == pid) return &streams[i];
  return nullptr;
}

// Compares what ffprobe found with the truth; `framesExact` is false where packets were damaged on purpose.
void ExpectProbeMatchesTruth(const std::string& path, const broadcast::TruthFile& t, bool framesExact) {
  SCOPED_TRACE(path);
  Probe probe = RunFfprobe(path);
  // ASSERT leaves only this helper, not the calling test, so one unreadable file does not keep the
  // loops below from checking the remaining ones.
  ASSERT_EQ(probe.exitCode, 0);
  EXPECT_EQ(probe.errors, "");
  const testjson::Value& programs = probe.json["programs"];
  // Indexing an empty array throws from items.at, so the count is asserted before programs[0] is
  // touched.
  ASSERT_GE(programs.size(), 1u);
  const testjson::Value& program = programs[0];
  EXPECT_EQ(std::stoll(program["program_id"].text), TruthNumber(t, "service_id"));
  EXPECT_EQ(std::stoll(program["pmt_pid"].text), TruthNumber(t, "pmt_pid"));
  EXPECT_EQ(std::stoll(program["pcr_pid"].text), TruthNumber(t, "pcr_pid"));

  const testjson::Value& streams = probe.json["streams"];
  const testjson::Value* video = StreamWithPid(streams, TruthNumber(t, "stream.video.pid"));
  ASSERT_NE(video, nullptr);
  EXPECT_EQ((*video)["codec_name"].text, "h264");
  EXPECT_EQ((*video)["profile"].text, "Constrained Baseline");
  EXPECT_EQ((*video)["width"].text, t.Get("stream.video.width"));
  EXPECT_EQ((*video)["height"].text, t.Get("stream.video.height"));
  if (framesExact) {
    // A jump or repetition in the time stamps makes ffprobe guess another frame rate.
    EXPECT_EQ((*video)["r_frame_rate"].text, t.Get("stream.video.fps") + "/1");
    EXPECT_EQ((*video)["nb_read_frames"].text, t.Get("stream.video.frames"));
    EXPECT_NEAR(std::stod((*video)["duration"].text), static_cast<double>(TruthNumber(t, "duration_seconds")), 0.01);
  }

  // After a PMT change the sound is looked up on the PID it moved to. Get returns "" for a key
  // that is not set, so an empty string here means the audio kept its PID.
  const int64_t audioPid = t.Get("fault.moved_audio_pid").empty() ? TruthNumber(t, "stream.audio.pid") : TruthNumber(t, "fault.moved_audio_pid");
  const testjson::Value* audio = StreamWithPid(streams, audioPid);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ((*audio)["codec_name"].text, "aac");
  EXPECT_EQ((*audio)["profile"].text, "LC");
  EXPECT_EQ((*audio)["sample_rate"].text, t.Get("stream.audio.sample_rate"));
  EXPECT_EQ((*audio)["channels"].text, t.Get("stream.audio.channels"));
  // With a moved PID the sound is spread over two PIDs, and the count of one stream entry cannot
  // be held against the total.
  if (framesExact && t.Get("fault.moved_audio_pid").empty()) {
    EXPECT_EQ((*audio)["nb_read_frames"].text, t.Get("stream.audio.frames"));
  }

  EXPECT_NE(StreamWithPid(streams, TruthNumber(t, "stream.caption.pid")), nullptr);
  // ffprobe's start time is the first PTS of the earliest stream.
  EXPECT_NEAR(std::stod(probe.json["format"]["start_time"].text), static_cast<double>(TruthNumber(t, "stream.video.first_pts")) / 90000,
              0.001);
}

}  // namespace

TEST(Ffprobe, ReadsTheSampleBroadcast) {
  int streams = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SampleBroadcastFolder())) {
    if (entry.path().extension() != ".ts") continue;
    std::string truthPath = entry.path().string();
    // The extension was checked just above, so the last three characters are exactly ".ts":
    // "a/b.ts" becomes "a/b.truth".
    truthPath.replace(truthPath.size() - 3, 3, ".truth");
    tsscan::Bytes truthBytes = tsscan::ReadFile(truthPath);
    ExpectProbeMatchesTruth(entry.path().string(), broadcast::TruthFile::Parse(std::string(truthBytes.begin(), truthBytes.end())), true);
    ++streams;
  }
  // An empty folder would pass the loop without comparing anything; the count rules that out.
  EXPECT_GE(streams, 3);
}

TEST(Ffprobe, ReadsEveryStandardFixture) {
  for (const broadcast::NamedFixture& f : broadcast::StandardFixtures(ShortOptions())) {
    Written w = Generate(f.name + ".ts", f.options);
    if (f.options.withoutPat) {
      // ffprobe finds programmes through the PAT only, so without it there is none to compare.
      Probe probe = RunFfprobe(w.path);
      // Even without a programme the file still has to open with no message from ffprobe.
      EXPECT_EQ(probe.exitCode, 0) << f.name;
      EXPECT_EQ(probe.errors, "") << f.name;
      continue;
    }
    ExpectProbeMatchesTruth(w.path, w.stream.truth, f.framesIntact);
  }
}

// Checks the files already in the build's fixture folder rather than generating new ones. The
// index must hold the fixture names in the order of StandardFixtures, one per line with a final
// newline, so a missing, extra or reordered name fails; for the streams and truth files only their
// existence is checked.
TEST(Ffprobe, TheBuildWritesTheStandardFixtures) {
  const std::string folder = std::string(PELKO_BROADCAST_FIXTURES_DIR);
  tsscan::Bytes index = tsscan::ReadFile(folder + "/fixtures.txt");
  std::string expected;
  for (const broadcast::NamedFixture& f : broadcast::StandardFixtures(ShortOptions())) {
    expected += f.name + "\n";
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + f.name + ".ts")) << f.name;
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + f.name + ".truth")) << f.name;
  }
  EXPECT_EQ(std::string(index.begin(), index.end()), expected);
}
