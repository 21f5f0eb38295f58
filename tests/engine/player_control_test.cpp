// The player's control of a built graph: the play states, keeping the main
// window on top while running, seeking with its limits, the rate, and the
// overlay colour key handed to a mixer's input pin.
#include <vector>

#include "PlayerMessages.h"
#include "engine_test_support.h"
#include "testpushsource.h"
#include "testsink.h"

namespace {

// Media times count 100 ns units, so 10,000,000 make one second and the 600 * kSecond used below
// is ten minutes.
constexpr LONGLONG kSecond = 10000000;

// Records the positions the player asks for; the current position is set by the test.
class CSeekingSpy : public IMediaSeeking {
 public:
  // One SetPositions call as it arrived. The positions are copied out of the caller's pointers, so
  // they can be checked after the call has returned.
  struct Seek {
    LONGLONG current;
    DWORD currentFlags;
    LONGLONG stop;
    DWORD stopFlags;
  };
  std::vector<Seek> seeks;
  // Reported by both GetCurrentPosition and GetPositions. SetPositions only records and leaves
  // this alone, so a test knows exactly where a seek started from.
  LONGLONG position = 0;
  double rate = 1.0;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid != IID_IUnknown && riid != IID_IMediaSeeking) return E_NOINTERFACE;
    *ppv = static_cast<IMediaSeeking*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }  // lives on the test's stack
  STDMETHODIMP GetCapabilities(DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP IsFormatSupported(const GUID*) override { return S_OK; }
  STDMETHODIMP QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTimeFormat(GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP IsUsingTimeFormat(const GUID*) override { return S_OK; }
  STDMETHODIMP SetTimeFormat(const GUID*) override { return S_OK; }
  // A fixed length of ten minutes, the upper limit that the seek rows are worked out against.
  STDMETHODIMP GetDuration(LONGLONG* duration) override {
    *duration = 600 * kSecond;
    return S_OK;
  }
  STDMETHODIMP GetStopPosition(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetCurrentPosition(LONGLONG* current) override {
    *current = position;
    return S_OK;
  }
  STDMETHODIMP ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
  // Both pointers are read without a check, so a player that seeks with a null stop pointer would
  // crash here. Every seek in these tests has to carry a stop position.
  STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override {
    seeks.push_back({*current, currentFlags, *stop, stopFlags});
    return S_OK;
  }
  STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override {
    *current = position;
    *stop = 0;
    return S_OK;
  }
  STDMETHODIMP GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP SetRate(double r) override {
    rate = r;
    return S_OK;
  }
  STDMETHODIMP GetRate(double* r) override {
    *r = rate;
    return S_OK;
  }
  STDMETHODIMP GetPreroll(LONGLONG*) override { return E_NOTIMPL; }

 private:
  // Starts at one for the test's own hold. Release only counts down and deletes nothing, so the
  // spy's lifetime is its scope in the test, and a player must let go of it before that scope
  // ends.
  ULONG m_refs = 1;
};

// A mixer input pin that keeps a key of its own unless told to take the one asked for.
class CMixerPin : public CBaseInputPin, public IMixerPinConfig {
 public:
  CMixerPin(CBaseFilter* filter, CCritSec* lock) : CBaseInputPin(u"Mixer pin", filter, lock, nullptr, u"Input0") {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // The base class knows nothing of IMixerPinConfig, so it is answered here first. Without this
    // line a query for the colour key interface on this pin would fail.
    if (riid == IID_IMixerPinConfig) return GetInterface(static_cast<IMixerPinConfig*>(this), ppv);
    return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }

  STDMETHODIMP SetRelativePosition(DWORD, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetRelativePosition(DWORD*, DWORD*, DWORD*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP SetZOrder(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetZOrder(DWORD*) override { return E_NOTIMPL; }
  // The key is stored before the answer is chosen, so a refused request can still be checked for
  // what the player asked.
  STDMETHODIMP SetColorKey(COLORKEY* key) override {
    asked = *key;
    return takesKey ? S_OK : E_FAIL;
  }
  // Either pointer may be null. The answer is the pin's own colour, whatever SetColorKey was
  // given, and low and high are equal because it is one colour and not a range.
  STDMETHODIMP GetColorKey(COLORKEY* key, DWORD* color) override {
    if (key != nullptr) *key = COLORKEY{CK_RGB, 0, physical, physical};
    if (color != nullptr) *color = physical;
    return S_OK;
  }
  STDMETHODIMP SetBlendingParameter(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetBlendingParameter(DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP SetAspectRatioMode(AM_ASPECT_RATIO_MODE mode) override {
    aspectMode = mode;
    return S_OK;
  }
  STDMETHODIMP GetAspectRatioMode(AM_ASPECT_RATIO_MODE*) override { return E_NOTIMPL; }
  STDMETHODIMP SetStreamTransparent(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetStreamTransparent(BOOL*) override { return E_NOTIMPL; }

  bool takesKey = true;
  COLORREF physical = 0x00100010;
  COLORKEY asked{};
  // No real mode has this value. AM_ARMODE_STRETCHED is 0, so starting at zero would hide a player
  // that made no call at all.
  int aspectMode = -1;
};

// A filter with the Overlay Mixer's class id and a single pin. The pin is a member, so it lives
// exactly as long as the filter, and the lock is declared ahead of it because members are built in
// that order and destroyed in reverse.
class CFakeMixer : public CBaseFilter {
 public:
  CFakeMixer() : CBaseFilter(u"Fake mixer", nullptr, &m_lock, CLSID_OverlayMixer), m_pin(this, &m_lock) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  CMixerPin& Pin() { return m_pin; }

 private:
  CCritSec m_lock;
  CMixerPin m_pin;
};

// Registering the class a second time in the same process fails, which is harmless because the
// first registration still serves. The window starts without the topmost style, so a test that
// finds it there knows it was added later. The caller destroys the window.
HWND MakeWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"EngineTopMostTest";
  RegisterClassW(&wc);
  return CreateWindowExW(0, u"EngineTopMostTest", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

bool IsTopMost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

}  // namespace

TEST(PlayerControl, RunAndPauseActOnlyOnABuiltGraphAndKeepTheWindowOnTopWhileRunning) {
  TestDMBPlayer player;
  EXPECT_EQ(player.Run(), 0);
  EXPECT_EQ(player.m_state, kPlayerNoGraph);
  EXPECT_EQ(player.Pause(), 0);
  // Already paused: done without asking the graph (there is none).
  player.m_state = kPlayerPaused;
  EXPECT_EQ(player.Pause(), 1);
  // Puts back the state forced above, so that CreateGraph starts from a player that has no graph.
  player.m_state = kPlayerNoGraph;

  ASSERT_TRUE(player.CreateGraph());
  IGraphBuilder* graph = player.m_graph.Get();
  CMediaType video(&MEDIATYPE_Video);
  video.SetSubtype(&MEDIASUBTYPE_RGB32);
  ComPtr<IBaseFilter> source = Adopt<IBaseFilter>(new CTestPushSource(video, 64, 100000, 400000));
  ComPtr<IBaseFilter> sink = Adopt<IBaseFilter>(new CTestSink(GUID_NULL));
  graph->AddFilter(source.Get(), u"source");
  graph->AddFilter(sink.Get(), u"sink");
  ASSERT_EQ(CBaseVideoPlayer::ConnectFilters(graph, source.Get(), sink.Get(), 3), S_OK);
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  player.m_window = window;
  player.m_topMost = 1;
  ASSERT_EQ(player.InitControl(window), S_OK);
  // The filters were connected by hand and not by the player's own build, so the state that a
  // build would leave has to be set here before Run will act.
  player.m_state = kPlayerBuilt;

  struct Step {
    int (*action)(CBaseVideoPlayer&);
    int result;
    int state;
    OAFilterState graphState;
    bool topMost;
    int line;
  };
  // The rows are one sequence, each starting from the state the row before left. SetRate is called
  // while paused and is expected to leave the graph running, with the window on top again.
  // Dropping the topmost wish takes the window down at once, though the graph runs on.
  const Step steps[] = {
      {[](CBaseVideoPlayer& p) { return p.Run(); }, 1, kPlayerRunning, State_Running, true, __LINE__},
      {[](CBaseVideoPlayer& p) { return p.Pause(); }, 1, kPlayerPaused, State_Paused, false, __LINE__},
      {[](CBaseVideoPlayer& p) { return p.SetRate(2.0) ? 1 : 0; }, 1, kPlayerRunning, State_Running, true, __LINE__},
      {[](CBaseVideoPlayer& p) { return p.Stop(0); }, 1, kPlayerStopped, State_Stopped, false, __LINE__},
      {[](CBaseVideoPlayer& p) { return p.Run(); }, 1, kPlayerRunning, State_Running, true, __LINE__},
      {[](CBaseVideoPlayer& p) {
         p.SetTopMost(0);
         return p.m_topMost;
       },
       0, kPlayerRunning, State_Running, false, __LINE__},
      {[](CBaseVideoPlayer& p) { return p.Stop(1); }, 1, kPlayerStopped, State_Stopped, false, __LINE__},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.action(player), s.result) << "step at line " << s.line;
    EXPECT_EQ(player.m_state, s.state) << "step at line " << s.line;
    // Not a valid state. State_Stopped is 0, so a zero here could let a failed GetState pass for a
    // stopped graph.
    OAFilterState state = -1;
    // State changes may finish later than the call that started them, so this waits up to a second
    // for the graph to settle.
    player.m_mediaControl->GetState(1000, &state);
    EXPECT_EQ(state, s.graphState) << "step at line " << s.line;
    EXPECT_EQ(IsTopMost(window), s.topMost) << "step at line " << s.line;
  }
  DestroyWindow(window);
}

TEST(PlayerControl, SeeksStayWithinTheMediaAndAlwaysGiveAStopPosition) {
  struct Row {
    LONGLONG at;
    int seconds;  // 0: SetPosition (at, stop) instead
    LONGLONG stop;
    LONGLONG expectedCurrent;
    LONGLONG expectedStop;
    int line;
  };
  const LONGLONG duration = 600 * kSecond;
  // At 10 s, going back 30 would give -20 s, so 0 is expected. At 590 s, going on 30 would give
  // 620 s, so the 600 s duration is expected. With SetPosition a stop of 0 stands for the
  // duration, while 50 s is passed on as it is.
  const Row rows[] = {
      {10 * kSecond, -30, 0, 0, duration, __LINE__},
      {duration - 10 * kSecond, 30, 0, duration, duration, __LINE__},
      {100 * kSecond, 30, 0, 130 * kSecond, duration, __LINE__},
      {100 * kSecond, -30, 0, 70 * kSecond, duration, __LINE__},
      {42 * kSecond, 0, 0, 42 * kSecond, duration, __LINE__},
      {42 * kSecond, 0, 50 * kSecond, 42 * kSecond, 50 * kSecond, __LINE__},
  };
  for (const Row& r : rows) {
    TestFilePlayer player;
    CSeekingSpy seeking;
    player.m_mediaSeeking = ComPtr<IMediaSeeking>(&seeking);
    // Needs the seeking interface set just above. The duration is checked straight after, because
    // the rows at the end of the media depend on it.
    player.InitSeeking();
    EXPECT_EQ(player.GetDuration(), duration);
    seeking.position = r.at;
    if (r.seconds != 0) {
      player.SeekRelative(r.seconds);
    } else {
      player.SetPosition(r.at, r.stop);
    }
    // One request must cause one seek. The assertion also ends the test before an empty list would
    // be indexed.
    ASSERT_EQ(seeking.seeks.size(), 1u) << "row at line " << r.line;
    EXPECT_EQ(seeking.seeks[0].current, r.expectedCurrent) << "row at line " << r.line;
    EXPECT_EQ(seeking.seeks[0].stop, r.expectedStop) << "row at line " << r.line;
    EXPECT_EQ(seeking.seeks[0].currentFlags, static_cast<DWORD>(AM_SEEKING_AbsolutePositioning));
    EXPECT_EQ(seeking.seeks[0].stopFlags, static_cast<DWORD>(AM_SEEKING_AbsolutePositioning));
    // The spy was declared after the player and so is destroyed first. Letting go here keeps the
    // player's destructor from releasing an object that is already gone.
    player.m_mediaSeeking.Reset();
  }
}

TEST(PlayerControl, ARateChangeOnAFileWithoutPictureSeeksBackToWhereItWas) {
  struct Row {
    int sourceKind;
    int hasVideo;
    size_t seeks;
    int line;
  };
  // Only the file without video is expected to seek after the rate change. A file with video and a
  // live source, even one without video, must take the new rate with no seek.
  const Row rows[] = {
      {kSourceFile, 0, 1, __LINE__},
      {kSourceFile, 1, 0, __LINE__},
      {kSourceLive, 0, 0, __LINE__},
  };
  for (const Row& r : rows) {
    TestFilePlayer player;
    CSeekingSpy seeking;
    player.m_mediaSeeking = ComPtr<IMediaSeeking>(&seeking);
    player.m_sourceKind = r.sourceKind;
    player.m_hasVideo = r.hasVideo;
    player.m_state = kPlayerRunning;
    // The spy does not move by itself, so a seek back to the current place must ask for exactly 77
    // s.
    seeking.position = 77 * kSecond;
    EXPECT_TRUE(player.SetRate(2.0)) << "row at line " << r.line;
    EXPECT_EQ(seeking.rate, 2.0);
    ASSERT_EQ(seeking.seeks.size(), r.seeks) << "row at line " << r.line;
    if (r.seeks == 1) {
      EXPECT_EQ(seeking.seeks[0].current, 77 * kSecond);
    }
    player.m_mediaSeeking.Reset();
  }
}

TEST(PlayerControl, TheMixerPinGetsTheKeyOrThePlayerKeepsTheColourThePinPaints) {
  struct Row {
    bool takesKey;
    COLORREF expected;
    int line;
  };
  // Differs from the pin's own 0x00100010, so the result shows which of the two colours the player
  // kept.
  const COLORREF asked = 0x00050005;
  const Row rows[] = {
      {true, asked, __LINE__},
      {false, 0x00100010, __LINE__},
  };
  for (const Row& r : rows) {
    TestDMBPlayer player;
    // The plain pointer is kept to reach the pin's fields, while the ComPtr below it holds the
    // filter for the length of the row.
    CFakeMixer* mixer = new CFakeMixer();
    ComPtr<IBaseFilter> held = Adopt<IBaseFilter>(mixer);
    mixer->Pin().takesKey = r.takesKey;
    // A pin that refuses the key is no error to the caller: the answer is S_OK in both rows, and
    // only the remembered colour differs.
    EXPECT_EQ(player.SetOverlayColorKey(asked, held.Get()), S_OK);
    EXPECT_EQ(player.m_colorKey, r.expected) << "row at line " << r.line;
    EXPECT_EQ(mixer->Pin().asked.KeyType, static_cast<DWORD>(CK_RGB));
    EXPECT_EQ(mixer->Pin().asked.PaletteIndex, 0u);
    EXPECT_EQ(mixer->Pin().asked.LowColorValue, asked);
    EXPECT_EQ(mixer->Pin().asked.HighColorValue, asked);
    EXPECT_EQ(mixer->Pin().aspectMode, AM_ARMODE_STRETCHED);
    // GetColorKey depends on the play state: here it gives the key on a built player, and at the
    // end of the test a fresh player without a graph answers E_UNEXPECTED.
    player.m_state = kPlayerBuilt;
    COLORREF key = 0;
    EXPECT_EQ(player.GetColorKey(&key), S_OK);
    EXPECT_EQ(key, r.expected);
  }
  TestDMBPlayer player;
  EXPECT_EQ(player.SetOverlayColorKey(asked, nullptr), E_INVALIDARG);
  COLORREF key = 0;
  EXPECT_EQ(player.GetColorKey(&key), E_UNEXPECTED);
}

// Both players share one window, so the message alone cannot say which graph sent it. The lParam
// carries the event interface of the sender, and that tells them apart.
TEST(PlayerControl, EachGraphNotifiesWithItsOwnEventQueueSoAnOlderOneIsTold) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  TestDMBPlayer older, current;
  for (TestDMBPlayer* player : {&older, &current}) {
    ASSERT_TRUE(player->CreateGraph());
    ASSERT_EQ(player->InitControl(window), S_OK);
    ComPtr<IMediaEventSink> sink;
    ASSERT_EQ(player->m_graph.As(IID_IMediaEventSink, sink), S_OK);
    sink->Notify(EC_USER + 1, 0, 0);
  }
  std::vector<LPARAM> posted;
  MSG msg;
  // The notices may arrive late, so the queue is polled for up to about a second, 100 rounds of 10
  // ms. The filter takes only WM_GRAPH_NOTIFY and leaves other messages in the queue.
  for (int i = 0; i < 100 && posted.size() < 2; ++i) {
    while (PeekMessageW(&msg, window, WM_GRAPH_NOTIFY, WM_GRAPH_NOTIFY, PM_REMOVE)) posted.push_back(msg.lParam);
    if (posted.size() < 2) Sleep(10);
  }
  ASSERT_EQ(posted.size(), 2u);
  // The older graph was notified first, so its message is expected first.
  EXPECT_EQ(posted[0], reinterpret_cast<LPARAM>(older.m_mediaEvents.Get()));
  EXPECT_EQ(posted[1], reinterpret_cast<LPARAM>(current.m_mediaEvents.Get()));
  EXPECT_NE(posted[0], posted[1]);

  // Detached, a graph tells nobody.
  EXPECT_EQ(current.DetachEventWindow(), 1);
  // The graph and its sink outlive the detaching, so the event can still be raised. Only the
  // message to the window must stay away.
  ComPtr<IMediaEventSink> sink;
  current.m_graph.As(IID_IMediaEventSink, sink);
  sink->Notify(EC_USER + 1, 0, 0);
  // Gives a stray message time to arrive, since an immediate look could find the queue empty too
  // early.
  Sleep(50);
  EXPECT_FALSE(PeekMessageW(&msg, window, WM_GRAPH_NOTIFY, WM_GRAPH_NOTIFY, PM_REMOVE));
  DestroyWindow(window);
}
