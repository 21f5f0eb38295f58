/*
 * Ends a process object's watch and pidfd with it, and records a process end under the dispatcher
 * lock.
 */
#include "kernel/process_object.h"

#include <unistd.h>

#include "kernel/process_watch.h"

PelkoProcessObject::~PelkoProcessObject() {
  if (pidfd < 0) return;
  PelkoProcessWatch::Instance().Stop(this);
  close(pidfd);
}

std::shared_ptr<PelkoObject> PelkoMakeCurrentProcessObject() {
  auto self = std::make_shared<PelkoProcessObject>();
  self->pid = getpid();
  return self;
}

void PelkoProcessEnded(PelkoProcessObject& process, DWORD code) {
  PelkoWakeList wakes;
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  process.exited = true;
  // A code kept by TerminateProcess wins over the caller's, since the watch thread passes 0 for
  // any end it sees.
  process.exitCode = process.terminated ? process.terminateCode : code;
  process.TakeWaitersToWake(wakes);
}
