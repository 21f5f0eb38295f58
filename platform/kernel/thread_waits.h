// Waits for another thread's end, as far as they serve the messages sent to
// the waiting thread meanwhile.
#pragma once

#include "base/wintypes.h"

// A thread that waits without time-out for another thread's end serves no
// messages meanwhile, unless it waits inside a PelkoServingWaitScope (the
// user area's wait that serves the messages sent to the thread). The user
// area asks this before a send waits for its answer: a send to a thread that
// waits so for the sender would never be answered.
// The thread `waiter` now waits for so (0: none), and the waiter's name.
struct PelkoNonServingWait {
  DWORD awaited = 0;
  char waiterName[16] = {};
};
PELKO_API PelkoNonServingWait PelkoFindNonServingWait(DWORD waiter);

class PELKO_API PelkoServingWaitScope {
 public:
  PelkoServingWaitScope();
  ~PelkoServingWaitScope();
  PelkoServingWaitScope(const PelkoServingWaitScope&) = delete;
  PelkoServingWaitScope& operator=(const PelkoServingWaitScope&) = delete;
};
