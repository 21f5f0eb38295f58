/*
 * Drives a whole filter graph with test sources, transforms and sinks: naming, connecting, state
 * changes, seeking, completion and interface forwarding. The fixture creates the graph, takes its
 * control, event and seeking interfaces, and keeps a reference to every added filter, so recorded
 * samples can be read after the graph has let a filter go. Tests close a source's gate to hold
 * back data and open it to let the stream proceed, which makes timing-dependent states repeatable.
 * Posted window messages are recorded through a global hook guarded by a mutex.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "dshow_fixture.h"
#include "testpullsink.h"
#include "testpushsource.h"
#include "testreaders.h"
#include "testsink.h"

namespace {

constexpr REFERENCE_TIME kFrame = 400000;  // 40 ms
constexpr DWORD kPatience = 10000;         // ms; generous for loaded machines
constexpr long kGraphNotify = 0x0400 + 2;

// The window messages the graph posted, through the event-poster hook.
struct PostedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Guards g_posted, which streaming threads may append to while the test thread reads it.
std::mutex g_postedLock;
std::vector<PostedMessage> g_posted;

BOOL WINAPI RecordPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> guard(g_postedLock);
  g_posted.push_back({window, message, wParam, lParam});
  return TRUE;
}

// Returns a copy taken under the lock, so callers can inspect it while further messages arrive.
std::vector<PostedMessage> Posted() {
  std::lock_guard<std::mutex> guard(g_postedLock);
  return g_posted;
}

}  // namespace

// TearDown expects the graph's last Release to return 0, so a test that leaks a reference to the
// graph fails there even if its own checks pass.
class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
    graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
    graph_->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events_));
    graph_->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking_));
    std::lock_guard<std::mutex> guard(g_postedLock);
    g_posted.clear();
    PelkoSetEventPoster(&RecordPost);
  }
  void TearDown() override {
    PelkoSetEventPoster(nullptr);
    // The null checks matter because TearDown also runs when SetUp stopped at a failed assertion.
    // Streaming is stopped before any filter is released, and the queried interfaces go before
    // graph_, since each holds a reference to the graph.
    if (control_ != nullptr) control_->Stop();
    for (IUnknown* held : held_) held->Release();
    if (seeking_ != nullptr) seeking_->Release();
    if (events_ != nullptr) events_->Release();
    if (control_ != nullptr) control_->Release();
    if (graph_ != nullptr) {
      EXPECT_EQ(graph_->Release(), 0u);
    }
  }

  template <typename T>
  T* Add(T* filter, const char16_t* name) {
    // This reference belongs to the test and keeps the returned pointer valid after RemoveFilter;
    // held_ gives it back in TearDown.
    filter->AddRef();
    // The cast picks one base, as a filter can reach IUnknown through several interfaces.
    held_.push_back(static_cast<IBaseFilter*>(filter));
    // SUCCEEDED rather than S_OK, because a duplicate name is accepted with the success code
    // VFW_S_DUPLICATE_NAME.
    EXPECT_TRUE(SUCCEEDED(graph_->AddFilter(filter, name)));
    return filter;
  }

  void ConnectFilters(IBaseFilter* from, IBaseFilter* to) {
    IPin* out = FirstPin(from, PINDIR_OUTPUT);
    IPin* in = FirstPin(to, PINDIR_INPUT);
    // A fatal assertion leaves just this helper, not the calling test.
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(graph_->ConnectDirect(out, in, nullptr), S_OK);
    out->Release();
    in->Release();
  }

  ComThread com_;
  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  IMediaEventEx* events_ = nullptr;
  IMediaSeeking* seeking_ = nullptr;
  std::vector<IUnknown*> held_;
};

TEST_F(GraphTest, NamesFiltersUniquelyAndFindsThemByName) {
  CTestSink* first = Add(new CTestSink(GUID_NULL), u"Video Renderer");
  // Added by hand instead of through Add(), which would accept the duplicate-name code without
  // showing it.
  auto* second = new CTestSink(GUID_NULL);
  second->AddRef();
  held_.push_back(static_cast<IBaseFilter*>(second));
  EXPECT_EQ(graph_->AddFilter(second, u"Video Renderer"), VFW_S_DUPLICATE_NAME);
  auto* third = new CTestSink(GUID_NULL);
  third->AddRef();
  held_.push_back(static_cast<IBaseFilter*>(third));
  EXPECT_EQ(graph_->AddFilter(third, u"Video Renderer"), VFW_S_DUPLICATE_NAME);

  struct Lookup {
    const char16_t* name;
    IBaseFilter* expected;
  };
  // The first filter keeps the plain name; later ones get a four-digit suffix counted from 2. The
  // name reported by the filter itself must agree with the one the graph finds it under.
  for (const Lookup& lookup : {Lookup{u"Video Renderer", first}, Lookup{u"Video Renderer 0002", second},
                               Lookup{u"Video Renderer 0003", third}}) {
    IBaseFilter* found = nullptr;
    ASSERT_EQ(graph_->FindFilterByName(lookup.name, &found), S_OK);
    EXPECT_EQ(found, lookup.expected);
    FILTER_INFO info{};
    found->QueryFilterInfo(&info);
    EXPECT_EQ(std::u16string(info.achName), lookup.name);
    // QueryFilterInfo hands out a counted graph pointer; keeping it would make the final release
    // count in TearDown nonzero.
    if (info.pGraph != nullptr) info.pGraph->Release();
    found->Release();
  }
  IBaseFilter* none = nullptr;
  EXPECT_EQ(graph_->FindFilterByName(u"Video Renderer 0004", &none), VFW_E_NOT_FOUND);

  // Newest first; a change makes an open enumeration report it.
  IEnumFilters* filters = nullptr;
  ASSERT_EQ(graph_->EnumFilters(&filters), S_OK);
  IBaseFilter* got[4] = {};
  ULONG fetched = 0;
  // Four were requested and three exist, so the call returns S_FALSE but still fills three
  // entries.
  EXPECT_EQ(filters->Next(4, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 3u);
  EXPECT_EQ(got[0], third);
  EXPECT_EQ(got[2], first);
  for (ULONG i = 0; i < fetched; ++i) got[i]->Release();
  ASSERT_EQ(graph_->RemoveFilter(second), S_OK);
  // Reset brings the enumerator up to date with the changed list, after which the two remaining
  // filters are returned.
  filters->Reset();
  EXPECT_EQ(filters->Next(4, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  for (ULONG i = 0; i < fetched; ++i) got[i]->Release();
  filters->Release();
  EXPECT_EQ(graph_->RemoveFilter(second), VFW_E_NOT_FOUND);
}

// Refused attempts come first and must leave the output pin free, or the valid connection after
// them would fail.
TEST_F(GraphTest, ConnectsDirectlyAndRefusesWhatDoesNotFit) {
  auto* source = Add(new CTestPushSource(VideoType(), 256, 4, kFrame), u"Source");
  auto* audioSink = Add(new CTestSink(GUID_NULL, MEDIATYPE_Audio), u"Audio sink");
  auto* sink = Add(new CTestSink(GUID_NULL, MEDIATYPE_Video), u"Sink");
  IPin* out = FirstPin(source, PINDIR_OUTPUT);

  // The source offers video and this sink was made for audio, so no common type is found.
  EXPECT_EQ(graph_->ConnectDirect(out, audioSink->InputPin(), nullptr), VFW_E_NO_ACCEPTABLE_TYPES);
  EXPECT_EQ(graph_->ConnectDirect(sink->InputPin(), out, nullptr), VFW_E_INVALID_DIRECTION);
  ASSERT_EQ(graph_->ConnectDirect(out, sink->InputPin(), nullptr), S_OK);
  EXPECT_EQ(graph_->ConnectDirect(out, sink->InputPin(), nullptr), VFW_E_ALREADY_CONNECTED);

  AM_MEDIA_TYPE type{};
  ASSERT_EQ(sink->InputPin()->ConnectionMediaType(&type), S_OK);
  EXPECT_EQ(type.subtype, MEDIASUBTYPE_RGB32);
  // ConnectionMediaType returns a copy whose format block belongs to the caller.
  FreeMediaType(type);

  ASSERT_EQ(control_->Run(), S_OK);
  EXPECT_EQ(out->Disconnect(), VFW_E_NOT_STOPPED);
  // The graph must be stopped again before the filter is removed, as connections cannot be broken
  // while running.
  control_->Stop();

  // Removing a filter breaks its connections at both ends.
  ASSERT_EQ(graph_->RemoveFilter(sink), S_OK);
  IPin* peer = nullptr;
  EXPECT_EQ(out->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
  out->Release();
}

// Walks one graph through its life in order: pause without data, pause with data, run to the end,
// seek back, run to the end again, stop. Each WaitForEvent removes the event it finds, so the
// second wait for EC_COMPLETE cannot be satisfied by the first completion.
TEST_F(GraphTest, RunsPausesSeeksWithFlushAndStops) {
  auto* source = Add(new CTestPushSource(VideoType(), 128, 200, kFrame), u"Source");
  auto* sink = Add(new CTestSink(GUID_NULL), u"Sink");
  ConnectFilters(source, sink);
  ASSERT_EQ(events_->SetNotifyWindow(static_cast<OAHWND>(0x1234), kGraphNotify, 77), S_OK);

  // Paused with nothing delivered yet: the pause is not complete.
  source->OutputPin()->SetGate(false);
  // S_FALSE means the change is under way: the sink has no sample yet, so the state reads as
  // paused but intermediate.
  EXPECT_EQ(control_->Pause(), S_FALSE);
  OAFilterState state = -1;
  EXPECT_EQ(control_->GetState(0, &state), VFW_S_STATE_INTERMEDIATE);
  EXPECT_EQ(state, State_Paused);
  source->OutputPin()->SetGate(true);
  EXPECT_EQ(control_->GetState(kPatience, &state), S_OK);
  ASSERT_TRUE(WaitForEvent(events_, EC_PAUSED, kPatience));

  // Every queued event posts the window message with the instance value
  // (right after it is queued, so a reader may see the event first).
  std::vector<PostedMessage> posted = Posted();
  // At most 2000 waits of 5 ms, about 10 seconds, the same limit as kPatience.
  for (int i = 0; i < 2000 && posted.empty(); ++i) {
    PelkoSleep(5);
    posted = Posted();
  }
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back().window, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(posted.back().message, static_cast<UINT>(kGraphNotify));
  EXPECT_EQ(posted.back().lParam, 77);

  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitForEvent(events_, EC_COMPLETE, kPatience));
  ASSERT_EQ(sink->SampleCount(), 200u);

  LONGLONG duration = 0;
  ASSERT_EQ(seeking_->GetDuration(&duration), S_OK);
  // 200 frames of 400000 units make 80000000, or 8 seconds.
  EXPECT_EQ(duration, 200 * kFrame);

  // Seek back to frame 50: a flush, a new segment, and the stream starts again.
  sink->ClearRecord();
  LONGLONG position = 50 * kFrame;
  ASSERT_EQ(seeking_->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
            S_OK);
  ASSERT_TRUE(WaitForEvent(events_, EC_COMPLETE, kPatience));
  std::vector<RecordedSample> samples = sink->Samples();
  // Frames 50 to 199 remain, which is 150 samples. Times restart at 0 because they are relative to
  // the new segment, while the first data byte still carries the source's frame number, 50.
  ASSERT_EQ(samples.size(), 150u);
  EXPECT_EQ(sink->FlushCount(), 1);
  ASSERT_EQ(sink->Segments().size(), 1u);
  EXPECT_EQ(sink->Segments()[0], 50 * kFrame);
  EXPECT_TRUE(samples[0].discontinuity);
  EXPECT_EQ(samples[0].start, 0);
  EXPECT_EQ(samples[0].bytes[0], 50);
  EXPECT_EQ(samples[1].start, kFrame);

  ASSERT_EQ(control_->Stop(), S_OK);
  EXPECT_EQ(control_->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Stopped);
}

// One renderer finishes while the other is held at its gate, so the graph has to withhold
// EC_COMPLETE until both are done.
TEST_F(GraphTest, ReportsCompleteOnceEveryRendererHasFinished) {
  auto* shortSource = Add(new CTestPushSource(VideoType(), 64, 3, kFrame), u"Short");
  auto* longSource = Add(new CTestPushSource(VideoType(), 64, 5, kFrame), u"Long");
  auto* shortSink = Add(new CTestSink(GUID_NULL), u"Short sink");
  auto* longSink = Add(new CTestSink(GUID_NULL), u"Long sink");
  ConnectFilters(shortSource, shortSink);
  ConnectFilters(longSource, longSink);
  longSource->OutputPin()->SetGate(false);

  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(shortSink->WaitForSamples(3, kPatience));
  // End of stream arrives separately from the last sample, so having three samples does not yet
  // prove the short stream has ended.
  for (int i = 0; i < 2000 && shortSink->EndOfStreamCount() == 0; ++i) PelkoSleep(5);
  ASSERT_EQ(shortSink->EndOfStreamCount(), 1);
  long code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  // A zero timeout checks that nothing is queued at this moment.
  EXPECT_EQ(events_->GetEvent(&code, &p1, &p2, 0), E_ABORT);

  longSource->OutputPin()->SetGate(true);
  ASSERT_TRUE(WaitForEvent(events_, EC_COMPLETE, kPatience));
  EXPECT_EQ(events_->GetEvent(&code, &p1, &p2, 50), E_ABORT);  // only one
}

TEST_F(GraphTest, ResizesTheAllocatorWhileRunning) {
  auto* source = Add(new CTestPushSource(VideoType(), 1024, 40, kFrame, 2), u"Source");
  auto* sink = Add(new CTestSink(GUID_NULL), u"Sink");
  ConnectFilters(source, sink);
  // With the gate closed the graph is running but no sample has left, so the resize request is in
  // place before the first one. Otherwise some samples could still have the old 1024-byte size.
  source->OutputPin()->SetGate(false);
  ASSERT_EQ(control_->Run(), S_OK);
  source->OutputPin()->RequestResize(8192);
  source->OutputPin()->SetGate(true);
  ASSERT_TRUE(WaitForEvent(events_, EC_COMPLETE, kPatience));

  std::vector<RecordedSample> samples = sink->Samples();
  ASSERT_EQ(samples.size(), 40u);
  EXPECT_EQ(samples[0].bufferSize, 8192);
  EXPECT_EQ(samples[0].bytes.size(), 8192u);
  // The first sample of the new size carries the type, as a format change does.
  EXPECT_TRUE(samples[0].hasMediaType);
  EXPECT_FALSE(samples[1].hasMediaType);
  // The last byte of the last sample holds its frame number, showing that the enlarged buffer is
  // filled to its end.
  EXPECT_EQ(samples[39].bytes[8191], 39);
}

TEST_F(GraphTest, RendersThroughFiltersAlreadyInTheGraph) {
  // The newest filter is tried first: the transform, then on to the sink.
  auto* sink = Add(new CTestSink(GUID_NULL, MEDIATYPE_Video), u"Sink");
  auto* transform = Add(new CTestCopyTransform(), u"Copy");
  auto* source = Add(new CTestPushSource(VideoType(), 64, 10, kFrame), u"Source");
  IPin* out = FirstPin(source, PINDIR_OUTPUT);
  ASSERT_EQ(graph_->Render(out), S_OK);
  EXPECT_EQ(graph_->Render(out), VFW_E_ALREADY_CONNECTED);
  out->Release();

  IPin* peer = nullptr;
  ASSERT_EQ(sink->InputPin()->ConnectedTo(&peer), S_OK);
  PIN_INFO info{};
  peer->QueryPinInfo(&info);
  // The sink's peer belongs to the transform, which proves the chain is source, copy, sink rather
  // than a direct link.
  EXPECT_EQ(info.pFilter, static_cast<IBaseFilter*>(transform));
  // QueryPinInfo returns a counted filter pointer that the caller must release.
  info.pFilter->Release();
  peer->Release();

  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitForEvent(events_, EC_COMPLETE, kPatience));
  std::vector<RecordedSample> samples = sink->Samples();
  ASSERT_EQ(samples.size(), 10u);
  EXPECT_EQ(samples[7].bytes[0], 7);
  EXPECT_EQ(samples[7].start, 7 * kFrame);
  // Seeking reaches the source through the transform's pass-through.
  LONGLONG duration = 0;
  EXPECT_EQ(seeking_->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 10 * kFrame);
}

TEST_F(GraphTest, PausedLiveSourceCannotCue) {
  HRESULT hr = S_OK;
  auto* source = Add(new CTestLiveSource(100000, &hr), u"Live");
  auto* pull = Add(new CTestPullSink(), u"Pull");
  ConnectFilters(source, pull);
  EXPECT_EQ(control_->Pause(), S_OK);
  OAFilterState state = -1;
  // VFW_S_CANT_CUE is a success code: the graph is paused, but a live source delivers no data in
  // that state, so there is no sample to wait for.
  EXPECT_EQ(control_->GetState(0, &state), VFW_S_CANT_CUE);
  EXPECT_EQ(state, State_Paused);
}

// The graph hands out these interfaces itself even when no filter supports them; the missing
// support shows up when a method is called.
TEST_F(GraphTest, ForwardsControlInterfacesOnlyWhereAFilterImplementsThem) {
  Add(new CTestSink(GUID_NULL), u"Sink");
  IBasicAudio* audio = nullptr;
  ASSERT_EQ(graph_->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)), S_OK);
  long volume = 0;
  EXPECT_EQ(audio->put_Volume(-100), E_NOINTERFACE);
  EXPECT_EQ(audio->get_Volume(&volume), E_NOINTERFACE);
  audio->Release();
  IVideoFrameStep* step = nullptr;
  ASSERT_EQ(graph_->QueryInterface(IID_IVideoFrameStep, reinterpret_cast<void**>(&step)), S_OK);
  // S_FALSE would count as success here, so the check demands a real error code.
  EXPECT_FALSE(SUCCEEDED(step->CanStep(0, nullptr)));
  step->Release();
}
