// A stored stream through the splitter into test sinks, against the oracles:
// ffmpeg's copy of the audio, ffprobe's video access units, the generator's
// caption statements, programme events and broadcast times.
#include <algorithm>
#include <cstring>
#include <set>

#include "parse/mpeg_splitter_parser.h"
#include "parse/splitter_events.h"
#include "splitter_test_support.h"
#include "testreaders.h"

namespace {

constexpr REFERENCE_TIME kTolerance = 10000;  // 1 ms: the demultiplexer keeps float seconds

class StoredStreamTest : public SplitterGraphTest {
 protected:
  void Play(const GeneratedTs& ts) {
    HRESULT hr = S_OK;
    auto* source = new CTestFileSource(&hr);
    source->SetData(ts.bytes, MEDIASUBTYPE_MPEG2_TRANSPORT);
    Build(source, false);
    ASSERT_EQ(control_->Run(), S_OK);
    ASSERT_TRUE(WaitForComplete(kPatienceMs));
    first_ = splitter_->Parser()->FirstTimeStamp();
  }

  // A 90 kHz time stamp as a sample time of the run.
  REFERENCE_TIME SampleTime(int64_t pts) const { return pts * 1000 / 9 - first_; }

  REFERENCE_TIME first_ = 0;
};

TEST_F(StoredStreamTest, AudioBytesAreFfmpegsAndVideoSamplesAreFfprobesAccessUnits) {
  const GeneratedTs& ts = Generated("plain", 6);
  Play(ts);

  ByteVector audio;
  for (const RecordedSample& s : audioSink_->Samples()) audio.insert(audio.end(), s.bytes.begin(), s.bytes.end());
  ByteVector expectedAudio = FfmpegAudioBytes(ts.path);
  ASSERT_FALSE(expectedAudio.empty());
  EXPECT_EQ(audio.size(), expectedAudio.size());
  size_t same = 0;
  while (same < audio.size() && same < expectedAudio.size() && audio[same] == expectedAudio[same]) ++same;
  EXPECT_EQ(same, expectedAudio.size()) << "first difference at byte " << same;

  // One ADTS frame per sample, each with the time of its PES.
  std::vector<ProbedPacket> audioFrames = FfprobeAudio(ts.path);
  std::vector<RecordedSample> audioSamples = audioSink_->Samples();
  ASSERT_EQ(audioSamples.size(), audioFrames.size());
  for (size_t i = 0; i < audioFrames.size(); ++i) {
    ASSERT_TRUE(audioSamples[i].hasTime) << i;
    EXPECT_NEAR(audioSamples[i].start, SampleTime(audioFrames[i].pts), kTolerance) << "audio frame " << i;
    EXPECT_EQ(audioSamples[i].bytes.size(), audioFrames[i].size) << "audio frame " << i;
  }

  std::vector<ProbedPacket> units = FfprobeVideo(ts.path);
  std::vector<RecordedSample> video = videoSink_->Samples();
  ASSERT_EQ(video.size(), units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    ASSERT_TRUE(video[i].hasTime) << i;
    EXPECT_NEAR(video[i].start, SampleTime(units[i].pts), kTolerance) << "video access unit " << i;
    EXPECT_FALSE(video[i].preroll) << i;
    ExpectOneAccessUnit(video[i], units[i], i);
  }
  EXPECT_TRUE(video.front().syncPoint);
  EXPECT_EQ(videoSink_->EndOfStreamCount(), 1);
  EXPECT_EQ(audioSink_->EndOfStreamCount(), 1);
}

TEST_F(StoredStreamTest, CaptionsAndEpgArriveAsGraphEventsTheBroadcastTimeOnlyLive) {
  const GeneratedTs& ts = Generated("plain", 6);
  Play(ts);
  CollectEvents(0);

  std::vector<SplitterEvent> captions = EventsOf(EC_OLE_EVENT);
  int count = std::stoi(ts.truth.Get("caption.count"));
  ASSERT_GT(count, 0);
  ASSERT_EQ(static_cast<int>(captions.size()), count);
  for (int i = 0; i < count; ++i) {
    std::string key = "caption." + std::to_string(i);
    CaptionEvent caption = DecodeCaption(captions[i]);
    ByteVector units = FromHex(ts.truth.Get(key + ".units"));
    units.push_back(0);
    EXPECT_EQ(caption.units, units) << key;
    EXPECT_EQ(caption.byteLength, units.size() + 17) << key;
    EXPECT_NEAR(caption.start, SampleTime(std::stoll(ts.truth.Get(key + ".pts"))), kTolerance) << key;
    // "Text" and its terminator.
    ASSERT_EQ(captions[i].param1.size(), 10u);
    EXPECT_EQ(std::memcmp(captions[i].param1.data(), u"Text", 10), 0);
  }

  std::vector<SplitterEvent> epg = EventsOf(EC_EPG_EVENT);
  ASSERT_FALSE(epg.empty());
  ByteVector title = FromHex(ts.truth.Get("eit.0.title_hex"));
  const ByteVector& data = epg.front().param2;
  ASSERT_GE(data.size(), 22u);
  WORD nameLength = 0;
  std::memcpy(&nameLength, data.data() + EpgEventData::kNameLength, 2);
  ASSERT_GE(data.size(), 20u + nameLength);
  EXPECT_EQ(ByteVector(data.begin() + EpgEventData::kName, data.begin() + EpgEventData::kName + nameLength), title);

  // A recording's clock is not the broadcast's now.
  EXPECT_TRUE(EventsOf(EC_BROADCAST_TIME).empty());

  // Every run starts with a restart of delivery.
  EXPECT_EQ(EventsOf(EC_DELIVERY_RESTART).size(), 1u);
}

TEST_F(StoredStreamTest, ASeekLandsOnTheTargetWithTheFramesBeforeItAsPreroll) {
  const GeneratedTs& ts = Generated("plain", 6);
  Play(ts);
  ASSERT_EQ(control_->Pause(), S_OK);
  videoSink_->ClearRecord();
  audioSink_->ClearRecord();
  completed_ = false;

  const REFERENCE_TIME target = 3 * kSecond + kSecond / 2;
  LONGLONG position = target;
  ASSERT_EQ(seeking_->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitForComplete(kPatienceMs));

  std::vector<REFERENCE_TIME> segments = videoSink_->Segments();
  ASSERT_FALSE(segments.empty());
  EXPECT_EQ(segments.back(), target);

  // Video from before the target comes as preroll, so that the decoder
  // starts from a key frame; what is shown starts at the target.
  std::vector<RecordedSample> all = videoSink_->Samples();
  ASSERT_FALSE(all.empty());
  EXPECT_TRUE(all.front().preroll);
  EXPECT_TRUE(all.front().syncPoint || all.front().preroll);
  std::vector<RecordedSample> shown = Payload(videoSink_);
  size_t expectedShown = 0;
  for (const ProbedPacket& unit : FfprobeVideo(ts.path)) {
    if (SampleTime(unit.pts) >= target) ++expectedShown;
  }
  ASSERT_EQ(shown.size(), expectedShown);
  EXPECT_GE(shown.front().start, 0);
  EXPECT_LT(shown.front().start, 666667 + kTolerance);

  // The reading started about a second ahead of the target.
  size_t preroll = all.size() - shown.size();
  EXPECT_GE(preroll, 10u);
  EXPECT_LE(preroll, 40u);
}

// The splitter's own position is the media time of the last sample it
// delivered (the segment's start plus the sample's time, at the rate), never
// past the end; a relative seek counts from it.
TEST_F(StoredStreamTest, ThePositionIsTheMediaTimeDeliveredAndARelativeSeekCountsFromIt) {
  const GeneratedTs& ts = Generated("plain", 6);
  struct Row {
    REFERENCE_TIME start;
    double rate;
    int line;
  };
  const Row rows[] = {
      {3 * kSecond, 1.0, __LINE__},
      {1 * kSecond, 0.5, __LINE__},  // sample times twice the media time's: 9.9 s
      {2 * kSecond, 2.0, __LINE__},
      {0, 1.0, __LINE__},
  };
  Play(ts);
  LONGLONG duration = 0;
  ASSERT_EQ(splitter_->GetDuration(&duration), S_OK);
  for (const Row& r : rows) {
    ASSERT_EQ(control_->Pause(), S_OK);
    ASSERT_EQ(splitter_->SetRate(r.rate), S_OK);
    videoSink_->ClearRecord();
    audioSink_->ClearRecord();
    completed_ = false;
    LONGLONG start = r.start;
    ASSERT_EQ(seeking_->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    LONGLONG position = -1;
    ASSERT_EQ(splitter_->GetPositions(&position, nullptr), S_OK);
    // At once (the frames before the target leave as preroll, which does not count).
    EXPECT_GE(position, r.start) << "row at line " << r.line;
    EXPECT_LE(position, duration) << "row at line " << r.line;
    ASSERT_EQ(control_->Run(), S_OK);
    ASSERT_TRUE(WaitForComplete(kPatienceMs)) << "row at line " << r.line;
    REFERENCE_TIME latest = 0;
    for (CTestSink* sink : {videoSink_, audioSink_})
      for (const RecordedSample& sample : Payload(sink))
        if (sample.hasTime)
          latest = std::max(latest, r.start + static_cast<REFERENCE_TIME>(static_cast<double>(sample.start) * r.rate));
    ASSERT_EQ(splitter_->GetPositions(&position, nullptr), S_OK);
    EXPECT_LE(position, duration) << "row at line " << r.line;
    EXPECT_NEAR(static_cast<double>(position), static_cast<double>(latest), 0.2 * kSecond) << "row at line " << r.line;
  }

  // Two seconds back from the end of what was delivered.
  ASSERT_EQ(control_->Pause(), S_OK);
  ASSERT_EQ(splitter_->SetRate(1.0), S_OK);
  LONGLONG position = 0;
  ASSERT_EQ(splitter_->GetPositions(&position, nullptr), S_OK);
  videoSink_->ClearRecord();
  LONGLONG back = -2 * kSecond;
  ASSERT_EQ(splitter_->SetPositions(&back, AM_SEEKING_RelativePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  std::vector<REFERENCE_TIME> segments;
  for (int waited = 0; waited < 5000 && (segments = videoSink_->Segments()).empty(); waited += 10) Sleep(10);
  ASSERT_FALSE(segments.empty());
  EXPECT_EQ(segments.back(), position - 2 * kSecond);
}

TEST_F(StoredStreamTest, TheStreamIsCutIntoVideoAndAudioPinsWithTheirTypes) {
  const GeneratedTs& ts = Generated("plain", 6);
  HRESULT hr = S_OK;
  auto* source = new CTestFileSource(&hr);
  source->SetData(ts.bytes, MEDIASUBTYPE_MPEG2_TRANSPORT);
  Build(source, false);
  EXPECT_EQ(splitter_->GetPinCount(), 3);
  EXPECT_EQ(std::u16string(static_cast<CBasePin*>(splitter_->GetPin(0))->Name()), u"Video");
  EXPECT_EQ(std::u16string(static_cast<CBasePin*>(splitter_->GetPin(1))->Name()), u"Audio");
  EXPECT_EQ(std::u16string(static_cast<CBasePin*>(splitter_->GetPin(2))->Name()), u"Input");
  EXPECT_EQ(splitter_->GetPin(3), nullptr);

  AM_MEDIA_TYPE mt{};
  IPin* video = SplitterPin(u"Video");
  ASSERT_EQ(video->ConnectionMediaType(&mt), S_OK);
  EXPECT_EQ(mt.majortype, MEDIATYPE_Video);
  EXPECT_EQ(mt.subtype, PelkoGuidFromFourCC(0x34363268));  // 'h264'
  FreeMediaType(mt);
  video->Release();
  IPin* audio = SplitterPin(u"Audio");
  ASSERT_EQ(audio->ConnectionMediaType(&mt), S_OK);
  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_RAW_AAC1);
  FreeMediaType(mt);
  audio->Release();

  LONGLONG duration = 0;
  ASSERT_EQ(seeking_->GetDuration(&duration), S_OK);
  EXPECT_NEAR(static_cast<double>(duration), 6.0 * kSecond, 0.3 * kSecond);

  // The stream lists behind IAMStreamSelect: one video, one audio entry.
  IAMStreamSelect* select = nullptr;
  ASSERT_EQ(splitter_->QueryInterface(IID_IAMStreamSelect, reinterpret_cast<void**>(&select)), S_OK);
  DWORD count = 0;
  EXPECT_EQ(select->Count(&count), S_OK);
  EXPECT_EQ(count, 2u);
  AM_MEDIA_TYPE* type = nullptr;
  DWORD flags = 0, group = 9;
  WCHAR* name = nullptr;
  ASSERT_EQ(select->Info(1, &type, &flags, nullptr, &group, &name, nullptr, nullptr), S_OK);
  EXPECT_EQ(type->subtype, MEDIASUBTYPE_RAW_AAC1);
  EXPECT_EQ(flags, DWORD(AMSTREAMSELECTINFO_ENABLED | AMSTREAMSELECTINFO_EXCLUSIVE));
  EXPECT_EQ(group, 1u);
  EXPECT_EQ(std::u16string(name), u"Audio");
  DeleteMediaType(type);
  CoTaskMemFree(name);
  group = 9;
  EXPECT_EQ(select->Info(2, nullptr, nullptr, nullptr, &group, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(group, 9u);
  EXPECT_EQ(select->Enable(0, 0), E_NOTIMPL);
  EXPECT_EQ(select->Enable(0, AMSTREAMSELECTENABLE_ENABLE), S_OK);
  select->Release();

  ISplitterControl* control = nullptr;
  ASSERT_EQ(splitter_->QueryInterface(IID_ISplitterControl, reinterpret_cast<void**>(&control)), S_OK);
  EXPECT_EQ(control->GetLastSampleTime(nullptr), S_FALSE);
  EXPECT_EQ(control->GetTimeShiftLength(nullptr), E_POINTER);
  EXPECT_EQ(control->IsTimeShifting(), S_FALSE);
  EXPECT_EQ(control->RequestStepBack(), S_OK);
  EXPECT_EQ(control->SetRate(0), E_INVALIDARG);
  control->Release();
}

}  // namespace

// The ADTS frames of a byte stream that holds whole frames back to back.
std::vector<ByteVector> AdtsFrames(const ByteVector& bytes) {
  std::vector<ByteVector> frames;
  for (size_t at = 0; at + 7 <= bytes.size();) {
    const size_t length = ((bytes[at + 3] & 3) << 11) | (bytes[at + 4] << 3) | (bytes[at + 5] >> 5);
    if (length < 7 || at + length > bytes.size()) break;
    frames.emplace_back(bytes.begin() + at, bytes.begin() + at + length);
    at += length;
  }
  return frames;
}

// With 2 % of the packets lost, in PES packets of four frames: every frame
// that the splitter sends is one of the broadcast's, and it sends at least
// as many whole frames as ffmpeg's copy of the audio holds. A gap costs the
// frame it cut, not the rest of its PES.
TEST_F(StoredStreamTest, AfterLostPacketsEveryFrameThatArrivedWholeIsKept) {
  auto fourPerPes = [](broadcast::StreamOptions& o) { o.audioFramesPerPes = 4; };
  const GeneratedTs& whole = Generated("four-per-pes", 10, fourPerPes);
  const GeneratedTs& lossy = Generated("four-per-pes-lossy", 10, [](broadcast::StreamOptions& o) {
    o.audioFramesPerPes = 4;
    o.packetLoss = 0.02;
  });
  const std::vector<ByteVector> sent = AdtsFrames(FfmpegAudioBytes(whole.path));
  ASSERT_EQ(sent.size(), std::stoul(whole.truth.Get("stream.audio.frames")));
  const std::set<ByteVector> broadcast(sent.begin(), sent.end());

  const ByteVector copied = FfmpegAudioBytes(lossy.path);
  size_t wholeInCopy = 0;
  for (const ByteVector& frame : sent) wholeInCopy += std::search(copied.begin(), copied.end(), frame.begin(), frame.end()) != copied.end();

  Play(lossy);
  size_t kept = 0, keptBytes = 0;
  for (const RecordedSample& s : audioSink_->Samples()) {
    EXPECT_TRUE(broadcast.count(s.bytes)) << "a frame of " << s.bytes.size() << " bytes that was not sent";
    ++kept;
    keptBytes += s.bytes.size();
  }
  EXPECT_GE(kept, wholeInCopy) << "kept " << keptBytes << " bytes, ffmpeg's copy " << copied.size();
  EXPECT_LT(wholeInCopy, sent.size());  // the loss reached the audio
}
