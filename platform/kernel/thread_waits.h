// Waits for other threads' ends that nothing else can end and that serve no
// messages meanwhile. A thread that waits so answers nothing sent to it: a
// send from a thread it waits for would never be answered, and neither thread
// would go on. The user area looks here before a send waits for its answer.
// The user area's own waits (message loops, MsgWaitForMultipleObjects, the
// wait that serves sent messages) wait for the thread's wake event beside
// their handles, or in short turns, so none of them is kept: the messages they
// wake for end them, and those that wake for sent messages serve them.
#pragma once

#include "base/wintypes.h"

struct PelkoNonServingWait {
  bool found = false;
  char waiterName[16] = {};
};
// Whether the thread `waiter` now waits so in a wait that cannot end before the
// thread `awaited` has ended, with the waiter's name.
PELKO_API PelkoNonServingWait PelkoFindNonServingWait(DWORD waiter, DWORD awaited);
