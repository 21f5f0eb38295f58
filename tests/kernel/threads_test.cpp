// Threads, thread-local storage, critical sections and interlocked operations.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <thread>

#include "windows.h"

namespace {

// The suspended-start test resets and reads this count. The Tls test borrows its address as a
// handy non-null value.
std::atomic<int> g_runs{0};

DWORD WINAPI CountAndReturn(LPVOID parameter) {
  ++g_runs;
  // The pointer's bits become the exit code, so a parameter of 42 ends the thread with code 42.
  return static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
}

// The parameter is an event handle. The thread stays alive until that event is set, and its code
// comes from ExitThread instead of a return.
DWORD WINAPI WaitThenExit(LPVOID parameter) {
  WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
  ExitThread(77);
}

DWORD WINAPI MeasureStack(LPVOID parameter) {
  pthread_attr_t attr;
  size_t size = 0;
  // This reads the attributes of the running thread itself, so it has to be called on the thread
  // being measured.
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  *static_cast<size_t*>(parameter) = size;
  return 0;
}

}  // namespace

TEST(Thread, SuspendedStartRunsOnlyAfterResume) {
  g_runs = 0;
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, CountAndReturn, reinterpret_cast<LPVOID>(42), CREATE_SUSPENDED, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(GetThreadId(t), id);
  // SuspendThread answers the count before the call: 1 from CREATE_SUSPENDED, which now becomes 2.
  // The two resumes below therefore answer 2 and 1, and the thread starts at the second.
  EXPECT_EQ(SuspendThread(t), 1u);  // still held: counts go up
  EXPECT_EQ(WaitForSingleObject(t, 50), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(g_runs, 0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
  EXPECT_EQ(ResumeThread(t), 2u);
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(g_runs, 1);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(t);
}

TEST(Thread, RunningThreadCannotBeSuspendedAndExitThreadSetsItsCode) {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = CreateThread(nullptr, 0, WaitThenExit, go, 0, nullptr);
  // The thread has already started and is blocked on the event or on its way there, so this is a
  // refusal to suspend it, not a failed handle.
  EXPECT_EQ(SuspendThread(t), (DWORD)-1);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
  EXPECT_FALSE(SetThreadPriority(t, 7));
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 77u);
  CloseHandle(t);
  CloseHandle(go);
}

TEST(Thread, StackSizeIsHonoured) {
  size_t size = 0;
  // The new thread writes through a pointer to this local, so the wait must come before size is
  // read or leaves scope.
  HANDLE t = CreateThread(nullptr, 4 * 1024 * 1024, MeasureStack, &size, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  EXPECT_GE(size, 4u * 1024 * 1024);
}

TEST(Thread, PseudoHandleDuplicatesToARealOne) {
  HANDLE real = nullptr;
  DWORD id = 0;
  std::thread other([&] {
    id = GetCurrentThreadId();
    // GetCurrentThread gives a pseudo handle that means whichever thread uses it, so the
    // duplication has to happen on the thread it should name.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &real, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  });
  other.join();
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(GetThreadId(real), id);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(real, 0), WAIT_OBJECT_0);  // that thread has ended
  CloseHandle(real);
}

TEST(Tls, SlotsAreThreadLocalAndStartEmpty) {
  const DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  TlsSetValue(slot, &g_runs);
  // Starting from a non-null value shows that the nullptr below really came from TlsGetValue.
  LPVOID seenByOther = &g_runs;
  std::thread([&] { seenByOther = TlsGetValue(slot); }).join();
  EXPECT_EQ(seenByOther, nullptr);
  EXPECT_EQ(TlsGetValue(slot), &g_runs);
  TlsFree(slot);
  const DWORD again = TlsAlloc();
  EXPECT_EQ(TlsGetValue(again), nullptr);  // no leftover of the freed slot
  TlsFree(again);
  EXPECT_FALSE(TlsSetValue(again, nullptr));
}

TEST(CriticalSection, ReentrantAndExclusive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // The owner may enter again, which is why two leaves are needed before another thread can get
  // in.
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  BOOL otherGot = TRUE;
  // The attempt needs a second thread, as the owner's own attempt would succeed.
  std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(otherGot);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  std::thread([&] {
    otherGot = TryEnterCriticalSection(&cs);
    if (otherGot) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_TRUE(otherGot);
  DeleteCriticalSection(&cs);
}

TEST(Interlocked, ResultsFollowWindows) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  // InterlockedExchangeAdd answers the old value, 5, and leaves 15, whereas the increment and
  // decrement above answer the new one.
  EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 99), 15);  // no match: unchanged
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 15), 15);
  EXPECT_EQ(InterlockedExchange(&v, 3), 1);
  LONGLONG big = 1LL << 40;
  EXPECT_EQ(InterlockedIncrement64(&big), (1LL << 40) + 1);
  void* p = nullptr;
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &v, nullptr), nullptr);
  EXPECT_EQ(p, &v);
}
