// A wait of a thread that owns windows for another thread.
#pragma once

#include "base/wintypes.h"

// Waits as WaitForMultipleObjects does for any one of the handles, and
// meanwhile handles the messages other threads send to the calling thread and
// nothing else: posted messages, input, painting and timers stay queued, so
// the wait lets in no more than a send would. A thread that owns windows waits
// so for another thread that may send to them, its end above all.
//
// What is sent meanwhile is handled at once, in the middle of the waiter's
// own work, as it is while the thread itself sends to another thread. So a
// handler may run inside another handler of the same thread that is halfway
// through a change: one that would change the same thing (a player's
// playback being built or torn down) leaves its work until the change is
// over, posting it, rather than doing it inside. A handler served while the
// thread waits in a send of its own does the same when its work would
// destroy an object whose method lies below it on the stack (a player whose
// method sends to its renderer's window).
//
// No modal loop (a message box, a dialog) runs inside such a change either:
// its loop would hold the change open for as long as the person takes, and
// what falls due meanwhile (a timer's work, a reservation) would find the
// change under way and be put off or lost. The change is settled and its
// scope left first; then the box shows, and what falls due in its loop runs
// as under any other dialog.
PELKO_API DWORD PelkoWaitServingSentMessages(DWORD count, const HANDLE* handles, DWORD milliseconds);
