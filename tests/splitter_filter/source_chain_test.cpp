// The player's two graphs through the real source filter: the simulated
// tuner → source filter (live) → splitter → sinks, and a recording made by
// the source filter → source filter (file) → splitter → sinks. Both filters
// are created by class id from their registered servers.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Darv_1Seg.h"
#include "ITunerSource.h"
#include "MenuWndEvents.h"
#include "device/tuner_control.h"
#include "kernel/clock.h"
#include "parse/splitter_events.h"
#include "splitter_test_support.h"

namespace {

constexpr int kStationKHz = 557143;  // UHF 27 of the sample broadcast
constexpr REFERENCE_TIME kFrame = 666667;
constexpr REFERENCE_TIME kAudioFrame = 426667;  // 1024 samples at 24 kHz
// Broadcast time stamps are large and depend on when the test runs:
// the demultiplexer's float seconds (24 bits) keep them to one step of
// 7.8 ms near the 33-bit clock's top (over 18 hours).
constexpr REFERENCE_TIME kTolerance = 80000;

int Regsvr32(const char* arguments, const char* module) {
  return std::system((std::string(PELKO_REGSVR32) + " " + arguments + " " + module).c_str());
}

// Slices (NAL types 1 and 5) in an access unit's bytes.
int SliceCount(const ByteVector& b) {
  int slices = 0;
  for (size_t i = 0; i + 3 < b.size(); ++i) {
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
      int type = b[i + 3] & 0x1F;
      if (type == 1 || type == 5) ++slices;
    }
  }
  return slices;
}

class SourceChainTest : public SplitterGraphTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(Regsvr32("/s", SOURCE_FILTER_MODULE), 0);
    ASSERT_EQ(Regsvr32("/s", PELKO_SPLITTER_MODULE), 0);
  }
  static void TearDownTestSuite() {
    Regsvr32("/s /u", SOURCE_FILTER_MODULE);
    Regsvr32("/s /u", PELKO_SPLITTER_MODULE);
  }
  void SetUp() override {
    SplitterGraphTest::SetUp();
    PelkoTunerSetPresence(true, false);
    PelkoTunerSetFaults({});
    setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
    PelkoTunerReloadBroadcast();
    ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  }
  void TearDown() override {
    if (control_ != nullptr) control_->Stop();
    if (tuner_ != nullptr) {
      tuner_->Stop();
      tuner_->Release();
      tuner_ = nullptr;
    }
    SplitterGraphTest::TearDown();
    DMB_CloseDevice(nullptr, 0);
  }

  // Both filters by class id, as the player's graph builder makes them.
  IBaseFilter* MakeSource() {
    IBaseFilter* source = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TunerSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&source)),
              S_OK);
    if (source != nullptr) source->QueryInterface(IID_ITunerSource, reinterpret_cast<void**>(&tuner_));
    return source;
  }
  // The source filter playing a recording, as the file player makes it.
  IBaseFilter* MakeFileSource(const std::u16string& path) {
    IBaseFilter* source = MakeSource();
    IFileSourceFilter* file = nullptr;
    if (source == nullptr || tuner_->SetSource(TUNER_SOURCE_FILE, 0) != S_OK ||
        source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file)) != S_OK) {
      ADD_FAILURE() << "no file source";
      return source;
    }
    EXPECT_EQ(file->Load(path.c_str(), nullptr), S_OK);
    file->Release();
    return source;
  }
  CMpegSplitterFilter* MakeSplitter() {
    IBaseFilter* splitter = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_OneSegSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&splitter)),
              S_OK);
    // Created by the module: its class, reached through the interface only.
    return static_cast<CMpegSplitterFilter*>(splitter);
  }

  ITunerSource* tuner_ = nullptr;
};

TEST_F(SourceChainTest, LiveTelevisionComesApartIntoWholeFramesOnAnUnbrokenTimeLine) {
  IBaseFilter* source = MakeSource();
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(tuner_->Tune(nullptr, kStationKHz, 0), S_OK);
  CMpegSplitterFilter* splitter = MakeSplitter();
  ASSERT_NE(splitter, nullptr);
  Build(source, true, splitter);
  source->Release();
  splitter->Release();
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(videoSink_->WaitForSamples(60, kPatienceMs));
  CollectEvents(6000);  // a TOT comes every 5 s
  ASSERT_EQ(control_->Stop(), S_OK);

  std::vector<RecordedSample> video = videoSink_->Samples();
  ASSERT_GE(video.size(), 60u);
  EXPECT_TRUE(video.front().syncPoint);
  for (size_t i = 0; i < video.size(); ++i) {
    EXPECT_EQ(SliceCount(video[i].bytes), 1) << "access unit " << i;
    if (i > 0) {
      EXPECT_NEAR(video[i].start - video[i - 1].start, kFrame, kTolerance) << "access unit " << i;
    }
  }
  std::vector<RecordedSample> audio = audioSink_->Samples();
  ASSERT_GE(audio.size(), 60u);
  for (size_t i = 1; i < audio.size(); ++i) {
    const ByteVector& b = audio[i].bytes;
    ASSERT_GE(b.size(), 7u);
    EXPECT_EQ(b[0], 0xFF);
    size_t length = ((b[3] & 3) << 11) | (b[4] << 3) | (b[5] >> 5);
    EXPECT_EQ(length, b.size()) << "audio frame " << i;
    // Sound multiplexed ahead of the first picture is timed at the start of
    // the time line; from then on the frames follow each other.
    if (audio[i - 1].start > 0) {
      EXPECT_NEAR(audio[i].start - audio[i - 1].start, kAudioFrame, kTolerance) << "audio frame " << i;
    }
  }
  EXPECT_FALSE(EventsOf(EC_BROADCAST_TIME).empty());
  EXPECT_FALSE(EventsOf(EC_EPG_EVENT).empty());
  EXPECT_FALSE(EventsOf(EC_OLE_EVENT).empty());
}

TEST_F(SourceChainTest, ARecordingPlaysBackFromItsFirstKeyFrameWithEveryAccessUnit) {
  const std::string home = std::getenv("HOME");
  const std::string path = home + "/chain-recording.ksv";
  const std::u16string widePath(path.begin(), path.end());
  {
    IBaseFilter* source = MakeSource();
    ASSERT_EQ(tuner_->Tune(nullptr, kStationKHz, 0), S_OK);
    Build(source, true, MakeSplitter());
    source->Release();
    splitter_->Release();
    ASSERT_EQ(control_->Run(), S_OK);
    ASSERT_TRUE(videoSink_->WaitForSamples(10, kPatienceMs));
    ASSERT_EQ(tuner_->StartRecording(widePath.c_str()), S_OK);
    videoSink_->WaitForSamples(videoSink_->SampleCount() + 45, kPatienceMs);
    ASSERT_EQ(tuner_->StopRecording(), S_OK);
    ASSERT_EQ(control_->Stop(), S_OK);
  }
  // A new graph, as the file player builds it.
  TearDown();
  SetUp();
  std::ifstream in(path, std::ios::binary);
  ByteVector recording((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(recording.size(), 400u + 188u * 270u);
  const std::string packetsOnly = home + "/chain-recording.ts";
  std::ofstream(packetsOnly, std::ios::binary)
      .write(reinterpret_cast<const char*>(recording.data() + 400), recording.size() - 400);

  IBaseFilter* source = MakeFileSource(widePath);
  ASSERT_NE(source, nullptr);
  Build(source, false, MakeSplitter());
  source->Release();
  splitter_->Release();
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitForComplete(kPatienceMs));

  // Every access unit from the first one that starts with a delimiter:
  // ffprobe's units, less those before the recording's first key frame
  // that the splitter could not start a unit with.
  std::vector<ProbedPacket> units = FfprobeVideo(packetsOnly);
  std::vector<RecordedSample> video = videoSink_->Samples();
  ASSERT_FALSE(video.empty());
  ASSERT_LE(video.size(), units.size());
  ASSERT_GE(video.size() + 1, units.size());
  size_t skipped = units.size() - video.size();
  const REFERENCE_TIME first = video.front().start - (units[skipped].pts * 1000 / 9);
  for (size_t i = 0; i < video.size(); ++i) {
    EXPECT_NEAR(video[i].start, units[i + skipped].pts * 1000 / 9 + first, kTolerance) << "access unit " << i;
    ExpectOneAccessUnit(video[i], units[i + skipped], i);
  }
  ByteVector audio;
  for (const RecordedSample& s : audioSink_->Samples()) audio.insert(audio.end(), s.bytes.begin(), s.bytes.end());
  // The recording may end inside a sound frame, which ffmpeg copies out
  // and the splitter, which delivers whole frames only, does not.
  ByteVector expected = FfmpegAudioBytes(packetsOnly);
  ASSERT_LE(audio.size(), expected.size());
  EXPECT_LT(expected.size() - audio.size(), 2048u);
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), expected.begin()));
}

}  // namespace

// The sample broadcast stored as a recording, played by the real source
// filter and splitter, drained by the main window's event dispatch: the
// programme rows carry the generator's titles and times, and every caption
// statement is handed to the surface in order.
namespace {

class GraphPlayer : public CEventPlayer {
 public:
  GraphPlayer(IMediaEventEx* events, CTestSink* video) : m_events(events), m_video(video) {}
  IMediaEventEx* MediaEvents() override { return m_events; }
  BOOL IsFile() const override { return TRUE; }
  BOOL IsLive() const override { return FALSE; }
  BOOL IsTimeShiftPaused() const override { return FALSE; }
  LONGLONG GetVideoTime() override {
    if (m_ended) return LLONG_MAX;
    const std::vector<RecordedSample> samples = m_video->Samples();
    return samples.empty() ? 0 : samples.back().start;
  }
  void ClearDecoderCaption() override {}
  HRESULT SetPosition(LONGLONG, int) override { return S_OK; }
  bool m_ended = false;

 private:
  IMediaEventEx* m_events;
  CTestSink* m_video;
};

class RecordingSurface : public CEventSurface {
 public:
  std::vector<ByteVector> shown;
  void UpdateSurface(CEventPlayer*, int) override {}
  void SetBinaryCaption(const BYTE* data, int length) override { shown.emplace_back(data, data + length); }
  void ClearCaption() override {}
};

class DispatchingWindow : public CMenuWndEvents {
 public:
  std::vector<std::pair<int, std::string>> rows;  // index, start and title
  bool completed = false;

 protected:
  void OnPlaybackComplete() override { completed = true; }
  BOOL SetChannelWindowEpgRow(const EpgRow& row) override {
    rows.emplace_back(row.index, PelkoUtf16ToUtf8((row.start + u" " + row.title).GetString()));
    return TRUE;
  }
  BOOL IsTunerOpen() override { return FALSE; }
};

}  // namespace

TEST_F(SourceChainTest, AStoredBroadcastsEventsReachTheMainWindow) {
  const std::string home = std::getenv("HOME");
  const std::string path = home + "/stored-broadcast.ksv";
  const std::u16string widePath(path.begin(), path.end());
  std::ifstream in(std::string(SAMPLE_BROADCAST) + "/uhf27.ts", std::ios::binary);
  ByteVector packets((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(path, std::ios::binary).write(std::string(400, '\0').data(), 400).write(
      reinterpret_cast<const char*>(packets.data()), (std::streamsize)packets.size());

  IBaseFilter* source = MakeFileSource(widePath);
  ASSERT_NE(source, nullptr);
  Build(source, false, MakeSplitter());
  source->Release();
  splitter_->Release();

  GraphPlayer player(events_, videoSink_);
  RecordingSurface surface;
  DispatchingWindow window;
  window.m_pPlayer = &player;
  window.m_pSurface = &surface;
  window.m_bShowCaption = TRUE;
  ASSERT_EQ(control_->Run(), S_OK);
  const uint64_t deadline = PelkoNow() + kPatienceMs;
  while (!window.completed && PelkoNow() < deadline) {
    window.OnGraphNotify(0, reinterpret_cast<LPARAM>(events_));
    window.ShowDueCaption();
    Sleep(10);
  }
  ASSERT_TRUE(window.completed);
  player.m_ended = true;
  while (!window.m_captions.IsEmpty()) window.ShowDueCaption();

  std::ifstream truthFile(std::string(SAMPLE_BROADCAST) + "/uhf27.truth");
  const broadcast::TruthFile truth = broadcast::TruthFile::Parse(
      std::string((std::istreambuf_iterator<char>(truthFile)), std::istreambuf_iterator<char>()));
  ASSERT_FALSE(window.rows.empty());
  for (const auto& [index, text] : window.rows) {
    std::string start = truth.Get("eit." + std::to_string(index) + ".start");
    std::replace(start.begin(), start.end(), '-', '/');
    EXPECT_EQ(text, start + " " + truth.Get("eit." + std::to_string(index) + ".title")) << "row " << index;
  }
  size_t statements = 0;
  while (!truth.Get("caption." + std::to_string(statements) + ".units").empty()) ++statements;
  ASSERT_EQ(surface.shown.size(), statements);
  for (size_t i = 0; i < statements; ++i) {
    const ByteVector units = FromHex(truth.Get("caption." + std::to_string(i) + ".units"));
    ASSERT_GE(surface.shown[i].size(), units.size()) << i;
    EXPECT_TRUE(std::equal(units.begin(), units.end(), surface.shown[i].begin())) << "statement " << i;
  }
}
