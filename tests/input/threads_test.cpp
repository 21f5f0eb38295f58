// Input from many threads at once reaching windows of two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "input_window.h"
#include "kernel/clock.h"

namespace {

using InputThreads = InputTest;

TEST_F(InputThreads, EveryTypedCharacterArrivesWhileOtherThreadsMoveAndClick) {
  constexpr int kTypists = 3, kPerTypist = 200;
  std::atomic<bool> ready{false}, stop{false};
  std::atomic<int> otherWindowClicks{0};
  // A second user-interface thread with its own window.
  std::thread other([&] {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATE;  // the keyboard stays with the typists' window
      if (m == WM_LBUTTONDOWN) ++*reinterpret_cast<std::atomic<int>*>(GetWindowLongPtrW(h, GWLP_USERDATA));
      return DefWindowProcW(h, m, w, l);
    };
    wc.lpszClassName = u"InputThreadsOther";
    RegisterClassExW(&wc);
    HWND w = CreateWindowExW(0, u"InputThreadsOther", u"", WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    SetWindowLongPtrW(w, GWLP_USERDATA, (LONG_PTR)&otherWindowClicks);
    ready = true;
    while (!stop) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    DestroyWindow(w);
  });
  while (!ready) PelkoSleep(1);
  HWND mine = MakeInputWindow(100, 100, 300, 300);  // in front: it has the keyboard
  Pump();
  InputLog().clear();

  std::vector<std::thread> users;
  for (int t = 0; t < kTypists; ++t)
    users.emplace_back([] {
      for (int i = 0; i < kPerTypist; ++i) PelkoInjectText(u"x");
    });
  users.emplace_back([] {
    for (int i = 0; i < 200; ++i) PelkoInjectMouseMove(100 + i % 300, 100 + i % 250);
  });
  users.emplace_back([] {
    for (int i = 0; i < 20; ++i) Click(650, 150);
  });
  int typed = 0;
  const uint64_t end = PelkoNow() + 10000;
  while (typed < kTypists * kPerTypist && PelkoNow() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Pump();
    typed += (int)TakeMessages({WM_CHAR}).size();
  }
  for (auto& u : users) u.join();
  EXPECT_EQ(typed, kTypists * kPerTypist);
  // The clicks on the other thread's window reached it there.
  for (int i = 0; i < 100 && otherWindowClicks < 20; ++i) {
    Pump();
    PelkoSleep(5);
  }
  EXPECT_EQ(otherWindowClicks.load(), 20);
  stop = true;
  other.join();
  DestroyWindow(mine);
  InputLog().clear();
}

}  // namespace
