// The object behind a process handle.
#pragma once

#include <sys/types.h>

#include "kernel/object.h"

class PELKO_API PelkoProcessObject : public PelkoWaitable {
 public:
  PelkoObjectKind Kind() const override { return PelkoObjectKind::Process; }
  bool IsSignalledFor(DWORD) const override { return exited; }

  pid_t pid = 0;
  bool exited = false;         // dispatcher lock
  DWORD exitCode = 0x103;      // STILL_ACTIVE until it ends
  bool terminated = false;     // ended by TerminateProcess with terminateCode
  DWORD terminateCode = 0;
  DWORD priorityClass = 0x20;  // NORMAL_PRIORITY_CLASS
};

// The object that GetCurrentProcess() names.
std::shared_ptr<PelkoObject> PelkoMakeCurrentProcessObject();
