// Input from many threads at once reaching windows of two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "input_window.h"
#include "kernel/clock.h"
#include "kernel/threads.h"
#include "user/serving_wait.h"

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

// A thread that owns a parent window waits for the end of the thread that owns
// its child, while the pointer moves over the child: each move makes the
// child's thread send WM_SETCURSOR to the parent. The wait serves those sends
// and returns once the child's thread ends; what is posted to the waiting
// thread stays queued.
TEST_F(InputThreads, AWaitForAChildWindowsThreadServesItsSendsToTheParent) {
  constexpr int kMovesBeforeEnd = 20;
  struct Shared {
    HWND parent = nullptr;
    std::atomic<int> moves{0};
    std::atomic<bool> stop{false};
  } shared;
  std::atomic<int> parentCursorAsks{0};
  SetInputHook([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT& result) {
    if (h != shared.parent || m != WM_SETCURSOR) return false;
    ++parentCursorAsks;
    result = FALSE;
    return true;
  });
  shared.parent = MakeInputWindow(100, 100, 300, 300);
  Pump();
  const HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  struct ChildStart {
    Shared* shared;
    HANDLE created;
  } start{&shared, created};
  const HANDLE childThread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        const ChildStart& s = *static_cast<ChildStart*>(p);
        Shared& shared = *s.shared;
        WNDCLASSEXW wc{sizeof wc};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
          if (m == WM_MOUSEMOVE) {
            auto& moves = reinterpret_cast<Shared*>(GetWindowLongPtrW(h, GWLP_USERDATA))->moves;
            if (++moves == kMovesBeforeEnd) PostQuitMessage(0);
          }
          return DefWindowProcW(h, m, w, l);
        };
        wc.lpszClassName = u"InputThreadsChild";
        RegisterClassExW(&wc);
        HWND child = CreateWindowExW(0, u"InputThreadsChild", u"", WS_CHILD | WS_VISIBLE, 50, 50, 200, 200,
                                     shared.parent, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(child, GWLP_USERDATA, (LONG_PTR)&shared);
        SetEvent(s.created);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        DestroyWindow(child);
        return 0;
      },
      &start, 0, nullptr);
  ASSERT_NE(childThread, nullptr);
  WaitForSingleObject(created, INFINITE);
  std::thread pointer([&] {
    for (int i = 0; !shared.stop; i = (i + 1) % 150) {
      PelkoInjectMouseMove(160 + i, 160 + i);
      PelkoSleep(2);
    }
  });
  PostMessageW(shared.parent, WM_USER + 7, 0, 0);
  EXPECT_EQ(PelkoWaitServingSentMessages(1, &childThread, 20000), WAIT_OBJECT_0) << "the child's thread ended";
  shared.stop = true;
  pointer.join();
  // A move already queued when the child's thread asks to quit comes before its WM_QUIT.
  EXPECT_GE(shared.moves.load(), kMovesBeforeEnd);
  EXPECT_GE(parentCursorAsks.load(), kMovesBeforeEnd) << "every move asked the parent for the cursor";
  EXPECT_TRUE(TakeMessages({WM_USER + 7}).empty()) << "the posted message waited";
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, shared.parent, WM_USER + 7, WM_USER + 7, PM_REMOVE));
  CloseHandle(childThread);
  CloseHandle(created);
  DestroyWindow(shared.parent);
}

}  // namespace
