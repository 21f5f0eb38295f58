// Timers on the layer's clock, run faster than real time.
#include <gtest/gtest.h>

#include <map>

#include "kernel/clock.h"
#include "test_window.h"

namespace {

class FastClock : public ::testing::Test {
 protected:
  // The clock's speed outlives a test, so TearDown sets it back to 1 for whatever runs next.
  void SetUp() override { PelkoSetClockSpeed(10); }
  void TearDown() override { PelkoSetClockSpeed(1); }
};

struct Fire {
  UINT_PTR id;
  uint64_t at;
};

// Blocks until `count` timer messages have come, so a live timer must exist. Other messages are
// dispatched but not counted, and WM_QUIT ends the loop early with fewer fires.
std::vector<Fire> PumpTimers(size_t count) {
  std::vector<Fire> fires;
  MSG msg;
  while (fires.size() < count && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER) fires.push_back({msg.wParam, msg.time});
    DispatchMessageW(&msg);
  }
  return fires;
}

TEST_F(FastClock, TimersFireInOrderAndNeverEarly) {
  HWND w = MakeTestWindow();
  const uint64_t start = PelkoNow();
  ASSERT_EQ(SetTimer(w, 1, 100, nullptr), 1u);
  ASSERT_EQ(SetTimer(w, 2, 350, nullptr), 2u);
  auto fires = PumpTimers(8);
  ASSERT_EQ(fires.size(), 8u);
  EXPECT_EQ(fires[0].id, 1u);  // the shorter period comes first
  std::map<UINT_PTR, uint64_t> last{{1, start}, {2, start}};
  std::map<UINT_PTR, UINT> period{{1, 100}, {2, 350}};
  std::map<UINT_PTR, int> count;
  for (auto& f : fires) {
    // Each gap is measured from the same timer's previous fire, the first from before SetTimer:
    // timer 2 may not fire before start + 350.
    EXPECT_GE(f.at - last[f.id], period[f.id]) << "timer " << f.id << " fired early";
    last[f.id] = f.at;
    ++count[f.id];
  }
  EXPECT_GT(count[1], count[2]);
  KillTimer(w, 1);
  KillTimer(w, 2);
  DestroyWindow(w);
}

TEST_F(FastClock, SetTimerAgainReplacesAndKillTimerStops) {
  HWND w = MakeTestWindow();
  SetTimer(w, 5, 10000, nullptr);
  SetTimer(w, 5, 50, nullptr);  // same id: new period
  const uint64_t start = PelkoNow();
  auto fires = PumpTimers(1);
  // Had the first period of 10000 survived, the fire could not come this soon.
  EXPECT_LT(fires[0].at - start, 10000u);
  EXPECT_TRUE(KillTimer(w, 5));
  EXPECT_FALSE(KillTimer(w, 5));
  MSG msg;
  // At least four periods of 50, enough for a timer still running to show itself.
  Sleep(200);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  DestroyWindow(w);
  EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);  // the window is gone
}

int g_procCalls = 0;
void CALLBACK CountingTimerProc(HWND, UINT message, UINT_PTR, DWORD) {
  if (message == WM_TIMER) ++g_procCalls;
}

TEST_F(FastClock, ThreadTimerCallsItsProcedureThroughDispatch) {
  // Without a window the system picks the id, so the returned one must be used to match and kill
  // the timer.
  const UINT_PTR id = SetTimer(nullptr, 0, 20, CountingTimerProc);
  ASSERT_NE(id, 0u);
  auto fires = PumpTimers(3);
  EXPECT_EQ(fires[0].id, id);
  EXPECT_EQ(g_procCalls, 3);
  KillTimer(nullptr, id);
}

TEST_F(FastClock, ATimerOfAnotherThreadsWindowIsRefused) {
  HWND w = MakeTestWindow();
  // Starts non-zero so that the 0 of a refusal is seen to be written.
  UINT_PTR result = 1;
  std::thread([&] { result = SetTimer(w, 1, 10, nullptr); }).join();
  EXPECT_EQ(result, 0u);
  DestroyWindow(w);
}

}  // namespace
