// A live stream (the live total, bytes arriving at the broadcast's rate)
// through the splitter in live mode, as the player builds it.
#include <sys/resource.h>

#include <cstring>

#include "kernel/clock.h"
#include "parse/splitter_events.h"
#include "splitter_test_support.h"

namespace {

constexpr REFERENCE_TIME kTolerance = 10000;  // 1 ms
constexpr LONGLONG kBytesPerSecond = 270 * 188;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class LiveStreamTest : public SplitterGraphTest {
 protected:
  // Plays the stream live until all of it has arrived and the sinks have
  // had time to take what the splitter can cut from it.
  CLiveTsSource* PlayWhole(const GeneratedTs& ts) {
    HRESULT hr = S_OK;
    auto* source = new CLiveTsSource(ts.bytes, kBytesPerSecond, &hr);
    Build(source, true);
    EXPECT_EQ(control_->Run(), S_OK);
    while (source->Stream().Available() < static_cast<LONGLONG>(ts.bytes.size())) CollectEvents(100);
    // What arrived last is cut within a few demux steps.
    size_t before = 0;
    do {
      before = videoSink_->SampleCount() + audioSink_->SampleCount();
      CollectEvents(500);
    } while (videoSink_->SampleCount() + audioSink_->SampleCount() != before);
    return source;
  }
};

TEST_F(LiveStreamTest, OneAccessUnitPerSampleTimedFromTheFirstPacketAndAudioAsFfmpegCopiesIt) {
  const GeneratedTs& ts = Generated("live", 5);
  PlayWhole(ts);

  std::vector<ProbedPacket> units = FfprobeVideo(ts.path);
  std::vector<RecordedSample> video = videoSink_->Samples();
  // Video PES packets are unbounded: the last one is whole only when the
  // next begins, and the unit before it ends where the last one starts. So
  // two units wait at the live edge; none is lost or merged.
  ASSERT_GE(video.size() + 2, units.size());
  ASSERT_LE(video.size(), units.size());
  ASSERT_FALSE(video.empty());
  EXPECT_TRUE(video.front().syncPoint);
  for (size_t i = 0; i < video.size(); ++i) {
    ASSERT_TRUE(video[i].hasTime) << i;
    REFERENCE_TIME expected = video.front().start + (units[i].pts - units.front().pts) * 1000 / 9;
    EXPECT_NEAR(video[i].start, expected, kTolerance) << "access unit " << i;
    ExpectOneAccessUnit(video[i], units[i], i);
  }
  // The time line starts with the stream's first timed packet.
  EXPECT_LE(video.front().start, kSecond / 2);

  ByteVector audio;
  for (const RecordedSample& s : audioSink_->Samples()) audio.insert(audio.end(), s.bytes.begin(), s.bytes.end());
  ByteVector expected = FfmpegAudioBytes(ts.path);
  ASSERT_GE(audio.size(), expected.size() * 9 / 10);
  ASSERT_LE(audio.size(), expected.size());
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), expected.begin()));
}

TEST_F(LiveStreamTest, TheBroadcastTimeCaptionsAndEpgArriveAsGraphEvents) {
  const GeneratedTs& ts = Generated("live", 5);
  PlayWhole(ts);
  CollectEvents(0);

  std::vector<SplitterEvent> times = EventsOf(EC_BROADCAST_TIME);
  int tots = std::stoi(ts.truth.Get("tot.count"));
  ASSERT_EQ(static_cast<int>(times.size()), tots);
  for (int i = 0; i < tots; ++i) {
    ASSERT_EQ(times[i].param2.size(), 17u);
    SYSTEMTIME time{};
    std::memcpy(&time, times[i].param2.data(), sizeof(time));
    char text[48];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    EXPECT_EQ(text, ts.truth.Get("tot." + std::to_string(i) + ".time"));
    EXPECT_EQ(time.wDayOfWeek, 0);
    EXPECT_EQ(time.wMilliseconds, 0);
  }

  std::vector<SplitterEvent> captions = EventsOf(EC_OLE_EVENT);
  int count = std::stoi(ts.truth.Get("caption.count"));
  ASSERT_EQ(static_cast<int>(captions.size()), count);
  for (int i = 0; i < count; ++i) {
    ByteVector units = FromHex(ts.truth.Get("caption." + std::to_string(i) + ".units"));
    units.push_back(0);
    EXPECT_EQ(DecodeCaption(captions[i]).units, units) << i;
  }
  EXPECT_FALSE(EventsOf(EC_EPG_EVENT).empty());
  EXPECT_GE(EventsOf(EC_DELIVERY_RESTART).size(), 1u);
  EXPECT_TRUE(EventsOf(EC_RESYNC_SEEK).empty());
}

TEST_F(LiveStreamTest, TheDemuxThreadSleepsWhileNoDataComes) {
  const GeneratedTs& ts = Generated("live", 5);
  HRESULT hr = S_OK;
  auto* source = new CLiveTsSource(ts.bytes, kBytesPerSecond, &hr);
  Build(source, true);
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(videoSink_->WaitForSamples(5, kPatienceMs));
  source->Stream().Freeze();
  CollectEvents(300);

  double cpuBefore = ProcessCpuSeconds();
  uint64_t wallBefore = PelkoNow();
  CollectEvents(1000);
  double cpu = ProcessCpuSeconds() - cpuBefore;
  double wall = (PelkoNow() - wallBefore) / 1000.0;
  // Idle threads wake every few milliseconds; a spinning one would take a
  // whole processor.
  EXPECT_LT(cpu, wall * 0.5) << cpu << " s of processor time in " << wall << " s";
}

TEST_F(LiveStreamTest, StopSeekAndTeardownWhileDataFlowsNeverHang) {
  const GeneratedTs& ts = Generated("live", 5);
  HRESULT hr = S_OK;
  auto* source = new CLiveTsSource(ts.bytes, kBytesPerSecond, &hr);
  Build(source, true);
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(control_->Run(), S_OK);
    videoSink_->WaitForSamples(videoSink_->SampleCount() + 3, kPatienceMs);
    LONGLONG zero = 0;
    EXPECT_EQ(seeking_->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    CollectEvents(50);
    ASSERT_EQ(control_->Pause(), S_OK);
    ASSERT_EQ(control_->Stop(), S_OK);
  }
  ASSERT_EQ(control_->Run(), S_OK);
  videoSink_->WaitForSamples(videoSink_->SampleCount() + 2, kPatienceMs);
  // TearDown stops and releases the graph while data flows.
}

}  // namespace
