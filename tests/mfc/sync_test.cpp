/*
 * Exercises the lock wrappers over critical sections, events, semaphores and mutexes, mostly with
 * zero time-outs so that a refused lock shows at once. Helper threads stand in wherever ownership
 * matters, since a thread may take again what it already holds.
 */
#include <gtest/gtest.h>

#include <thread>

#include "afx.h"
#include "mfc/sync.h"

namespace {

TEST(SyncObjects, CriticalSectionSerialisesThreadsThroughSingleLock) {
  CCriticalSection section;
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      CSingleLock lock(&section, TRUE);
      ASSERT_TRUE(lock.IsLocked());
      // Read and write are separate steps, so without the lock increments would be lost and the
      // sum fall short of 2 x 20000.
      counter = counter + 1;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);

  // Held by another thread: a finite time-out gives up.
  section.Lock();
  BOOL gotIt = TRUE;
  std::thread([&] { gotIt = section.Lock(20); }).join();
  EXPECT_FALSE(gotIt);
  section.Unlock();
}

TEST(SyncObjects, AutoResetEventReleasesOneLockAndSemaphoreCounts) {
  CEvent event;  // auto-reset, not signalled
  CSingleLock first(&event);
  EXPECT_FALSE(first.Lock(0));
  event.SetEvent();
  EXPECT_TRUE(first.Lock(0));
  CSingleLock second(&event);
  // The successful first wait reset the event, so nothing is left for a second lock.
  EXPECT_FALSE(second.Lock(0));

  CSemaphore semaphore(0, 2);
  CSingleLock a(&semaphore), b(&semaphore), c(&semaphore);
  EXPECT_FALSE(a.Lock(0));
  LONG previous = -1;
  // Raises the count from 0 to 2: a and b take one each, and c finds none until a gives its own
  // back.
  EXPECT_TRUE(semaphore.Unlock(2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_TRUE(a.Lock(0));
  EXPECT_TRUE(b.Lock(0));
  EXPECT_FALSE(c.Lock(0));
  EXPECT_TRUE(a.Unlock());  // gives one count back
  EXPECT_TRUE(c.Lock(0));
}

TEST(SyncObjects, NamedMutexIsSharedAndOwned) {
  CMutex owner(TRUE, u"PelkoMfcSyncTestMutex");
  CMutex other(FALSE, u"PelkoMfcSyncTestMutex");
  BOOL gotIt = TRUE;
  std::thread([&] { gotIt = other.Lock(0); }).join();
  EXPECT_FALSE(gotIt);
  EXPECT_TRUE(owner.Unlock());
  // A mutex must be released by the thread that took it, so the lock object lives and ends inside
  // this thread.
  std::thread([&] {
    CSingleLock lock(&other);
    gotIt = lock.Lock(0);
  }).join();
  EXPECT_TRUE(gotIt);
}

TEST(SyncObjects, MultiLockWaitsForAnyOrAll) {
  CEvent ready(FALSE, TRUE), done(FALSE, TRUE);
  CSyncObject* objects[] = {&ready, &done};
  CMultiLock lock(objects, 2);
  EXPECT_EQ(lock.Lock(0, FALSE), (DWORD)WAIT_TIMEOUT);
  done.SetEvent();
  EXPECT_EQ(lock.Lock(0, FALSE), (DWORD)(WAIT_OBJECT_0 + 1));
  EXPECT_TRUE(lock.IsLocked(1));
  EXPECT_FALSE(lock.IsLocked(0));
  // Waiting for both fails while ready is unset; done is manual-reset, so it stays signalled
  // through these waits.
  EXPECT_EQ(lock.Lock(0, TRUE), (DWORD)WAIT_TIMEOUT);
  std::thread setter([&] { ready.SetEvent(); });
  EXPECT_EQ(lock.Lock(INFINITE, TRUE), (DWORD)WAIT_OBJECT_0);
  setter.join();
  EXPECT_TRUE(lock.IsLocked(0));
  EXPECT_EQ(lock.Lock(0, FALSE, 0x04FF), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
}

}  // namespace
