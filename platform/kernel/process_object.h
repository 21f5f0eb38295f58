// The object behind a process handle.
#pragma once

#include <sys/types.h>

#include "kernel/object.h"

class PELKO_API PelkoProcessObject : public PelkoWaitable {
 public:
  ~PelkoProcessObject() override;
  PelkoObjectKind Kind() const override { return PelkoObjectKind::Process; }
  bool IsSignalledFor(DWORD) const override { return exited; }

  pid_t pid = 0;
  // Names this very process even once its pid is reused, so signals go
  // through it. Owned; -1 for the current process.
  int pidfd = -1;
  bool exited = false;         // dispatcher lock
  DWORD exitCode = 0x103;      // STILL_ACTIVE until it ends
  bool terminated = false;     // ended by TerminateProcess with terminateCode
  DWORD terminateCode = 0;
  DWORD priorityClass = 0x20;  // NORMAL_PRIORITY_CLASS
};

// The object that GetCurrentProcess() names.
std::shared_ptr<PelkoObject> PelkoMakeCurrentProcessObject();

// Marks the process ended and wakes its waiters.
void PelkoProcessEnded(PelkoProcessObject& process, DWORD code);
