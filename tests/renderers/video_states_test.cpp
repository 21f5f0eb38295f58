// Pause, step, seek, stop and end of stream of the video renderer in a
// graph: which frames reach the window, what GetState says, which events
// come (each once).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>

#include "com/comptr.h"
#include "dshow/refclock.h"
#include "video_fixture.h"

namespace {

constexpr long kSettleMs = 250;  // quiet time in which nothing more may happen

struct StateRow {
  const char* action;
  std::function<HRESULT(VideoChain&)> act;
  std::vector<int> frames;  // frame numbers newly drawn
  OAFilterState state;
  HRESULT stateResult;
  std::vector<long> events;  // events newly queued, in order
  int line;
};
#define STATE_ROW(action, act, ...) StateRow{action, act, __VA_ARGS__, __LINE__}

HRESULT SeekTo(VideoChain& chain, int frame) {
  LONGLONG position = frame * kFrameTime;
  return chain.g.seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

void Play(VideoChain& chain, DrawnFrames& drawn, const std::vector<StateRow>& rows) {
  size_t seen = 0;
  for (const StateRow& r : rows) {
    EXPECT_TRUE(SUCCEEDED(r.act(chain))) << r.action << ", row at line " << r.line;
    uint64_t deadline = PelkoNow() + 10000;
    while (drawn.Count() < seen + r.frames.size() && PelkoNow() < deadline) Sleep(5);
    std::vector<long> events;
    if (!r.events.empty() && r.events.back() == EC_COMPLETE) events = chain.g.EventsUntil(EC_COMPLETE, 10000);
    Sleep(kSettleMs);
    std::vector<long> later = chain.g.PendingEvents();
    events.insert(events.end(), later.begin(), later.end());
    std::vector<DrawnRecord> all = drawn.All();
    std::vector<int> numbers;
    for (size_t i = seen; i < all.size(); ++i) numbers.push_back(all[i].number);
    seen = all.size();
    EXPECT_EQ(numbers, r.frames) << r.action << ", row at line " << r.line;
    HRESULT result = S_OK;
    EXPECT_EQ(chain.State(2000, &result), r.state) << r.action << ", row at line " << r.line;
    EXPECT_EQ(result, r.stateResult) << r.action << ", row at line " << r.line;
    EXPECT_EQ(events, r.events) << r.action << ", row at line " << r.line;
  }
}

}  // namespace

TEST(VideoRendererStates, PauseStepSeekRunStop) {
  DrawnFrames drawn;
  VideoChain chain(20);
  const std::vector<StateRow> rows = {
      STATE_ROW("pause shows the first frame", [](VideoChain& c) { return c.g.control->Pause(); }, {0},
                State_Paused, S_OK, {EC_PAUSED}),
      STATE_ROW("step 1", [](VideoChain& c) { return c.step->Step(1, nullptr); }, {1}, State_Paused, S_OK,
                {EC_STEP_COMPLETE}),
      STATE_ROW("step 1 again", [](VideoChain& c) { return c.step->Step(1, nullptr); }, {2}, State_Paused, S_OK,
                {EC_STEP_COMPLETE}),
      STATE_ROW("step 3: one event", [](VideoChain& c) { return c.step->Step(3, nullptr); }, {3, 4, 5},
                State_Paused, S_OK, {EC_STEP_COMPLETE}),
      STATE_ROW("pause again", [](VideoChain& c) { return c.g.control->Pause(); }, {}, State_Paused, S_OK,
                {EC_PAUSED}),
      STATE_ROW("seek while paused shows the new frame", [](VideoChain& c) { return SeekTo(c, 12); }, {12},
                State_Paused, S_OK, {}),
      STATE_ROW("run to the end", [](VideoChain& c) { return c.g.control->Run(); },
                {13, 14, 15, 16, 17, 18, 19}, State_Running, S_OK, {EC_COMPLETE}),
      STATE_ROW("stop", [](VideoChain& c) { return c.g.control->Stop(); }, {}, State_Stopped, S_OK, {}),
  };
  Play(chain, drawn, rows);
}

// A step cancelled by a pause never completes; the graph stays paused and cued.
TEST(VideoRendererStates, PauseCancelsAStep) {
  DrawnFrames drawn;
  VideoChain chain(3);
  const std::vector<StateRow> rows = {
      STATE_ROW("pause", [](VideoChain& c) { return c.g.control->Pause(); }, {0}, State_Paused, S_OK, {EC_PAUSED}),
      // The end of the stream counts as cued; the step never completes.
      STATE_ROW("step past the end", [](VideoChain& c) { return c.step->Step(5, nullptr); }, {1, 2}, State_Paused,
                S_OK, {}),
      STATE_ROW("cancel", [](VideoChain& c) { return c.step->CancelStep(); }, {}, State_Paused, S_OK, {}),
      STATE_ROW("run: the end comes", [](VideoChain& c) { return c.g.control->Run(); }, {}, State_Running, S_OK,
                {EC_COMPLETE}),
  };
  Play(chain, drawn, rows);
}

// End of stream while paused counts as cued; EC_COMPLETE waits for Run.
TEST(VideoRendererStates, EndOfStreamWhilePaused) {
  DrawnFrames drawn;
  VideoChain chain(0);
  const std::vector<StateRow> rows = {
      STATE_ROW("pause: nothing to show", [](VideoChain& c) { return c.g.control->Pause(); }, {}, State_Paused,
                S_OK, {EC_PAUSED}),
      STATE_ROW("run", [](VideoChain& c) { return c.g.control->Run(); }, {}, State_Running, S_OK, {EC_COMPLETE}),
      STATE_ROW("stop", [](VideoChain& c) { return c.g.control->Stop(); }, {}, State_Stopped, S_OK, {}),
      STATE_ROW("run again: one more end", [](VideoChain& c) { return c.g.control->Run(); }, {}, State_Running,
                S_OK, {EC_COMPLETE}),
  };
  Play(chain, drawn, rows);
}

// A seek while running: after it returns, no frame from before it appears.
TEST(VideoRendererStates, SeekWhileRunningShowsNoStaleFrame) {
  DrawnFrames drawn;
  VideoChain chain(15);
  ASSERT_EQ(chain.g.control->Run(), S_OK);
  uint64_t deadline = PelkoNow() + 10000;
  while (drawn.Count() < 3 && PelkoNow() < deadline) Sleep(5);
  ASSERT_EQ(SeekTo(chain, 10), S_OK);
  size_t atSeek = drawn.Count();
  std::vector<long> events = chain.g.EventsUntil(EC_COMPLETE, 10000);
  EXPECT_EQ(std::count(events.begin(), events.end(), EC_COMPLETE), 1);
  std::vector<DrawnRecord> all = drawn.All();
  // Nothing from before the seek once it returned (the new first frame may
  // already be shown, cued, while the seek runs).
  for (size_t i = atSeek; i < all.size(); ++i) EXPECT_GE(all[i].number, 10) << "drawn " << i;
  auto first = std::find_if(all.begin(), all.end(), [](const DrawnRecord& d) { return d.number >= 10; });
  std::vector<int> after;
  for (auto it = first; it != all.end(); ++it) after.push_back(it->number);
  EXPECT_EQ(after, std::vector<int>({10, 11, 12, 13, 14}));
  // After the seek stream time starts again from 0.
  ASSERT_NE(first, all.end());
  EXPECT_EQ(first->start, 0);
}

// A seek while running whose new frames take longer to come than a few frame
// times (a decoder working through the frames before the target): the graph
// runs again once the renderer holds the first of them, so none is due
// before it came. The new frames are then drawn in order, none early; a
// loaded machine's renderer may still drop one it could not draw in time.
TEST(VideoRendererStates, ASeekWhileRunningWithSlowNewFramesDropsNone) {
  constexpr DWORD kSourceDelayMs = 400;  // ten frame times
  DrawnFrames drawn;
  VideoChain chain(30);
  ASSERT_EQ(chain.g.control->Run(), S_OK);
  uint64_t deadline = PelkoNow() + 10000;
  while (drawn.Count() < 3 && PelkoNow() < deadline) Sleep(5);
  ComRef<IReferenceClock> clock;
  chain.renderer->GetSyncSource(clock.Out());
  ASSERT_TRUE(clock);
  CTestPushPin* pin = chain.source->OutputPin();
  pin->SetGate(false);
  REFERENCE_TIME openedAt = 0;
  std::thread opener([pin, &clock, &openedAt] {
    Sleep(kSourceDelayMs);
    clock->GetTime(&openedAt);
    pin->SetGate(true);
  });
  const HRESULT seek = SeekTo(chain, 10);
  opener.join();
  ASSERT_EQ(seek, S_OK);
  std::vector<long> events = chain.g.EventsUntil(EC_COMPLETE, 10000);
  EXPECT_EQ(std::count(events.begin(), events.end(), EC_COMPLETE), 1);
  std::vector<DrawnRecord> all = drawn.All();
  auto first = std::find_if(all.begin(), all.end(), [](const DrawnRecord& d) { return d.number >= 10; });
  ASSERT_NE(first, all.end());
  for (auto it = first; it != all.end(); ++it) {
    if (it != first) {
      EXPECT_GT(it->number, (it - 1)->number);
    }
    if (it->dueAt >= 0) {
      EXPECT_GE(it->dueAt, openedAt) << "frame " << it->number << " due before the source had it";
      EXPECT_GE(it->drawnAt, it->dueAt) << "frame " << it->number;
    }
  }
}

// After a step, Run goes on from the stepped frame: the next frame comes one
// frame time later, not the stepped distance later.
TEST(VideoRendererStates, RunAfterStepGoesOnFromTheSteppedFrame) {
  DrawnFrames drawn;
  VideoChain chain(30);
  ASSERT_TRUE(SUCCEEDED(chain.g.control->Pause()));
  HRESULT result = S_OK;
  chain.State(5000, &result);
  ASSERT_EQ(result, S_OK);
  ASSERT_EQ(chain.step->Step(10, nullptr), S_OK);
  ASSERT_TRUE(chain.g.EventsUntil(EC_STEP_COMPLETE, 10000).back() == EC_STEP_COMPLETE);
  REFERENCE_TIME runAt = 0;
  ComRef<IReferenceClock> clock;
  chain.renderer->GetSyncSource(clock.Out());
  ASSERT_TRUE(clock);
  ASSERT_EQ(chain.g.control->Run(), S_OK);
  clock->GetTime(&runAt);
  uint64_t deadline = PelkoNow() + 10000;
  while (drawn.Count() < 12 && PelkoNow() < deadline) Sleep(2);
  std::vector<DrawnRecord> all = drawn.All();
  ASSERT_GE(all.size(), 12u);
  EXPECT_EQ(all[11].number, 11);
  // Frame 11 is due one frame time (plus the graph's start latency) after
  // Run returned, and is not drawn before; how soon after is the load.
  EXPECT_LT(all[11].dueAt - runAt, 3 * kFrameTime);
  EXPECT_GE(all[11].drawnAt, all[11].dueAt);
}

namespace {

// Records every frame drawn; while the frame `runAt` is being drawn, the
// graph is run from another thread (as a user's Space runs it while a
// repaint's step is still drawing), and the drawing goes on once it has.
struct RunWhileDrawing {
  static inline TestGraph* graph = nullptr;
  static inline int runAt = -1;
  static inline std::mutex lock;
  static inline std::vector<DrawnRecord> frames;
  static void Hook(const PelkoDrawnFrame& frame, void*) {
    if (frame.pixels[0] == runAt) std::thread([] { graph->control->Run(); }).join();
    std::lock_guard<std::mutex> guard(lock);
    frames.push_back({frame.pixels[0], frame.sampleStart, frame.drawnAt, frame.dueAt});
  }
  static std::vector<DrawnRecord> All() {
    std::lock_guard<std::mutex> guard(lock);
    return frames;
  }
};

}  // namespace

// A run that comes while a stepped frame is drawn ends the step: the frames
// after it are drawn at their times, not stepped through as fast as they come.
TEST(VideoRendererStates, ARunWhileASteppedFrameIsDrawnEndsTheStep) {
  VideoChain chain(12);
  RunWhileDrawing::graph = &chain.g;
  RunWhileDrawing::runAt = 1;
  RunWhileDrawing::frames.clear();
  PelkoSetDrawnFrameHook(&RunWhileDrawing::Hook, nullptr);
  ASSERT_TRUE(SUCCEEDED(chain.g.control->Pause()));
  HRESULT result = S_OK;
  chain.State(5000, &result);
  ASSERT_EQ(result, S_OK);
  ASSERT_EQ(chain.step->Step(1, nullptr), S_OK);
  // Until the last frame is drawn (a loaded machine's renderer may drop a late one).
  const uint64_t deadline = PelkoNow() + 10000;
  auto lastDrawn = [] {
    const std::vector<DrawnRecord> all = RunWhileDrawing::All();
    return !all.empty() && all.back().number == 11;
  };
  while (!lastDrawn() && PelkoNow() < deadline) Sleep(5);
  PelkoSetDrawnFrameHook(nullptr, nullptr);
  const std::vector<DrawnRecord> all = RunWhileDrawing::All();
  ASSERT_TRUE(lastDrawn());
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[1].number, 1);
  for (size_t i = 2; i < all.size(); ++i) {
    EXPECT_GT(all[i].number, all[i - 1].number);
    EXPECT_GE(all[i].dueAt, 0) << "frame " << all[i].number << " drawn at its time";
    EXPECT_GE(all[i].drawnAt, all[i].dueAt) << "frame " << all[i].number;
  }
}

namespace {

// A clock that stands at the time it was made, as the graph's clock does
// while the sound renderer holds it for its first sound.
class StandingClock : public CSystemClock {
 public:
  explicit StandingClock(HRESULT* hr) : CSystemClock(u"standing clock", nullptr, hr) {
    m_at = CSystemClock::SourceTime();
  }
  ~StandingClock() override { StopWorker(); }

 protected:
  REFERENCE_TIME SourceTime() override { return m_at; }

 private:
  REFERENCE_TIME m_at = 0;
};

}  // namespace

// A live start: the graph runs before the first sample comes and its clock
// stands. The first picture is shown as it comes, as a pausing renderer
// shows what it holds; the next one waits for its time.
TEST(VideoRendererStates, TheFirstPictureOfARunningStartIsShownAtOnce) {
  DrawnFrames drawn;
  VideoChain chain(5);
  chain.source->OutputPin()->SetGate(false);
  HRESULT hr = S_OK;
  ComPtr<StandingClock> clock(new StandingClock(&hr));
  ASSERT_TRUE(SUCCEEDED(chain.g.control->Pause()));
  ASSERT_EQ(chain.renderer->SetSyncSource(clock.Get()), S_OK);
  ASSERT_EQ(chain.g.control->Run(), S_OK);
  Sleep(50);
  chain.source->OutputPin()->SetGate(true);
  uint64_t deadline = PelkoNow() + 5000;
  while (drawn.Count() == 0 && PelkoNow() < deadline) Sleep(2);
  Sleep(kSettleMs);
  std::vector<DrawnRecord> all = drawn.All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].number, 0);
  EXPECT_EQ(all[0].dueAt, -1) << "shown as it came, not on the clock";
  chain.g.control->Stop();
  chain.renderer->SetSyncSource(nullptr);
}
