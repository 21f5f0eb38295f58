// The waitable synchronisation objects behind event, mutex and semaphore handles.
#pragma once

#include "kernel/object.h"

class PELKO_API PelkoEventObject : public PelkoWaitable {
 public:
  PelkoEventObject(bool manualReset, bool signalled) : manualReset(manualReset), signalled(signalled) {}
  PelkoObjectKind Kind() const override { return PelkoObjectKind::Event; }
  bool IsSignalledFor(DWORD) const override { return signalled; }
  bool Acquire(DWORD) override {
    if (!manualReset) signalled = false;
    return false;
  }
  // Dispatcher lock held by the callers of these.
  void Set(PelkoWakeList& wakes);
  void Reset() { signalled = false; }
  void Pulse();

  const bool manualReset;
  bool signalled;
};

class PELKO_API PelkoMutexObject : public PelkoWaitable, public std::enable_shared_from_this<PelkoMutexObject> {
 public:
  PelkoObjectKind Kind() const override { return PelkoObjectKind::Mutex; }
  bool IsSignalledFor(DWORD threadId) const override { return owner == 0 || owner == threadId; }
  bool Acquire(DWORD threadId) override;
  // Fails (false) when the thread does not own the mutex. Lock held; the
  // waiters are woken once the caller lets it go.
  bool Release(DWORD threadId, PelkoWakeList& wakes);
  // The owning thread ended: the next waiter gets WAIT_ABANDONED.
  void Abandon(PelkoWakeList& wakes);

  DWORD owner = 0;
  int recursion = 0;
  bool abandoned = false;
  // Holds the name among the user's processes while the mutex lives.
  std::shared_ptr<void> crossProcessClaim;
};

class PELKO_API PelkoSemaphoreObject : public PelkoWaitable {
 public:
  PelkoSemaphoreObject(LONG initial, LONG maximum) : count(initial), maximum(maximum) {}
  PelkoObjectKind Kind() const override { return PelkoObjectKind::Semaphore; }
  bool IsSignalledFor(DWORD) const override { return count > 0; }
  bool Acquire(DWORD) override {
    --count;
    return false;
  }

  LONG count;
  const LONG maximum;
};
