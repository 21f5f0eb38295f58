#include "kernel/wait.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>

#include "base/errors.h"
#include "kernel/handles.h"
#include "kernel/clock.h"
#include "kernel/object.h"
#include "kernel/sync.h"
#include "kernel/thread_object.h"
#include "kernel/thread_waits.h"

namespace {

thread_local int t_servingWaits = 0;

// The waits for a thread's end that serve no messages, by waiting thread (dispatcher lock).
std::unordered_map<DWORD, PelkoNonServingWait>& NonServingWaits() {
  static auto& waits = *new std::unordered_map<DWORD, PelkoNonServingWait>();
  return waits;
}

// The thread among the objects whose end a wait without time-out and without
// serving messages waits for; 0 when none.
DWORD AwaitedThread(std::span<const std::shared_ptr<PelkoWaitable>> objects, DWORD milliseconds) {
  if (milliseconds != INFINITE || t_servingWaits > 0) return 0;
  for (auto& object : objects)
    if (object->Kind() == PelkoObjectKind::Thread) return static_cast<PelkoThreadObject&>(*object).id;
  return 0;
}

void Unregister(std::span<const std::shared_ptr<PelkoWaitable>> objects, PelkoWaitBlock* block) {
  for (auto& object : objects) {
    auto& w = object->waiters;
    w.erase(std::remove(w.begin(), w.end(), block), w.end());
  }
}

// Returns the wait result if the wait is satisfied now, taking the objects.
bool TrySatisfy(std::span<const std::shared_ptr<PelkoWaitable>> objects, bool waitAll, DWORD threadId,
                DWORD& result) {
  if (!waitAll) {
    for (size_t i = 0; i < objects.size(); ++i) {
      if (objects[i]->IsSignalledFor(threadId)) {
        const bool abandoned = objects[i]->Acquire(threadId);
        result = (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
        return true;
      }
    }
    return false;
  }
  for (auto& object : objects) {
    if (!object->IsSignalledFor(threadId)) return false;
  }
  result = WAIT_OBJECT_0;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->Acquire(threadId) && result == WAIT_OBJECT_0) {
      result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
    }
  }
  return true;
}

// Objects come as a span so that a wait for one object allocates nothing: the
// demux and delivery threads check their command events on every step.
DWORD WaitForObjects(std::span<const std::shared_ptr<PelkoWaitable>> objects, bool waitAll, DWORD milliseconds) {
  PelkoThreadState& self = PelkoCurrentThread();
  const DWORD threadId = self.id;
  // The deadline is read from the clock only once the wait has to block: most
  // waits find their object signalled, the capture loop's on every read.
  uint64_t deadline = 0;
  std::unique_lock<std::mutex> lock(PelkoDispatcherLock());
  PelkoWaitBlock& block = *self.waitBlock;
  block.pulsedBy = nullptr;
  block.waitAll = waitAll;
  bool registered = false;
  bool notedNonServing = false;
  bool timedOut = false;
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (block.pulsedBy != nullptr) {
      // A pulse released this waiter without leaving its event signalled.
      auto it = std::find_if(objects.begin(), objects.end(),
                             [&](const auto& o) { return o.get() == block.pulsedBy; });
      result = WAIT_OBJECT_0 + static_cast<DWORD>(it - objects.begin());
      break;
    }
    if (TrySatisfy(objects, waitAll, threadId, result)) break;
    if (milliseconds == 0 || timedOut) {
      result = WAIT_TIMEOUT;
      break;
    }
    if (!registered) {
      for (auto& object : objects) object->waiters.push_back(&block);
      registered = true;
      if (milliseconds != INFINITE) deadline = PelkoNow() + milliseconds;
      if (const DWORD awaited = AwaitedThread(objects, milliseconds); awaited != 0) {
        PelkoNonServingWait& noted = NonServingWaits()[threadId];
        noted.awaited = awaited;
        pthread_getname_np(pthread_self(), noted.waiterName, sizeof noted.waiterName);
        notedNonServing = true;
        // A send from that thread already waiting for its answer looks again.
        lock.unlock();
        PelkoWakeThread(awaited);
        lock.lock();
        continue;
      }
    }
    if (milliseconds == INFINITE) {
      block.wake.wait(lock);
    } else {
      timedOut = !PelkoWaitUntil(block.wake, lock, deadline);
    }
  }
  if (registered) Unregister(objects, &block);
  if (notedNonServing) NonServingWaits().erase(threadId);
  return result;
}

struct WakeEvents {
  std::mutex lock;
  std::unordered_map<DWORD, HANDLE> byThread;
};

WakeEvents& Wakes() {
  static WakeEvents& w = *new WakeEvents();
  return w;
}

}  // namespace

std::mutex& PelkoDispatcherLock() {
  static std::mutex& lock = *new std::mutex();
  return lock;
}

void PelkoWaitable::TakeWaitersToWake(PelkoWakeList& wakes) {
  for (PelkoWaitBlock* block : waiters) wakes.Add(block);
}

void PelkoWakeList::Add(PelkoWaitBlock* block) {
  if (m_count < kKept) {
    m_blocks[m_count++] = block->shared_from_this();
  } else {
    block->wake.notify_one();
  }
}

PelkoWakeList::~PelkoWakeList() {
  // A waiter that has meanwhile ended its wait, or begun another, sees one
  // spurious wake-up and looks at its objects again.
  for (size_t i = 0; i < m_count; ++i) m_blocks[i]->wake.notify_one();
}

void PelkoWaitable::PulseWaiters(bool all) {
  // A wait for all of several objects is not released by a pulse of one.
  for (PelkoWaitBlock* block : waiters) {
    if (block->waitAll || block->pulsedBy != nullptr) continue;
    block->pulsedBy = this;
    block->wake.notify_one();
    if (!all) return;
  }
}

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const std::shared_ptr<PelkoWaitable> object[1] = {PelkoLookupWaitable(handle)};
  if (!object[0]) return WAIT_FAILED;
  return WaitForObjects(object, false, milliseconds);
}

extern "C" DWORD WINAPI WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable) {
  return WaitForSingleObject(handle, milliseconds);
}

extern "C" DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // A poll's wait looks its handles up under one hold of the handle table.
  std::array<std::shared_ptr<PelkoWaitable>, MAXIMUM_WAIT_OBJECTS> objects;
  if (!PelkoLookupWaitables(handles, count, objects.data())) return WAIT_FAILED;
  if (waitAll)
    for (DWORD i = 1; i < count; ++i)
      if (std::find(objects.begin(), objects.begin() + i, objects[i]) != objects.begin() + i) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
      }
  return WaitForObjects(std::span(objects.data(), count), waitAll != FALSE, milliseconds);
}

PelkoNonServingWait PelkoFindNonServingWait(DWORD waiter) {
  std::lock_guard<std::mutex> lock(PelkoDispatcherLock());
  auto& waits = NonServingWaits();
  const auto it = waits.find(waiter);
  return it != waits.end() ? it->second : PelkoNonServingWait{};
}

PelkoServingWaitScope::PelkoServingWaitScope() { ++t_servingWaits; }

PelkoServingWaitScope::~PelkoServingWaitScope() { --t_servingWaits; }

HANDLE PelkoThreadWakeEvent() {
  PelkoThreadState& state = PelkoCurrentThread();
  if (state.wakeEvent == nullptr) {
    state.wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    WakeEvents& w = Wakes();
    std::lock_guard<std::mutex> g(w.lock);
    w.byThread[state.id] = state.wakeEvent;
  }
  return state.wakeEvent;
}

bool PelkoWakeThread(DWORD threadId) {
  WakeEvents& w = Wakes();
  std::lock_guard<std::mutex> g(w.lock);
  auto it = w.byThread.find(threadId);
  if (it == w.byThread.end()) return false;
  return SetEvent(it->second) != FALSE;
}

// Called by the thread state at thread end.
void PelkoForgetThreadWakeEvent(DWORD threadId, HANDLE wakeEvent) {
  {
    WakeEvents& w = Wakes();
    std::lock_guard<std::mutex> g(w.lock);
    w.byThread.erase(threadId);
  }
  CloseHandle(wakeEvent);
}
