/*
 * Implements the Win32 event, mutex and semaphore calls on waitable objects found through handles.
 * Each call that changes an object's state looks the handle up first, then takes the dispatcher
 * lock, which guards the state that waits test. Where waiters are to be woken, the wake list is
 * declared before the lock guard, so it is destroyed after the lock is released. Mutexes are also
 * listed in their owner's thread state, which lets a thread's end abandon those it still holds.
 */
#include "kernel/sync.h"

#include <algorithm>
#include <atomic>

#include "base/errors.h"
#include "kernel/sync_objects.h"
#include "kernel/thread_object.h"

// The event stays signalled here even if it is auto-reset; clearing it is the job of Acquire, when
// a wait takes it.
void PelkoEventObject::Set(PelkoWakeList& wakes) {
  signalled = true;
  TakeWaitersToWake(wakes);
}

void PelkoEventObject::Pulse() {
  // Releases the threads waiting now (one for an auto-reset event), then
  // leaves the event reset.
  PulseWaiters(manualReset);
  signalled = false;
}

// The list changed is that of the calling thread, so threadId must be the caller's own id. A
// repeated acquire by the owner just raises recursion. The result is true once after an
// abandonment, as the flag is cleared on the way out.
bool PelkoMutexObject::Acquire(DWORD threadId) {
  if (owner == 0) {
    owner = threadId;
    PelkoCurrentThread().ownedMutexes.push_back(shared_from_this());
  }
  ++recursion;
  const bool wasAbandoned = abandoned;
  abandoned = false;
  return wasAbandoned;
}

// After two acquires, the first release lowers recursion from 2 to 1 and keeps the owner; the
// second reaches 0, frees the mutex and takes its waiters. The caller must hold its own reference,
// because erasing the list entry drops one.
bool PelkoMutexObject::Release(DWORD threadId, PelkoWakeList& wakes) {
  if (owner != threadId || recursion == 0) return false;
  if (--recursion == 0) {
    owner = 0;
    auto& owned = PelkoCurrentThread().ownedMutexes;
    auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& m) { return m.get() == this; });
    if (it != owned.end()) owned.erase(it);
    TakeWaitersToWake(wakes);
  }
  return true;
}

// Leaves ownedMutexes alone, because the ending thread is iterating over that list and clears it
// afterwards.
void PelkoMutexObject::Abandon(PelkoWakeList& wakes) {
  owner = 0;
  recursion = 0;
  abandoned = true;
  TakeWaitersToWake(wakes);
}

namespace {

template <class T>
std::shared_ptr<T> Lookup(HANDLE handle, PelkoObjectKind kind) {
  auto object = PelkoLookupHandle(handle);
  if (!object) return nullptr;
  // The kind check is what makes the static cast below valid, so kind must be the one that T
  // reports.
  if (object->Kind() != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(object);
}

}  // namespace

extern "C" HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  return PelkoCreateNamedObject(name, PelkoObjectKind::Event, EVENT_ALL_ACCESS, [&] {
    return std::make_shared<PelkoEventObject>(manualReset != FALSE, initialState != FALSE);
  });
}

extern "C" HANDLE WINAPI OpenEventW(DWORD desiredAccess, BOOL, LPCWSTR name) {
  return PelkoOpenNamedObject(name, PelkoObjectKind::Event, desiredAccess);
}

extern "C" BOOL WINAPI SetEvent(HANDLE event) {
  auto e = Lookup<PelkoEventObject>(event, PelkoObjectKind::Event);
  if (!e) return FALSE;
  // The streaming threads hand work over by events: their waiters are woken
  // once the lock is free.
  PelkoWakeList wakes;
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  e->Set(wakes);
  return TRUE;
}

extern "C" BOOL WINAPI ResetEvent(HANDLE event) {
  auto e = Lookup<PelkoEventObject>(event, PelkoObjectKind::Event);
  if (!e) return FALSE;
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  e->Reset();
  return TRUE;
}

extern "C" BOOL WINAPI PulseEvent(HANDLE event) {
  auto e = Lookup<PelkoEventObject>(event, PelkoObjectKind::Event);
  if (!e) return FALSE;
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  e->Pulse();
  return TRUE;
}

namespace {
std::atomic<PelkoMutexNameClaimer> g_mutexNameClaimer{nullptr};
}  // namespace

void PelkoSetMutexNameClaimer(PelkoMutexNameClaimer claimer) { g_mutexNameClaimer = claimer; }

extern "C" HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  bool created = false;
  bool heldElsewhere = false;
  HANDLE h = PelkoCreateNamedObject(name, PelkoObjectKind::Mutex, MUTEX_ALL_ACCESS, [&] {
    created = true;
    auto m = std::make_shared<PelkoMutexObject>();
    // An unnamed mutex, or one made before a claimer is set, gets no claim and stays known to this
    // process alone.
    if (PelkoMutexNameClaimer claimer = g_mutexNameClaimer; claimer && name && name[0])
      m->crossProcessClaim = claimer(name, heldElsewhere);
    return m;
  });
  if (h != nullptr && heldElsewhere) {
    // Another process has it: opened, not owned, as with an existing mutex here.
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  if (h != nullptr && initialOwner) {
    // An existing mutex is opened, not taken: the caller learns of it from
    // ERROR_ALREADY_EXISTS. A new one is owned by the creator.
    if (created) {
      // Keeps the error left by the creation, so that the lookup and the acquire cannot change
      // what the caller reads.
      const DWORD error = GetLastError();
      auto m = Lookup<PelkoMutexObject>(h, PelkoObjectKind::Mutex);
      std::lock_guard<std::mutex> g(PelkoDispatcherLock());
      m->Acquire(PelkoCurrentThread().id);
      SetLastError(error);
    }
  }
  return h;
}

extern "C" HANDLE WINAPI OpenMutexW(DWORD desiredAccess, BOOL, LPCWSTR name) {
  return PelkoOpenNamedObject(name, PelkoObjectKind::Mutex, desiredAccess);
}

extern "C" BOOL WINAPI ReleaseMutex(HANDLE mutex) {
  auto m = Lookup<PelkoMutexObject>(mutex, PelkoObjectKind::Mutex);
  if (!m) return FALSE;
  PelkoWakeList wakes;
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  if (!m->Release(PelkoCurrentThread().id, wakes)) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

extern "C" HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name) {
  // Establishes 0 <= count <= maximum, which ReleaseSemaphore relies on for its subtraction.
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return PelkoCreateNamedObject(name, PelkoObjectKind::Semaphore, SEMAPHORE_ALL_ACCESS, [&] {
    return std::make_shared<PelkoSemaphoreObject>(initialCount, maximumCount);
  });
}

extern "C" HANDLE WINAPI OpenSemaphoreW(DWORD desiredAccess, BOOL, LPCWSTR name) {
  return PelkoOpenNamedObject(name, PelkoObjectKind::Semaphore, desiredAccess);
}

extern "C" BOOL WINAPI ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
  auto s = Lookup<PelkoSemaphoreObject>(semaphore, PelkoObjectKind::Semaphore);
  if (!s) return FALSE;
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PelkoWakeList wakes;
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  // Comparing with the room left avoids overflowing count + releaseCount. With maximum 10 and
  // count 8, releasing 3 fails because 3 > 2, and neither count nor *previousCount is changed.
  if (releaseCount > s->maximum - s->count) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (previousCount) *previousCount = s->count;
  s->count += releaseCount;
  s->TakeWaitersToWake(wakes);
  return TRUE;
}
