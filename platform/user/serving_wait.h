// A wait of a thread that owns windows for another thread.
#pragma once

#include "base/wintypes.h"

// Waits as WaitForMultipleObjects does for any one of the handles, and
// meanwhile handles the messages other threads send to the calling thread and
// nothing else: posted messages, input, painting and timers stay queued, so
// the wait lets in no more than a send would. A thread that owns windows waits
// so for another thread that may send to them, its end above all.
PELKO_API DWORD PelkoWaitServingSentMessages(DWORD count, const HANDLE* handles, DWORD milliseconds);
