// Thread queues: posting, sending across threads, retrieval order and waits.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <thread>

#include "kernel/clock.h"
#include "kernel/thread_waits.h"
#include "user/serving_wait.h"
#include "test_window.h"

namespace {

// Pumps the calling thread's queue until `done` holds (a modal loop, as a dialog runs).
template <class Done>
void ModalLoop(Done done) {
  MSG msg;
  while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

TEST(Queue, PostedMessagesComeInOrderWithFilters) {
  HWND w = MakeTestWindow();
  PostMessageW(w, WM_USER + 10, 1, 0);
  PostMessageW(w, WM_USER + 20, 2, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER + 30, 3, 0);
  PostQuitMessage(7);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 20, WM_USER + 30, PM_NOREMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_USER + 20);
  ASSERT_TRUE(PeekMessageW(&msg, (HWND)(LONG_PTR)-1, 0, 0, PM_REMOVE));  // thread messages only
  EXPECT_EQ(msg.message, (UINT)WM_USER + 30);
  EXPECT_EQ(msg.hwnd, nullptr);
  ASSERT_TRUE(GetMessageW(&msg, w, 0, 0));
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 2u);
  // WM_QUIT comes once the posted messages are gone.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, (UINT)WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(w);
}

TEST(Queue, PostingRefusals) {
  HWND w = MakeTestWindow();
  COPYDATASTRUCT data{1, 0, nullptr};
  EXPECT_FALSE(PostMessageW(w, WM_COPYDATA, 0, (LPARAM)&data));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MESSAGE_SYNC_ONLY);
  DestroyWindow(w);
  EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  DWORD idle = 0;
  std::thread([&] { idle = GetCurrentThreadId(); }).join();
  EXPECT_FALSE(PostThreadMessageW(idle, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_THREAD_ID);
}

TEST(Queue, PostedMessagesOfADestroyedWindowAreDropped) {
  HWND w = MakeTestWindow();
  PostMessageW(w, WM_USER + 5, 0, 0);
  DestroyWindow(w);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE));
}

TEST(Queue, SendOnTheSameThreadIsADirectCall) {
  HWND w = MakeTestWindow();
  EXPECT_EQ(SendMessageW(w, WM_USER + 1, 40, 2), 42);
  DestroyWindow(w);
}

TEST(Queue, WorkerSendReachesAWindowWhoseThreadIsInAModalLoop) {
  HWND dialog = MakeTestWindow();
  TestLog().Take();
  std::atomic<bool> finished{false};
  LRESULT answers[3] = {};
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) answers[i] = SendMessageW(dialog, WM_USER + 1, (WPARAM)i, 100);
    finished = true;
    PostMessageW(dialog, WM_NULL, 0, 0);  // lets the loop see `finished`
  });
  ModalLoop([&] { return finished.load(); });
  worker.join();
  EXPECT_EQ(answers[0], 100);
  EXPECT_EQ(answers[2], 102);
  auto handled = TestLog().Of(WM_USER + 1);
  ASSERT_EQ(handled.size(), 3u);
  for (auto& m : handled) EXPECT_EQ(m.threadId, GetCurrentThreadId());  // on the window's own thread
  DestroyWindow(dialog);
}

TEST(Queue, SendMessageTimeoutToAHungWindowReturnsAfterItsTimeOut) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> hung{nullptr};
  std::thread owner([&] {
    hung = MakeTestWindow();
    WaitForSingleObject(release, INFINITE);  // not pumping: hung
    DestroyWindow(hung);
  });
  while (hung == nullptr) Sleep(1);
  const uint64_t start = PelkoNow();
  DWORD_PTR result = 99;
  EXPECT_EQ(SendMessageTimeoutW(hung, WM_USER + 1, 1, 1, SMTO_BLOCK, 300, &result), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TIMEOUT);
  EXPECT_GE(PelkoNow() - start, 300u);
  SetEvent(release);
  owner.join();
  CloseHandle(release);
}

TEST(Queue, TwoThreadsSendingToEachOtherDoNotLockUp) {
  HWND mine = MakeTestWindow();
  std::atomic<HWND> theirs{nullptr};
  std::atomic<bool> stop{false};
  std::thread other([&] {
    theirs = MakeTestWindow();
    ModalLoop([&] { return stop.load(); });
    DestroyWindow(theirs);
  });
  while (theirs == nullptr) Sleep(1);
  // The other thread's handler sends back to us while we wait for its answer.
  static std::atomic<HWND> replyTo;
  replyTo = mine;
  static WNDPROC base = (WNDPROC)GetWindowLongPtrW(theirs, GWLP_WNDPROC);
  auto bounce = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_USER + 2) return SendMessageW(replyTo, WM_USER + 1, wParam, 1) * 10;
    return CallWindowProcW(base, hwnd, message, wParam, lParam);
  };
  SetWindowLongPtrW(theirs, GWLP_WNDPROC, (LONG_PTR)(WNDPROC)bounce);
  EXPECT_EQ(SendMessageW(theirs, WM_USER + 2, 4, 0), 50);
  stop = true;
  PostMessageW(theirs, WM_NULL, 0, 0);
  other.join();
  DestroyWindow(mine);
}

TEST(Queue, PaintComesWhenNothingElseIsQueued) {
  HWND w = MakeTestWindow(nullptr, WS_POPUP | WS_VISIBLE);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);  // the first paint
  InvalidateRect(w, nullptr, TRUE);
  PostMessageW(w, WM_USER + 3, 0, 0);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, (UINT)WM_USER + 3);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_PAINT);
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));  // until the window validates
  DispatchMessageW(&msg);                                      // DefWindowProc validates
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  DestroyWindow(w);
}

TEST(Queue, MsgWaitForMultipleObjects) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_ALLINPUT), (DWORD)WAIT_TIMEOUT);
  const DWORD self = GetCurrentThreadId();
  std::thread([&] { PostThreadMessageW(self, WM_USER + 4, 0, 0); }).join();
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  std::thread([&] { SetEvent(event); }).join();
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  CloseHandle(event);
}

// A thread that owns a window waits for a thread that sends to the window. In
// each row the two can go on: the wait serves the send, or something else ends
// it, or the send was answered before it began. The layer lets each finish.
TEST(Queue, WaitsForASendingThreadThatCanGoOnAreLetBe) {
  struct Row {
    int line;
    bool handlerAnswersThenWaits;  // with ReplyMessage, then waits for the sender's end
    void (*wait)(HANDLE sender);   // what the window's thread does meanwhile
  };
  static std::atomic<bool> sending;
  static HANDLE senderHandle;
  static bool handlerAnswersThenWaits;
  static WNDPROC base;
  const auto answerThenWait = [](HANDLE sender) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // runs the handler, which answers
    EXPECT_EQ(WaitForSingleObject(sender, INFINITE), WAIT_OBJECT_0);
  };
  const Row rows[] = {
      // A wait that wakes for sent messages, with a loop that serves them.
      {__LINE__, false,
       [](HANDLE sender) {
         MSG msg;
         while (MsgWaitForMultipleObjects(1, &sender, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0)
           PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
       }},
      // A wait for the sender or an event, which a third thread sets while the send waits.
      {__LINE__, false,
       [](HANDLE sender) {
         const HANDLE set = CreateEventW(nullptr, TRUE, FALSE, nullptr);
         std::thread third([&] {
           while (!sending) Sleep(1);
           SetEvent(set);
         });
         const HANDLE handles[] = {sender, set};
         EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
         third.join();
         EXPECT_EQ(PelkoWaitServingSentMessages(1, &sender, INFINITE), WAIT_OBJECT_0);
         CloseHandle(set);
       }},
      // The handler answers, then waits for the sender's end.
      {__LINE__, true, answerThenWait},
      // The handler returns; at once the window's thread waits for the sender's end.
      {__LINE__, false, answerThenWait},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // Rounds, since the send and the wait meet in a different order each time.
    for (int round = 0; round < 10; ++round) {
      const HWND window = MakeTestWindow();
      base = (WNDPROC)GetWindowLongPtrW(window, GWLP_WNDPROC);
      handlerAnswersThenWaits = row.handlerAnswersThenWaits;
      SetWindowLongPtrW(window, GWLP_WNDPROC,
                        (LONG_PTR)(WNDPROC)[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                          if (message != WM_USER + 1 || !handlerAnswersThenWaits)
                            return CallWindowProcW(base, hwnd, message, wParam, lParam);
                          ReplyMessage((LRESULT)(wParam + lParam));
                          EXPECT_EQ(WaitForSingleObject(senderHandle, INFINITE), WAIT_OBJECT_0);
                          return 0;
                        });
      sending = false;
      const HANDLE sender = senderHandle = CreateThread(
          nullptr, 0,
          [](LPVOID window) -> DWORD {
            sending = true;
            return (DWORD)SendMessageW((HWND)window, WM_USER + 1, 1, 2);
          },
          window, 0, nullptr);
      row.wait(sender);
      DWORD answer = 0;
      EXPECT_TRUE(GetExitCodeThread(sender, &answer));
      EXPECT_EQ(answer, 3u);
      CloseHandle(sender);
      DestroyWindow(window);
    }
  }
}

enum class Wait { ForItsEnd, ForItsEndAndAnEvent, InTheHandlerOfItsSend };

// A thread named "sender" sends to a window of the calling thread, which waits
// for the sender's end as `wait` says; the send comes first or the wait does.
void SendToAWaiter(bool sendFirst, Wait wait) {
  static HWND window;
  static DWORD waiter;
  static bool sendAtOnce;
  static HANDLE sender;
  window = MakeTestWindow();
  waiter = GetCurrentThreadId();
  sendAtOnce = sendFirst;
  if (wait == Wait::InTheHandlerOfItsSend)
    SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)(WNDPROC)[](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
      WaitForSingleObject(sender, INFINITE);  // without answering
      return 0;
    });
  sender = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        pthread_setname_np(pthread_self(), "sender");
        if (!sendAtOnce)
          while (!PelkoFindNonServingWait(waiter, GetCurrentThreadId()).found) Sleep(1);
        SendMessageW(window, WM_USER + 1, 1, 2);
        return 0;
      },
      nullptr, 0, nullptr);
  if (sendFirst)
    while (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) == 0) Sleep(1);
  switch (wait) {
    case Wait::ForItsEnd:
      WaitForSingleObject(sender, INFINITE);
      break;
    case Wait::ForItsEndAndAnEvent: {
      // A wait for all cannot end before the sender's end, however the event stands.
      const HANDLE handles[] = {CreateEventW(nullptr, TRUE, TRUE, nullptr), sender};
      WaitForMultipleObjects(2, handles, TRUE, INFINITE);
      break;
    }
    case Wait::InTheHandlerOfItsSend: {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
      break;
    }
  }
}

// A thread that waits for another's end without serving sent messages, in a
// wait nothing else can end, while that thread sends to it, would freeze both
// for good: the layer names both threads and ends the program, whichever of
// the send and the wait comes first.
TEST(QueueDeathTest, ASendToAThreadWaitingWithoutServingForTheSenderIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    int line;
    bool sendFirst;
    Wait wait;
  };
  const Row rows[] = {{__LINE__, true, Wait::ForItsEnd},
                      {__LINE__, false, Wait::ForItsEnd},
                      {__LINE__, false, Wait::ForItsEndAndAnEvent},
                      {__LINE__, true, Wait::InTheHandlerOfItsSend}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_DEATH(SendToAWaiter(row.sendFirst, row.wait),
                 "thread [0-9]+ \"sender\" sends message 0x0401 to thread [0-9]+ \".*\", which waits for the "
                 "sender's end without serving the messages sent to it");
  }
}

}  // namespace
