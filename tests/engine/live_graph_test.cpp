// The live graph through the registered source filter and splitter against
// the simulated tuner: what the build chooses, the first pictures,
// the stop that lets the tuner go first, and the builds that fail.
#include <functional>
#include <new>
#include <unordered_map>

#include "CQzAmpFilter.h"
#include "Darv_1Seg.h"
#include "SourceFilter/ITunerSource.h"
#include "engine_test_support.h"
#include "user/messagebox.h"

namespace {

constexpr DWORD kPatienceMs = 20000;
// {EA6E979C-A1B3-44DF-890F-37BCCDC0FD30}
constexpr GUID kLiveMissingSubtype = {0xEA6E979C, 0xA1B3, 0x44DF, {0x89, 0x0F, 0x37, 0xBC, 0xCD, 0xC0, 0xFD, 0x30}};

long WindowStyle(CBaseVideoPlayer& player) {
  ComPtr<IVideoWindow> window;
  long style = 0;
  if (SUCCEEDED(player.m_graph.As(IID_IVideoWindow, window))) window->get_WindowStyle(&style);
  return style;
}

// Passes the graph's run control on, and lets a test look at the player when
// the graph is told to stop.
class CControlSpy : public IMediaControl {
 public:
  explicit CControlSpy(IMediaControl* real) : m_real(real) {}
  std::function<void()> onStop;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return m_real->QueryInterface(riid, ppv); }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }  // lives on the test's stack
  STDMETHODIMP GetTypeInfoCount(UINT* count) override { return m_real->GetTypeInfoCount(count); }
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return m_real->GetTypeInfo(index, lcid, info);
  }
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return m_real->GetIDsOfNames(riid, names, count, lcid, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override {
    return m_real->Invoke(id, riid, lcid, flags, params, result, exception, argError);
  }
  STDMETHODIMP Run() override { return m_real->Run(); }
  STDMETHODIMP Pause() override { return m_real->Pause(); }
  STDMETHODIMP Stop() override {
    if (onStop) onStop();
    return m_real->Stop();
  }
  STDMETHODIMP GetState(LONG msTimeout, OAFilterState* state) override { return m_real->GetState(msTimeout, state); }
  STDMETHODIMP RenderFile(BSTR name) override { return m_real->RenderFile(name); }
  STDMETHODIMP AddSourceFilter(BSTR name, IDispatch** info) override { return m_real->AddSourceFilter(name, info); }
  STDMETHODIMP get_FilterCollection(IDispatch** c) override { return m_real->get_FilterCollection(c); }
  STDMETHODIMP get_RegFilterCollection(IDispatch** c) override { return m_real->get_RegFilterCollection(c); }
  STDMETHODIMP StopWhenReady() override { return m_real->StopWhenReady(); }

 private:
  ComPtr<IMediaControl> m_real;
  ULONG m_refs = 1;
};

class LiveGraph : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override { LiveEnvironment::OpenTuner(); }
  void TearDown() override { LiveEnvironment::CloseTuner(); }
};

}  // namespace

TEST_F(LiveGraph, AChannelPlaysThroughTheVideoRenderer) {
  // No Overlay Mixer exists: asking for one ends on the Video Renderer too.
  for (int useOverlayMixer : {1, 0}) {
    TestDMBPlayer player;
    EXPECT_EQ(BuildLive(player, useOverlayMixer), S_OK) << "mixer " << useOverlayMixer;
    EXPECT_EQ(player.m_state, kPlayerBuilt);
    EXPECT_EQ(player.m_usesVideoRenderer, 1);
    EXPECT_EQ(player.m_hasVideo, 1);
    EXPECT_FALSE(player.IsOverlayMixerUsed());
    EXPECT_EQ(WindowStyle(player), kRendererWindowStyle);
    EXPECT_EQ(player.m_missingSubtype, kLiveMissingSubtype);
    // The source filter itself is walked, whatever the station is called.
    EXPECT_EQ(std::u16string(player.m_videoDecoderName), u"DARVOLT Video Filter");
    EXPECT_EQ(std::u16string(player.m_audioDecoderName), u"DARVOLT Audio Filter");
    ComPtr<IBaseFilter> renderer;
    EXPECT_EQ(player.FindVideoRenderer(renderer), S_OK);
    EXPECT_TRUE(CBaseVideoPlayer::IsFilterConnected(renderer.Get()));
    EXPECT_TRUE(CBaseVideoPlayer::IsFilterConnected(player.m_audioRendererFilter.Get()));
    EXPECT_NE(player.m_mediaEvents.Get(), nullptr);
  }

  TestDMBPlayer player;
  ASSERT_EQ(BuildLive(player, 0), S_OK);
  DrawnFrames frames;
  EXPECT_EQ(player.Stop(0), 1);
  EXPECT_EQ(player.m_state, kPlayerStopped);
  ASSERT_EQ(player.Run(), 1);
  EXPECT_TRUE(frames.WaitFor(1, kPatienceMs)) << "first picture";
  EXPECT_TRUE(frames.WaitFor(15, kPatienceMs)) << "a second of pictures";
  // Each one the converter's RGB32 of one of ffmpeg's pictures of the station's broadcast.
  const std::unordered_set<size_t> broadcast = ConverterPictureHashes(std::string(SAMPLE_BROADCAST) + "/uhf27.ts");
  ASSERT_FALSE(broadcast.empty());
  const std::vector<size_t> drawn = frames.Hashes();
  EXPECT_GE(drawn.size(), 15u);
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(broadcast.count(drawn[i]), 1u) << "drawn picture " << i;
  int width = 0, height = 0, ax = 0, ay = 0;
  EXPECT_EQ(player.GetVideoSize(&width, &height, &ax, &ay), S_OK);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 180);
  LONGLONG videoTime = 0;
  EXPECT_EQ(player.GetVideoTime(&videoTime), 1);
  EXPECT_GT(videoTime, 0) << "the decoder's time, for the caption queue";

  // The flips reach the decoder's input (1) and output (9) parameters.
  struct Flip {
    int input;
    UINT param;
    int line;
  };
  for (const Flip& f : {Flip{1, 1, __LINE__}, Flip{0, 9, __LINE__}}) {
    EXPECT_EQ(player.SetFlip(1, f.input), 1);
    int value = 0;
    UINT size = sizeof(value);
    EXPECT_EQ(player.m_decoderControl->GetParam(f.param, &value, &size), S_OK) << "row at line " << f.line;
    EXPECT_EQ(value, 1) << "row at line " << f.line;
    player.SetFlip(0, f.input);
  }

  // Time-shift: paused while the ring fills, running again from the paused
  // picture, then back to live television, which keeps playing after the
  // seek to 0 that ends it.
  const std::u16string ring = ScratchPath("Pelko.tmp");
  EXPECT_EQ(player.StartTimeShift(ring.c_str(), 1), 1);
  EXPECT_EQ(player.m_state, kPlayerPaused);
  EXPECT_EQ(player.IsTimeShifting(), 1);
  const int pausedAt = frames.Count();
  Sleep(2000);
  EXPECT_LE(frames.Count(), pausedAt + 1) << "no pictures while paused";
  ASSERT_EQ(player.Run(), 1);
  EXPECT_TRUE(frames.WaitFor(frames.Count() + 15, kPatienceMs)) << "running again from the ring";
  EXPECT_EQ(player.StopTimeShift(), 1);
  EXPECT_EQ(player.IsTimeShifting(), 0);
  EXPECT_EQ(player.m_state, kPlayerRunning);
  EXPECT_TRUE(frames.WaitFor(frames.Count() + 30, kPatienceMs)) << "live again, and not ended by the seek";

  // Stopping with the source: the tuner goes before the graph stops.
  CControlSpy spy(player.m_mediaControl.Get());
  bool sourceGoneAtStop = false;
  spy.onStop = [&] { sourceGoneAtStop = !player.m_sourceFilter; };
  ComPtr<IMediaControl> real = player.m_mediaControl;
  player.m_mediaControl = ComPtr<IMediaControl>(&spy);
  EXPECT_EQ(player.Stop(1), 1);
  player.m_mediaControl = real;
  EXPECT_TRUE(sourceGoneAtStop);
  EXPECT_EQ(player.m_state, kPlayerStopped);
  // The live stop fades the sound out first, in steps a loaded machine may stretch.
  auto* amp = static_cast<CQzAmpFilter*>(player.m_audioDecoderFilter.Get());
  for (DWORD waited = 0; amp->CurrentGain() > 0.0f && waited < kPatienceMs; waited += 50) Sleep(50);
  EXPECT_EQ(amp->CurrentGain(), 0.0f);
  EXPECT_EQ(player.IsRecording(), 0);
  EXPECT_EQ(player.StartTimeShift(u"x", 1), 0);
  EXPECT_EQ(player.m_state, kPlayerStopped) << "no pause without a source";
}

// A paused time-shift holds its picture while the text the decoder draws
// into it changes (the time-shift sign blinks once a second, each change
// repainted through a step), and running again goes on from the picture
// after the held one: the repaints show the held picture again and take
// none of the ring's.
TEST_F(LiveGraph, APausedTimeShiftHoldsItsPictureThroughTextChangesAndGoesOnFromIt) {
  constexpr int kTextRows = 32;  // where the decoder draws the text
  const std::vector<size_t> sequence =
      ConverterPictureSequence(std::string(SAMPLE_BROADCAST) + "/uhf27.ts", kTextRows);
  ASSERT_FALSE(sequence.empty());
  std::unordered_map<size_t, int> number;
  for (size_t i = 0; i < sequence.size(); ++i) number.emplace(sequence[i], int(i));
  auto numberOf = [&](const DrawnFrames::Picture& picture) {
    const auto found = number.find(picture.hash);
    return found == number.end() ? -1 : found->second;
  };
  TestDMBPlayer player;
  ASSERT_EQ(BuildLive(player, 0), S_OK);
  DrawnFrames frames(kTextRows);
  ASSERT_EQ(player.Run(), 1);
  ASSERT_TRUE(frames.WaitFor(15, kPatienceMs)) << "a second of live pictures";

  const std::u16string ring = ScratchPath("Pelko.tmp");
  ASSERT_EQ(player.StartTimeShift(ring.c_str(), 1), 1);
  // The first text after the pause shows the picture the pause holds.
  player.SetImageOSD(u"タイムシフト");
  Sleep(300);
  const size_t heldAt = frames.Pictures().size() - 1;
  const int held = numberOf(frames.Pictures()[heldAt]);
  ASSERT_GE(held, 0);
  for (const char16_t* text : {u"", u"タイムシフト", u"", u"タイムシフト"}) {
    Sleep(1000);
    player.SetImageOSD(text);
  }
  Sleep(300);
  const std::vector<DrawnFrames::Picture> paused = frames.Pictures();
  EXPECT_GE(paused.size(), heldAt + 4) << "the text changes were drawn";
  for (size_t i = heldAt + 1; i < paused.size(); ++i) EXPECT_EQ(numberOf(paused[i]), held) << "drawn while paused";

  ASSERT_EQ(player.Run(), 1);
  ASSERT_TRUE(frames.WaitFor(int(paused.size()) + 15, kPatienceMs)) << "running again from the ring";
  const std::vector<DrawnFrames::Picture> resumed = frames.Pictures();
  size_t next = paused.size();
  while (next < resumed.size() && numberOf(resumed[next]) == held) ++next;
  ASSERT_LT(next, resumed.size());
  // Unless the renderer dropped the ones before it as late (more than 100 ms
  // after their time, which came after the pause), on a loaded machine.
  const DrawnFrames::Picture& first = resumed[next];
  const int missing = (numberOf(first) - held - 1 + int(sequence.size())) % int(sequence.size());
  constexpr int64_t kPictureNs = 1000000000 / 15, kDropLateNs = 100000000;
  const bool mayHaveDropped = first.dueNs >= 0 && first.drawnNs >= first.dueNs - kPictureNs + kDropLateNs &&
                              first.dueNs - missing * kPictureNs >= resumed[next - 1].drawnNs;
  if (!mayHaveDropped) {
    EXPECT_EQ(missing, 0) << "held at " << held << ", went on at " << numberOf(first);
  }
  EXPECT_EQ(player.StopTimeShift(), 1);
}

TEST_F(LiveGraph, BuildsThatFailTakeTheirFiltersOutUnlessSomethingCanStillPlay) {
  constexpr HRESULT kThrows = 0x7FFF0001;  // the fake throws std::bad_alloc instead
  struct Row {
    const char16_t* failingFilter;
    HRESULT answer;
    HRESULT result;
    int state;
    bool audioDecoderInGraph;
    bool audioRendererInGraph;
    const char16_t* message;
    int line;
  };
  const Row rows[] = {
      {u"DARVOLT 1-Seg Source", VFW_E_NO_DECOMPRESSOR, VFW_E_NO_DECOMPRESSOR, kPlayerBuilt, true, true, nullptr, __LINE__},
      {u"DARVOLT 1-Seg Source", VFW_E_INVALIDMEDIATYPE, VFW_E_INVALIDMEDIATYPE, kPlayerBuilt, true, true, nullptr, __LINE__},
      {u"DARVOLT 1-Seg Source", E_ACCESSDENIED, E_ACCESSDENIED, kPlayerBuilding, false, true, nullptr, __LINE__},
      // Out of memory is a failure, not the S_FALSE that the main window takes for success.
      {u"DARVOLT 1-Seg Source", kThrows, E_OUTOFMEMORY, kPlayerBuilt, true, true, u"Out of memory.", __LINE__},
      {u"DARVOLT Audio Filter", kThrows, E_OUTOFMEMORY, kPlayerBuilt, false, false, u"Out of memory.", __LINE__},
  };
  for (const Row& r : rows) {
    PelkoClearMessageBoxHistory();
    TestDMBPlayer player;
    player.wrapGraph = [&r](CFakeGraph& fake) {
      fake.onAddFilter = [&r](IBaseFilter*, LPCWSTR name) -> HRESULT {
        if (name == nullptr || std::u16string(name) != r.failingFilter) return S_OK;
        if (r.answer == kThrows) throw std::bad_alloc();
        return r.answer;
      };
    };
    EXPECT_EQ(BuildLive(player, 0), r.result) << "row at line " << r.line;
    EXPECT_EQ(player.m_state, r.state) << "row at line " << r.line;
    ComPtr<IBaseFilter> found;
    EXPECT_EQ(player.FindFilter(u"DARVOLT Audio Filter", found), r.audioDecoderInGraph) << "row at line " << r.line;
    EXPECT_EQ(player.FindFilter(u"Default DirectSound Device", found), r.audioRendererInGraph) << "row at line " << r.line;
    std::vector<PelkoMessageBoxRecord> boxes = PelkoMessageBoxHistory();
    if (r.message != nullptr) {
      ASSERT_EQ(boxes.size(), 1u) << "row at line " << r.line;
      EXPECT_EQ(boxes[0].text, r.message);
      EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_OK));
    } else {
      EXPECT_TRUE(boxes.empty()) << "row at line " << r.line;
    }
  }
}

TEST_F(LiveGraph, ATunerThatIsNotOpenGivesABuiltGraphWithoutSource) {
  LiveEnvironment::CloseTuner();
  TestDMBPlayer player;
  EXPECT_EQ(BuildLive(player, 0), S_FALSE);
  EXPECT_EQ(player.m_state, kPlayerBuilt);
  EXPECT_FALSE(player.m_sourceFilter);
  ComPtr<IBaseFilter> found;
  EXPECT_TRUE(player.FindFilter(u"DARVOLT 1-Seg Source", found)) << "the filter stays in the graph";
  EXPECT_EQ(player.IsRecording(), 0);
  EXPECT_EQ(player.StartRecording(ScratchPath("never.ts").c_str()), 0);
}
