#include "kernel/wait.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/errors.h"
#include "kernel/handles.h"
#include "kernel/clock.h"
#include "kernel/object.h"
#include "kernel/sync.h"
#include "kernel/thread_object.h"
#include "kernel/thread_waits.h"

namespace {

struct NonServingWait {
  std::vector<DWORD> awaited;  // the threads whose ends the wait needs
  char waiterName[16] = {};
};

// The waits for threads' ends that serve no messages, by waiting thread (dispatcher lock).
std::unordered_map<DWORD, NonServingWait>& NonServingWaits() {
  static auto& waits = *new std::unordered_map<DWORD, NonServingWait>();
  return waits;
}

// The threads without whose ends a wait without time-out can never end. A
// wait for all its objects needs every thread among them. A wait for any one
// is ended by whichever object comes first: an event, a mutex or a second
// thread among them may end it while one thread waits for an answer, so it
// counts only when all its objects are one thread.
std::vector<DWORD> AwaitedThreads(std::span<const std::shared_ptr<PelkoWaitable>> objects, bool waitAll) {
  std::vector<DWORD> threads;
  for (auto& object : objects) {
    if (object->Kind() == PelkoObjectKind::Thread) {
      const DWORD id = static_cast<PelkoThreadObject&>(*object).id;
      if (std::find(threads.begin(), threads.end(), id) == threads.end()) threads.push_back(id);
    } else if (!waitAll) {
      return {};
    }
  }
  if (!waitAll && threads.size() > 1) return {};
  return threads;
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
      if (milliseconds == INFINITE) {
        if (const std::vector<DWORD> awaited = AwaitedThreads(objects, waitAll); !awaited.empty()) {
          NonServingWait& noted = NonServingWaits()[threadId];
          noted.awaited = awaited;
          pthread_getname_np(pthread_self(), noted.waiterName, sizeof noted.waiterName);
          notedNonServing = true;
          // A send from one of those threads already waiting for its answer looks again.
          lock.unlock();
          for (const DWORD thread : awaited) PelkoWakeThread(thread);
          lock.lock();
          continue;
        }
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

PelkoNonServingWait PelkoFindNonServingWait(DWORD waiter, DWORD awaited) {
  std::lock_guard<std::mutex> lock(PelkoDispatcherLock());
  auto& waits = NonServingWaits();
  const auto it = waits.find(waiter);
  PelkoNonServingWait found;
  if (it == waits.end() || std::find(it->second.awaited.begin(), it->second.awaited.end(), awaited) ==
                               it->second.awaited.end())
    return found;
  found.found = true;
  std::copy(std::begin(it->second.waiterName), std::end(it->second.waiterName), found.waiterName);
  return found;
}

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
