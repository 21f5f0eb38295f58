// The object behind a thread handle and the layer's per-thread state.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <memory>
#include <vector>

#include "kernel/object.h"

class PelkoMutexObject;

class PELKO_API PelkoThreadObject : public PelkoWaitable {
 public:
  PelkoObjectKind Kind() const override { return PelkoObjectKind::Thread; }
  bool IsSignalledFor(DWORD) const override { return finished; }

  DWORD id = 0;
  pid_t kernelId = 0;  // known once the thread runs
  bool finished = false;
  DWORD exitCode = 0;
  int priority = 0;
  // Start-up of a thread created by CreateThread (dispatcher lock).
  int suspendCount = 0;
  std::condition_variable resumed;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
};

// What the layer keeps for each thread, created on first use; its end marks
// the thread object finished and abandons the mutexes the thread still owns.
struct PelkoThreadState {
  PelkoThreadState();
  ~PelkoThreadState();
  DWORD id;
  std::shared_ptr<PelkoThreadObject> object;
  std::vector<std::shared_ptr<PelkoMutexObject>> ownedMutexes;  // dispatcher lock
  DWORD exitCode;
  HANDLE wakeEvent = nullptr;
  std::shared_ptr<PelkoWaitBlock> waitBlock = std::make_shared<PelkoWaitBlock>();
};

PELKO_API PelkoThreadState& PelkoCurrentThread();
// The thread object of a thread started by the layer, to run on that thread first.
void PelkoAdoptThreadObject(std::shared_ptr<PelkoThreadObject> object);
// Applies a THREAD_PRIORITY_* value to a running thread as far as Linux lets us.
void PelkoApplyThreadPriority(pid_t kernelId, int priority);
