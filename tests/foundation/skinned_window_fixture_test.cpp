// The skinned control tests' own pump: it has to come back even when a
// message it runs (or a busy machine) takes it past the time it was given,
// or every test waiting on it hangs.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "skinned_window_fixture.h"

namespace {

using foundation_test::SkinnedWindowTest;
using RealClock = std::chrono::steady_clock;

constexpr UINT kSlowMessage = WM_APP + 1;

// Its one message takes real time, many times the sped-up clock's pump time.
class SlowWindow : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kSlowMessage) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(SkinnedWindowTest, PumpForReturnsWhenAMessageRunsPastItsEnd) {
  SlowWindow slow;
  ASSERT_TRUE(slow.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  const HWND target = slow.m_hWnd;

  // Wakes a pump stuck in its wait, so that a fault fails the test instead of hanging it.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!done.wait_for(lock, std::chrono::seconds(10), [&] { return finished; })) ::PostMessageW(target, WM_NULL, 0, 0);
  });

  ::PostMessageW(target, kSlowMessage, 0, 0);
  const auto start = RealClock::now();
  PumpFor(50);  // 5 ms of real time; the message alone takes 20
  const auto took = RealClock::now() - start;
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  done.notify_one();
  watchdog.join();
  EXPECT_LT(took, std::chrono::seconds(5));
  slow.DestroyWindow();
}

}  // namespace
