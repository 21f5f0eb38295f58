// The base filter and its pins, driven by a splitter whose demux loop runs
// what the test hands it: delivery, events, flushing, seeking, the control
// interfaces and the state-lock deadlock of the delivery thread.
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>

#include "filter/splitter_output_pin.h"
#include "parse/splitter_events.h"
#include "splitter_test_support.h"
#include "testpushsource.h"
#include "testreaders.h"

namespace {

// The splitter finds its output pins by these keys. MakePacket stamps one on each packet, and a
// key that no pin carries makes the delivery fail.
constexpr DWORD kVideoTrack = 0x1081;
constexpr DWORD kAudioTrack = 0x1083;

CMediaType TypeOf(const GUID& major, const GUID& subtype) {
  CMediaType type(&major);
  type.SetSubtype(&subtype);
  type.SetFormatType(&FORMAT_None);
  return type;
}

// A splitter with a video and an audio pin whose demux loop runs the jobs
// the test posts, on the demux thread, until a command comes.
class CScriptedSplitter : public CSplitterFilter {
 public:
  explicit CScriptedSplitter(HRESULT* phr) : CSplitterFilter(u"Scripted splitter", nullptr, phr, GUID_NULL) {}

  // The reader is ignored: pins, limits and times are fixed here, so the source's bytes have no
  // influence on a test. The queue test counts on kLiveLimits and the stop position test on the 6
  // s.
  HRESULT CreateOutputs(IAsyncReader*) override {
    m_limits = kLiveLimits;
    m_duration = 6 * kSecond;
    m_currentStop = m_newStop = 6 * kSecond;
    HRESULT hr = S_OK;
    AddOutputPin(kVideoTrack, new CSplitterOutputPin({TypeOf(MEDIATYPE_Video, MEDIASUBTYPE_H264)}, u"Video", this,
                                                     &m_csStateLock, &hr));
    AddOutputPin(kAudioTrack, new CSplitterOutputPin({TypeOf(MEDIATYPE_Audio, MEDIASUBTYPE_RAW_AAC1)}, u"Audio", this,
                                                     &m_csStateLock, &hr));
    return hr;
  }
  bool DemuxInit() override { return true; }
  // There is no read position to move, so the target is only noted. The lock is needed because
  // Seeks reads the list from the test's thread.
  void DemuxSeek(REFERENCE_TIME start) override {
    std::lock_guard<std::mutex> guard(m_jobLock);
    m_seeks.push_back(start);
  }
  // Returns as soon as CheckRequest reports a command. Jobs still queued at that moment stay in
  // m_jobs and run in the next pass.
  bool DemuxLoop() override {
    while (!CheckRequest(nullptr)) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> guard(m_jobLock);
        // A command does not signal m_jobPosted, so the wait ends after 5 ms at the latest and the
        // loop looks for a command again.
        m_jobPosted.wait_for(guard, std::chrono::milliseconds(5), [this] { return !m_jobs.empty(); });
        if (m_jobs.empty()) continue;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
      }
      // Run with m_jobLock released: a delivery may block for long, and Seeks, DemuxSeek and new
      // posts need the lock meanwhile.
      job();
    }
    return true;
  }

  // Runs `job` on the demux thread and waits for it.
  template <typename T>
  T OnDemuxThread(std::function<T()> job) {
    // std::function must be copyable and packaged_task is not, so the queued lambda holds the task
    // through a shared pointer.
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(job));
    std::future<T> done = task->get_future();
    {
      std::lock_guard<std::mutex> guard(m_jobLock);
      m_jobs.push_back([task] { (*task)(); });
    }
    m_jobPosted.notify_one();
    // Blocks until the demux loop has run the job. Called from the demux thread itself, it would
    // wait for ever, since that thread is the one that runs the jobs.
    return done.get();
  }
  // Hands the packet over: after S_OK it belongs to the splitter, and on a failure code the job
  // deletes it. The caller must not touch the packet again in either case.
  HRESULT Deliver(CPacket* packet) {
    return OnDemuxThread<HRESULT>([this, packet] {
      HRESULT hr = DeliverPacket(packet);
      if (FAILED(hr)) delete packet;
      return hr;
    });
  }
  // Asked on the demux thread, behind the jobs already posted, so the answer counts the packets
  // delivered before it.
  bool NeedsMore() {
    return OnDemuxThread<bool>([this] { return NeedsMoreData(); });
  }
  std::vector<REFERENCE_TIME> Seeks() {
    std::lock_guard<std::mutex> guard(m_jobLock);
    return m_seeks;
  }
  CSplitterOutputPin* Pin(DWORD track) { return GetOutputPin(track); }

 private:
  std::mutex m_jobLock;
  std::condition_variable m_jobPosted;
  std::deque<std::function<void()>> m_jobs;
  std::vector<REFERENCE_TIME> m_seeks;
};

// The stop lies one unit after the start, except that INVALID_TIME is copied as it is, because
// adding 1 would turn the marker into an ordinary time. The bytes count up from 1, so a size of 9
// gives 1 to 9, and they wrap to 0 at the 256th.
CPacket* MakePacket(DWORD track, REFERENCE_TIME start, int size, DWORD kind = kPacketVideo) {
  auto* packet = new CPacket;
  packet->m_trackNumber = track;
  packet->m_kind = kind;
  packet->m_start = start;
  packet->m_stop = start == CPacket::INVALID_TIME ? start : start + 1;
  packet->m_syncPoint = TRUE;
  packet->SetSize(size);
  for (int i = 0; i < size; ++i) packet->m_data[i] = static_cast<BYTE>(i + 1);
  return packet;
}

class SplitterPinsTest : public SplitterGraphTest {
 protected:
  // Builds and starts source → scripted splitter → two sinks for each test. Every filter gets a
  // reference of the fixture's own, noted in held_, so the raw pointers do not depend on the
  // graph's references.
  void SetUp() override {
    SplitterGraphTest::SetUp();
    HRESULT hr = S_OK;
    scripted_ = new CScriptedSplitter(&hr);
    scripted_->AddRef();
    held_.push_back(scripted_);
    auto* source = new CTestFileSource(&hr);
    source->SetData(ByteVector(4096, 0x47), MEDIASUBTYPE_MPEG2_TRANSPORT);
    source->AddRef();
    held_.push_back(source);
    videoSink_ = new CTestSink(GUID_NULL, MEDIATYPE_Video);
    audioSink_ = new CTestSink(GUID_NULL, MEDIATYPE_Audio);
    for (IBaseFilter* f : {static_cast<IBaseFilter*>(videoSink_), static_cast<IBaseFilter*>(audioSink_)}) {
      f->AddRef();
      held_.push_back(f);
    }
    ASSERT_EQ(graph_->AddFilter(source, u"Source"), S_OK);
    ASSERT_EQ(graph_->AddFilter(scripted_, u"Splitter"), S_OK);
    ASSERT_EQ(graph_->AddFilter(videoSink_, u"Video sink"), S_OK);
    ASSERT_EQ(graph_->AddFilter(audioSink_, u"Audio sink"), S_OK);
    IEnumPins* pins = nullptr;
    IPin* out = nullptr;
    source->EnumPins(&pins);
    pins->Next(1, &out, nullptr);
    pins->Release();
    IPin* input = nullptr;
    ASSERT_EQ(scripted_->FindPin(u"Input", &input), S_OK);
    // This has to come before the sinks are connected: the output pins are made by CreateOutputs,
    // which needs the upstream reader, and until then Pin finds nothing.
    ASSERT_EQ(graph_->ConnectDirect(out, input, nullptr), S_OK);
    out->Release();
    input->Release();
    ASSERT_EQ(graph_->ConnectDirect(scripted_->Pin(kVideoTrack), videoSink_->InputPin(), nullptr), S_OK);
    ASSERT_EQ(graph_->ConnectDirect(scripted_->Pin(kAudioTrack), audioSink_->InputPin(), nullptr), S_OK);
    ASSERT_EQ(control_->Run(), S_OK);
  }

  CScriptedSplitter* scripted_ = nullptr;
};

TEST_F(SplitterPinsTest, PacketsBecomeSamplesRebasedAndRateScaled) {
  ASSERT_EQ(scripted_->Deliver(MakePacket(kVideoTrack, 4 * kSecond, 100)), S_OK);
  // Delivery runs on a thread of its own. Without this wait the rate change below could overtake
  // the first packet, whose start is expected unscaled at 4 s.
  ASSERT_TRUE(videoSink_->WaitForSamples(1, kPatienceMs));
  ASSERT_EQ(scripted_->SetRate(2.0), S_OK);
  ASSERT_EQ(scripted_->Deliver(MakePacket(kVideoTrack, 6 * kSecond, 5000)), S_OK);
  // At rate 2 a stop of 1 is cut to 0 by the division, which is the case the third sample checks.
  CPacket* zeroStop = MakePacket(kVideoTrack, 1, 10);
  zeroStop->m_stop = 1;
  ASSERT_EQ(scripted_->Deliver(zeroStop), S_OK);
  // Nothing leaves for an empty packet.
  ASSERT_EQ(scripted_->Deliver(MakePacket(kVideoTrack, 7 * kSecond, 0)), S_OK);
  ASSERT_TRUE(videoSink_->WaitForSamples(3, kPatienceMs));
  // Gives a sample wrongly made from the empty packet time to arrive before the samples are
  // counted.
  CollectEvents(100);

  std::vector<RecordedSample> samples = videoSink_->Samples();
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[0].start, 4 * kSecond);
  EXPECT_EQ(samples[0].bytes.size(), 100u);
  EXPECT_FALSE(samples[0].discontinuity);
  EXPECT_TRUE(samples[0].syncPoint);
  // Larger than the samples: the allocator grows and the bytes arrive whole.
  EXPECT_EQ(samples[1].bytes.size(), 5000u);
  EXPECT_EQ(samples[1].start, 3 * kSecond);
  // MakePacket set the stop to 6 s + 1 unit. Halved and cut to a whole unit it is 3 s, the same as
  // the start.
  EXPECT_EQ(samples[1].stop, 3 * kSecond);
  // A stop that scales to 0 leaves as start + 1.
  EXPECT_EQ(samples[2].start, 0);
  EXPECT_EQ(samples[2].stop, 1);
  // The position is the last sample's media time; the last sample time is
  // its time at the rate.
  REFERENCE_TIME position = 0;
  EXPECT_EQ(scripted_->GetPositions(&position, nullptr), S_OK);
  // The last packet that became a sample started at 1, and the position keeps that unscaled. The
  // empty packet at 7 s does not move it.
  EXPECT_EQ(position, 1);
  EXPECT_EQ(scripted_->LastSampleTime(), 0);
  EXPECT_TRUE(EventsOf(EC_OLE_EVENT).empty());
}

TEST_F(SplitterPinsTest, ACaptionPacketBecomesAnEventWithoutASample) {
  CPacket* caption = MakePacket(kVideoTrack, 2 * kSecond, 9, kPacketCaption);
  ASSERT_EQ(scripted_->Deliver(caption), S_OK);
  // The picture follows the caption through the same pin. Once its sample is there the caption has
  // been dealt with, and a count of 1 shows that the caption made no sample.
  ASSERT_EQ(scripted_->Deliver(MakePacket(kVideoTrack, 2 * kSecond, 50)), S_OK);
  ASSERT_TRUE(videoSink_->WaitForSamples(1, kPatienceMs));
  CollectEvents(100);
  EXPECT_EQ(videoSink_->SampleCount(), 1u);
  std::vector<SplitterEvent> events = EventsOf(EC_OLE_EVENT);
  ASSERT_EQ(events.size(), 1u);
  const ByteVector& data = events[0].param2;
  // The event adds 17 bytes of its own to the nine of the packet, 26 in all, and the last seven
  // are zero.
  ASSERT_EQ(data.size(), 9u + 17u);
  CaptionEvent decoded = DecodeCaption(events[0]);
  EXPECT_EQ(decoded.start, 2 * kSecond);
  EXPECT_EQ(decoded.units, (ByteVector{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(ByteVector(data.end() - 7, data.end()), ByteVector(7, 0));
}

TEST_F(SplitterPinsTest, TheBroadcastTimeTravelsAsAnEventBesideItsSample) {
  CPacket* audio = MakePacket(kAudioTrack, kSecond, 30, kPacketAudio);
  // The test never frees the record: SetBroadcastTime gives it to the packet.
  auto* record = static_cast<SYSTEMTIME*>(std::malloc(sizeof(SYSTEMTIME)));
  *record = SYSTEMTIME{2025, 4, 0, 1, 20, 0, 5, 0};
  audio->SetBroadcastTime(record);
  ASSERT_EQ(scripted_->Deliver(audio), S_OK);
  ASSERT_TRUE(audioSink_->WaitForSamples(1, kPatienceMs));
  CollectEvents(100);
  std::vector<SplitterEvent> times = EventsOf(EC_BROADCAST_TIME);
  ASSERT_EQ(times.size(), 1u);
  // A SYSTEMTIME is eight 16-bit words, 16 bytes, and the event is one byte longer. The copy below
  // takes the first 16.
  ASSERT_EQ(times[0].param2.size(), 17u);
  SYSTEMTIME got{};
  std::memcpy(&got, times[0].param2.data(), sizeof(got));
  EXPECT_EQ(got.wYear, 2025);
  EXPECT_EQ(got.wSecond, 5);
}

TEST_F(SplitterPinsTest, ATypeChangeReachesTheSinkAndReplacesTheOfferedTypeWithoutTheStateLock) {
  // Held as Stop holds it while it waits for the delivery threads to end:
  // the delivery thread must not need it to change the type.
  CAutoLock stateLock(scripted_->StateLock());
  CMediaType wide = TypeOf(MEDIATYPE_Video, MEDIASUBTYPE_AVC1);
  CPacket* packet = MakePacket(kVideoTrack, 0, 40);
  packet->SetMediaType(CreateMediaType(&wide));
  // The test's thread owns the state lock here and blocks until the job is done. If the demux
  // thread needed the lock to queue the packet, neither would go on.
  ASSERT_EQ(scripted_->Deliver(packet), S_OK);
  ASSERT_TRUE(videoSink_->WaitForSamples(1, kPatienceMs));
  std::vector<RecordedSample> samples = videoSink_->Samples();
  ASSERT_TRUE(samples[0].hasMediaType);
  EXPECT_EQ(samples[0].mediaType.subtype, MEDIASUBTYPE_AVC1);
  CMediaType offered;
  EXPECT_EQ(scripted_->Pin(kVideoTrack)->GetMediaType(0, &offered), S_OK);
  EXPECT_EQ(offered.subtype, MEDIASUBTYPE_AVC1);
  // The new type took the place of the old one instead of joining it, so index 0 is the only one
  // left.
  EXPECT_EQ(scripted_->Pin(kVideoTrack)->GetMediaType(1, &offered), VFW_S_NO_MORE_ITEMS);
  EXPECT_EQ(scripted_->Pin(kVideoTrack)->GetMediaType(-1, &offered), E_INVALIDARG);
}

TEST_F(SplitterPinsTest, RoutingRefusesUnknownTracksAndAPendingTypeGoesWithOnePacket) {
  EXPECT_EQ(scripted_->Deliver(MakePacket(0x1FFF, 0, 10)), E_FAIL);
  CMediaType avc = TypeOf(MEDIATYPE_Video, MEDIASUBTYPE_AVC1);
  // The pin moves to the new key and keeps the type for its next packet. The old key then finds no
  // pin.
  ASSERT_EQ(scripted_->RenameOutputPin(kVideoTrack, 0x1091, &avc), S_OK);
  EXPECT_EQ(scripted_->Pin(kVideoTrack), nullptr);
  ASSERT_EQ(scripted_->Deliver(MakePacket(0x1091, 0, 10)), S_OK);
  ASSERT_EQ(scripted_->Deliver(MakePacket(0x1091, 1, 10)), S_OK);
  ASSERT_TRUE(videoSink_->WaitForSamples(2, kPatienceMs));
  std::vector<RecordedSample> samples = videoSink_->Samples();
  EXPECT_TRUE(samples[0].hasMediaType);
  EXPECT_FALSE(samples[1].hasMediaType);
  EXPECT_EQ(scripted_->RemapOutputPin(0x1091, 0x1092), S_OK);
  // The first remap took the pin away from 0x1091, so there is nothing left under that key to
  // move.
  EXPECT_EQ(scripted_->RemapOutputPin(0x1091, 0x1093), S_FALSE);
}

TEST_F(SplitterPinsTest, AFlushRefusesQueueingAndOneSeekFromEveryPinIsCarriedOutOnce) {
  // Every seek flushes the pins and restarts the demux pass.
  LONGLONG target = 2 * kSecond;
  IMediaSeeking* videoSeeking = nullptr;
  IMediaSeeking* audioSeeking = nullptr;
  scripted_->Pin(kVideoTrack)->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&videoSeeking));
  scripted_->Pin(kAudioTrack)->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&audioSeeking));
  scripted_->NeedsMore();  // the first demux pass has begun
  // Counted after NeedsMore has returned, so a seek made at the start of the first pass is not
  // mistaken for one of the test's own.
  size_t seeksBefore = scripted_->Seeks().size();
  int flushesBefore = videoSink_->FlushCount();
  EXPECT_EQ(videoSeeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  // The graph passes one seek to every pin. The same target from a second pin is answered with
  // S_OK but causes no further demux seek or flush.
  EXPECT_EQ(audioSeeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  EXPECT_EQ(scripted_->Seeks().size(), seeksBefore + 1);
  EXPECT_EQ(videoSink_->FlushCount(), flushesBefore + 1);
  // The same pin asking again is a new seek.
  EXPECT_EQ(videoSeeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  EXPECT_EQ(scripted_->Seeks().size(), seeksBefore + 2);
  EXPECT_EQ(scripted_->Seeks().back(), 2 * kSecond);
  LONGLONG current = 0, stop = 0;
  EXPECT_EQ(videoSeeking->GetPositions(&current, &stop), S_OK);
  // No sample has been delivered yet, so the position reported is the target of the seek.
  EXPECT_EQ(current, 2 * kSecond);
  // No positioning asked: nothing happens.
  EXPECT_EQ(videoSeeking->SetPositions(&target, AM_SEEKING_NoPositioning, &target, AM_SEEKING_NoPositioning), S_OK);
  EXPECT_EQ(scripted_->Seeks().size(), seeksBefore + 2);
  videoSeeking->Release();
  audioSeeking->Release();

  // Inside a flush the pin takes nothing, even when its queue is full.
  CSplitterOutputPin* pin = scripted_->Pin(kVideoTrack);
  pin->DeliverBeginFlush();
  CPacket* refused = MakePacket(kVideoTrack, 0, 10);
  // S_FALSE is a success code, so a FAILED test does not notice the refusal. The packet stays with
  // the caller, who has to delete it.
  EXPECT_EQ(pin->QueuePacket(refused), S_FALSE);
  delete refused;
  pin->DeliverEndFlush();
}

// Polls for up to 2000 × 5 ms, about 10 s, for exactly this count. That only works for a level at
// which the queue comes to rest, as it does when the sink keeps its samples.
bool WaitForQueue(CSplitterOutputPin* pin, int count) {
  for (int i = 0; i < 2000 && pin->QueueCount() != count; ++i) Sleep(5);
  return pin->QueueCount() == count;
}

TEST_F(SplitterPinsTest, QueueLevelsHoldTheDemuxThreadBackOnlyWhenNoPinRunsDry) {
  // The sinks keep the two samples of each allocator, so each delivery
  // thread waits for a third and the rest stays queued.
  videoSink_->SetMode(CTestSink::Mode::Hold);
  audioSink_->SetMode(CTestSink::Mode::Hold);
  CSplitterOutputPin* video = scripted_->Pin(kVideoTrack);
  CSplitterOutputPin* audio = scripted_->Pin(kAudioTrack);
  for (int i = 0; i < 60; ++i) scripted_->Deliver(MakePacket(kAudioTrack, i + 1, 10, kPacketAudio));
  // Of 60 packets the sink holds two and the delivery thread has a third in hand, which leaves 57.
  // The five video packets leave 2 in the same way.
  ASSERT_TRUE(WaitForQueue(audio, 57));
  for (int i = 0; i < 5; ++i) scripted_->Deliver(MakePacket(kVideoTrack, i + 1, 600));
  ASSERT_TRUE(WaitForQueue(video, 2));
  // Live limits: 3 packets and 512 bytes a pin, 50 packets in all. A pin
  // with two packets runs dry, whatever the totals.
  EXPECT_TRUE(scripted_->NeedsMore());
  scripted_->Deliver(MakePacket(kVideoTrack, 6, 600));
  ASSERT_TRUE(WaitForQueue(video, 3));
  // Now no pin is below its limits: video has 3 packets and 1800 bytes, audio 57 packets and 570
  // bytes. The total of 60 is above 50, so the demux thread may pause.
  EXPECT_FALSE(scripted_->NeedsMore());
  EXPECT_EQ(scripted_->GetPriority(), 0);

  int packets = 0, bytes = 0;
  EXPECT_EQ(scripted_->GetStatus(0, &packets, &bytes), S_OK);
  EXPECT_EQ(packets, 3);
  EXPECT_EQ(bytes, 1800);
  // The count is one past the last valid index.
  EXPECT_EQ(scripted_->GetStatus(scripted_->GetCount(), &packets, &bytes), E_INVALIDARG);
  // Stopping while the delivery threads wait for samples does not hang.
  ASSERT_EQ(control_->Stop(), S_OK);
  // The held samples go back only after Stop. Released earlier, they would wake the delivery
  // threads, and Stop would not be tried against waiting ones.
  videoSink_->ReleaseHeld();
  audioSink_->ReleaseHeld();
}

TEST_F(SplitterPinsTest, ControlAndSeekingAnswersFollowTheirTables) {
  DWORD caps = 0;
  EXPECT_EQ(scripted_->GetCapabilities(&caps), S_OK);
  EXPECT_EQ(caps, 63u);
  struct Case {
    DWORD asked;
    HRESULT answer;
  };
  // S_OK answers an empty request or the full set of 63, S_FALSE a part of the set, and E_FAIL a
  // bit outside it. The mask asked for comes back unchanged each time.
  for (Case c : {Case{0, S_OK}, Case{63, S_OK}, Case{AM_SEEKING_CanSeekAbsolute, S_FALSE},
                 Case{AM_SEEKING_CanPlayBackwards, E_FAIL}}) {
    DWORD asked = c.asked;
    EXPECT_EQ(scripted_->CheckCapabilities(&asked), c.answer) << c.asked;
    EXPECT_EQ(asked, c.asked);
  }
  EXPECT_EQ(scripted_->CheckCapabilities(nullptr), E_POINTER);
  EXPECT_EQ(scripted_->SetRate(0), E_INVALIDARG);
  EXPECT_EQ(scripted_->SetRate(-1), E_INVALIDARG);
  double rate = 0;
  EXPECT_EQ(scripted_->GetRate(&rate), S_OK);
  // The two refused rates above have left the old one in place.
  EXPECT_EQ(rate, 1.0);
  EXPECT_EQ(scripted_->SetTimeFormat(&TIME_FORMAT_FRAME), E_INVALIDARG);
  EXPECT_EQ(scripted_->IsFormatSupported(&TIME_FORMAT_FRAME), S_FALSE);
  EXPECT_EQ(scripted_->GetCurrentPosition(nullptr), E_NOTIMPL);
  LONGLONG duration = 0;
  EXPECT_EQ(scripted_->GetStopPosition(&duration), S_OK);
  EXPECT_EQ(duration, 6 * kSecond);
  LONGLONG total = 0, current = 0;
  EXPECT_EQ(scripted_->QueryProgress(&total, &current), S_OK);
  EXPECT_EQ(total, 100);
  EXPECT_EQ(current, 100);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(scripted_->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&unknown)), E_NOINTERFACE);
  EXPECT_EQ(scripted_->QueryInterface(IID_ISplitterBufferInfo, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
}

TEST_F(SplitterPinsTest, TheInputPinTakesOnlyAPullingUpstreamPin) {
  IPin* input = nullptr;
  ASSERT_EQ(scripted_->FindPin(u"Input", &input), S_OK);
  EXPECT_EQ(input->BeginFlush(), E_UNEXPECTED);
  EXPECT_EQ(input->EndOfStream(), S_OK);
  input->Release();
  EXPECT_EQ(scripted_->GetPinCount(), 3);
  // The input pin is numbered after the outputs: 2 with both output pins present, and 0 on the
  // fresh splitter below, which has none yet.
  EXPECT_EQ(std::u16string(scripted_->GetPin(2)->Name()), u"Input");
  EXPECT_EQ(scripted_->GetPin(3), nullptr);

  HRESULT hr = S_OK;
  CScriptedSplitter* fresh = new CScriptedSplitter(&hr);
  fresh->AddRef();
  auto* pin = static_cast<CSplitterInputPin*>(fresh->GetPin(0));
  // A pointer that is not null and is never used, so the check below can tell that a failing call
  // clears it.
  IAsyncReader* reader = reinterpret_cast<IAsyncReader*>(1);
  EXPECT_EQ(pin->GetAsyncReader(&reader), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(reader, nullptr);
  ASSERT_EQ(graph_->AddFilter(fresh, u"Fresh"), S_OK);
  auto* pusher = new CTestPushSource(TypeOf(MEDIATYPE_Stream, GUID_NULL), 188, 10, kSecond);
  pusher->AddRef();
  ASSERT_EQ(graph_->AddFilter(pusher, u"Pusher"), S_OK);
  // The pusher offers a stream type but its pin has no IAsyncReader, and that is what the
  // splitter's input asks for.
  EXPECT_EQ(pin->CheckConnect(pusher->OutputPin()), E_NOINTERFACE);
  graph_->RemoveFilter(pusher);
  graph_->RemoveFilter(fresh);
  pusher->Release();
  fresh->Release();
}

}  // namespace

namespace {

TEST_F(SplitterPinsTest, TheDormantTimeShiftQueuesThroughRingFilesAndReadsThemBack) {
  // The rings live in the installation folder.
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  std::string home = std::getenv("HOME");
  std::u16string folder(home.begin(), home.end());
  // The size of a REG_SZ value is given in bytes and includes the terminating null, hence the one
  // extra character.
  RegSetValueExW(key, u"Install_Dir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);

  ASSERT_EQ(scripted_->SetTimeShift(TRUE, 1), S_FALSE);
  EXPECT_TRUE(scripted_->IsTimeShiftOn());
  // Nothing was queued: no first time yet.
  EXPECT_EQ(scripted_->TimeShiftFirstTime(), 0);
  // The second argument of SetTimeShift counts minutes: 1 gives a duration of 60 s in place of the
  // 6 s set by CreateOutputs.
  EXPECT_EQ(scripted_->Duration(), 60 * kSecond);
  for (int i = 1; i <= 5; ++i) scripted_->Deliver(MakePacket(kVideoTrack, i * kSecond, 100 + i));
  // The newest packet stays in the ring's hand until the next one comes.
  ASSERT_TRUE(videoSink_->WaitForSamples(4, kPatienceMs));
  std::vector<RecordedSample> samples = videoSink_->Samples();
  // Times count from the first packet that went into the rings.
  EXPECT_EQ(scripted_->TimeShiftFirstTime(), kSecond);
  for (int i = 0; i < 4; ++i) {
    // The first packet was stamped 1 s and leaves at 0, the fourth 4 s and leaves at 3 s. Their
    // sizes, 101 to 104, show that each kept its own bytes and the order held.
    EXPECT_EQ(samples[i].start, i * kSecond) << i;
    EXPECT_EQ(samples[i].bytes.size(), static_cast<size_t>(101 + i)) << i;
  }
  // The ring file is named after the pin and lies in the folder written to the registry above.
  EXPECT_EQ(std::ifstream(home + "/Video.tmp").good(), true);
  ASSERT_EQ(scripted_->SetTimeShift(FALSE, 0), S_FALSE);
  EXPECT_FALSE(scripted_->IsTimeShiftOn());
  ASSERT_EQ(scripted_->Deliver(MakePacket(kVideoTrack, 9 * kSecond, 50)), S_OK);
  // The sink counts from the start of the test, so this waits for one sample more than the four
  // read back from the ring.
  ASSERT_TRUE(videoSink_->WaitForSamples(5, kPatienceMs));
}

}  // namespace
