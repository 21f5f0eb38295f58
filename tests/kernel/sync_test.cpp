// Events, mutexes, semaphores and the waits on them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "windows.h"

namespace {

// Counts the threads whose wait succeeded; timeouts and failures are not counted. The threads hold
// a pointer to this object, so it must stay in place, and Join must run before it is destroyed,
// because destroying a joinable std::thread ends the program.
struct Waiters {
  std::atomic<int> released{0};
  std::vector<std::thread> threads;
  void Start(HANDLE h, int count, DWORD timeout) {
    for (int i = 0; i < count; ++i) {
      threads.emplace_back([this, h, timeout] {
        if (WaitForSingleObject(h, timeout) == WAIT_OBJECT_0) ++released;
      });
    }
  }
  // Returns only when each wait has ended, so waiters with an INFINITE timeout must all be
  // released first. It can be called once: the joined threads stay in the vector.
  void Join() {
    for (auto& t : threads) t.join();
  }
};

// Waits (real time) until the predicate holds; the deadline is generous so
// that a loaded machine does not fail the test.
template <class F>
bool Eventually(F f) {
  // A thousand rounds of 10 ms allow about ten seconds. The predicate runs once per round, so it
  // may also do the action being repeated.
  for (int i = 0; i < 1000; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One more look, for a change that came during the last sleep.
  return f();
}

}  // namespace

TEST(Event, AutoResetReleasesExactlyOneWaiterPerSet) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  Waiters w;
  // A limited wait, so that a lost release shows as a wrong count and not as a test that hangs.
  w.Start(e, 4, 5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(SetEvent(e));
  ASSERT_TRUE(Eventually([&] { return w.released == 1; }));
  // Leaves time for a second, wrongly released waiter to show up in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(w.released, 1);
  // Sets while the event is still signalled do not add up, so set once per waiter.
  for (int expected = 2; expected <= 4; ++expected) {
    SetEvent(e);
    ASSERT_TRUE(Eventually([&] { return w.released == expected; }));
  }
  w.Join();
  EXPECT_EQ(w.released, 4);
  // The set was consumed by the last waiter.
  EXPECT_EQ(WaitForSingleObject(e, 0), (DWORD)WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(Event, ManualResetReleasesAllAndStaysSignalled) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Waiters w;
  w.Start(e, 3, INFINITE);
  // No pause is needed before this: the event stays signalled, so threads that start waiting later
  // pass as well.
  SetEvent(e);
  w.Join();
  EXPECT_EQ(w.released, 3);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  ResetEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), (DWORD)WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(Event, PulseReleasesCurrentWaitersAndLeavesEventReset) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Waiters w;
  w.Start(e, 2, INFINITE);
  // A pulse releases only threads already waiting: pulse until both were.
  ASSERT_TRUE(Eventually([&] {
    // A thread that has not reached its wait misses the pulse, and the next round pulses again.
    PulseEvent(e);
    return w.released == 2;
  }));
  w.Join();
  EXPECT_EQ(WaitForSingleObject(e, 0), (DWORD)WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(NamedObjects, WindowsRulesForCreateAndOpen) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"PelkoTestEvent");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  // Same name again: the existing event is opened, its initial state ignored.
  HANDLE b = CreateEventW(nullptr, FALSE, TRUE, u"PelkoTestEvent");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(b, 0), (DWORD)WAIT_TIMEOUT);
  SetEvent(b);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  // A name held by an event cannot name a mutex.
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"PelkoTestEvent"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  HANDLE c = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"PelkoTestEvent");
  EXPECT_NE(c, nullptr);
  // The object lives while any handle is open, and its name goes with the last.
  CloseHandle(a);
  CloseHandle(b);
  // Still signalled after the wait on a: the event keeps the manual-reset kind of its first
  // creation, although b asked for auto-reset.
  EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0);
  CloseHandle(c);
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"PelkoTestEvent"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  HANDLE d = CreateEventW(nullptr, TRUE, FALSE, u"PelkoTestEvent");
  // Success, and not ERROR_ALREADY_EXISTS, shows that this is a new object under a name that had
  // become free.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  CloseHandle(d);
}

TEST(Handles, CloseTwiceAndWaitOnClosedFail) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), e, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
  // Closes one handle only. The event lives on through dup, which is used below.
  EXPECT_TRUE(CloseHandle(e));
  EXPECT_FALSE(CloseHandle(e));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  SetEvent(dup);
  EXPECT_EQ(WaitForSingleObject(dup, 0), WAIT_OBJECT_0);
  CloseHandle(dup);
  // Pseudo handles close as a no-op and stay usable.
  EXPECT_TRUE(CloseHandle(GetCurrentThread()));
  EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
}

TEST(Mutex, RecursiveOwnershipAndNotOwner) {
  // Created already owned, so the wait below makes it owned twice, and it takes two releases to
  // free it. The third release further down must fail.
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // owner re-enters
  DWORD otherResult = 0;
  BOOL otherRelease = TRUE;
  DWORD otherError = 0;
  // Ownership belongs to a thread, so refusal can only be seen from another one. The last error is
  // per thread too and has to be read in here.
  std::thread([&] {
    otherResult = WaitForSingleObject(m, 0);
    otherRelease = ReleaseMutex(m);
    otherError = GetLastError();
  }).join();
  EXPECT_EQ(otherResult, (DWORD)WAIT_TIMEOUT);
  EXPECT_FALSE(otherRelease);
  EXPECT_EQ(otherError, (DWORD)ERROR_NOT_OWNER);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  // Releases before the thread ends, since ending as the owner would leave the mutex abandoned.
  std::thread([&] { otherResult = WaitForSingleObject(m, 0); ReleaseMutex(m); }).join();
  EXPECT_EQ(otherResult, WAIT_OBJECT_0);
  CloseHandle(m);
}

TEST(Mutex, OwnerEndingAbandonsIt) {
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  // The thread ends while it still owns the mutex.
  std::thread([&] { WaitForSingleObject(m, INFINITE); }).join();
  // WAIT_ABANDONED is a warning, not a failure: the caller now owns the mutex and has to release
  // it.
  EXPECT_EQ(WaitForSingleObject(m, 1000), (DWORD)WAIT_ABANDONED);
  // Once taken, it is an ordinary owned mutex again.
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  ReleaseMutex(m);
  CloseHandle(m);
}

TEST(Mutex, ExistingNamedMutexIsNotTakenByCreateWithOwnership) {
  HANDLE first = CreateMutexW(nullptr, TRUE, u"PelkoSingleInstance");
  ASSERT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  HANDLE second = nullptr;
  DWORD error = 0, wait = 0;
  // Done on a second thread because the owner's own wait would succeed as a re-entry and hide
  // whether the create took ownership.
  std::thread([&] {
    second = CreateMutexW(nullptr, TRUE, u"PelkoSingleInstance");
    error = GetLastError();
    wait = WaitForSingleObject(second, 0);
  }).join();
  EXPECT_EQ(error, (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_EQ(wait, (DWORD)WAIT_TIMEOUT);
  ReleaseMutex(first);
  CloseHandle(second);
  CloseHandle(first);
}

TEST(Semaphore, CountsAndRefusesTooManyPosts) {
  // Starts at 1 with a maximum of 2. One wait brings it to 0, the release of 2 reports that 0 and
  // fills it, and one more would make 3, so it is refused.
  HANDLE s = CreateSemaphoreW(nullptr, 1, 2, nullptr);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), (DWORD)WAIT_TIMEOUT);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TOO_MANY_POSTS);
  CloseHandle(s);
  // A starting count of 3 above the maximum of 2 is refused at creation.
  EXPECT_EQ(CreateSemaphoreW(nullptr, 3, 2, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST(WaitMultiple, AnyReturnsLowestSignalledIndex) {
  HANDLE e[3];
  for (auto& h : e) h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), (DWORD)WAIT_TIMEOUT);
  // Signalled in the order 2, then 1, so the result of 1 follows the position in the array and not
  // the order of the sets.
  SetEvent(e[2]);
  SetEvent(e[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
  for (auto h : e) CloseHandle(h);
}

TEST(WaitMultiple, AllTakesEveryObjectAtOnceOrNone) {
  HANDLE h[2] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateSemaphoreW(nullptr, 0, 5, nullptr)};
  SetEvent(h[0]);
  EXPECT_EQ(WaitForMultipleObjects(2, h, TRUE, 0), (DWORD)WAIT_TIMEOUT);
  // The auto-reset event was not consumed by the failed wait-all.
  EXPECT_EQ(WaitForSingleObject(h[0], 0), WAIT_OBJECT_0);

  DWORD result = 0;
  std::thread waiter([&] { result = WaitForMultipleObjects(2, h, TRUE, INFINITE); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // One ready object of two must not end the wait. The set of the event further down completes the
  // pair.
  ReleaseSemaphore(h[1], 1, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  SetEvent(h[0]);
  waiter.join();
  EXPECT_EQ(result, WAIT_OBJECT_0);
  // Both were taken by the wait: the event is reset and the semaphore is back at 0.
  EXPECT_EQ(WaitForSingleObject(h[0], 0), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(h[1], 0), (DWORD)WAIT_TIMEOUT);
  for (auto x : h) CloseHandle(x);
}

TEST(WaitMultiple, BadArgumentsFail) {
  HANDLE e = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // The event is already signalled, so a wait that accepted the repeated handle would succeed and
  // be noticed.
  HANDLE twice[2] = {e, e};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
  HANDLE bad[2] = {e, reinterpret_cast<HANDLE>(0x7777)};
  // The bad second handle fails the whole call, although the first one is ready.
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  CloseHandle(e);
}

TEST(WakeEvent, WakesTheThreadById) {
  DWORD id = 0;
  std::atomic<bool> ready{false};
  DWORD result = 0;
  std::thread t([&] {
    // Fetched on the thread that will wait, and before ready is set, so the event exists when the
    // main thread sends the wake. The id is also written before ready, which makes it valid to
    // read afterwards.
    HANDLE wake = PelkoThreadWakeEvent();
    id = GetCurrentThreadId();
    ready = true;
    result = WaitForSingleObject(wake, 20000);
  });
  ASSERT_TRUE(Eventually([&] { return ready.load(); }));
  // This may run before the thread has begun to wait. The event must then stay signalled until the
  // wait takes it.
  EXPECT_TRUE(PelkoWakeThread(id));
  t.join();
  EXPECT_EQ(result, WAIT_OBJECT_0);
  // After the join the id names no living thread, so the wake is refused.
  EXPECT_FALSE(PelkoWakeThread(id));
}
