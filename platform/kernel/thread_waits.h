// Waits for another thread's end that serve no messages meanwhile. A thread
// that waits without time-out for another's end answers nothing sent to it,
// unless it waits inside a PelkoServingWaitScope (the user area's wait that
// serves what is sent to the thread). The user area looks here before a send
// waits for its answer: a send to a thread that waits so for the sender would
// never be answered.
#pragma once

#include "base/wintypes.h"

struct PelkoNonServingWait {
  DWORD awaited = 0;  // 0: the thread waits so for none
  char waiterName[16] = {};
};
// What the thread `waiter` waits for without serving messages.
PELKO_API PelkoNonServingWait PelkoFindNonServingWait(DWORD waiter);

// The calling thread's waits serve the messages sent to it while one lives.
class PELKO_API PelkoServingWaitScope {
 public:
  PelkoServingWaitScope();
  ~PelkoServingWaitScope();
  PelkoServingWaitScope(const PelkoServingWaitScope&) = delete;
  PelkoServingWaitScope& operator=(const PelkoServingWaitScope&) = delete;
};
