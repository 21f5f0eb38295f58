// Between the thread queues and the input side (layer-internal).
#pragma once

#include "user/input_state.h"
#include "user/user_state.h"

// Queues an event for a thread, in time order; a move merges into a move
// queued last. False when the thread has no queue. Lock held.
bool PelkoQueueInputLocked(DWORD threadId, const PelkoInputEvent& event);
// Routes the calling thread's oldest input event to its window: it becomes a
// message of the thread's input messages, or moves to the thread that owns
// the window, or is dropped. May call window procedures. Lock not held.
void PelkoRouteNextInput();
// Records a read input message in the thread's key state. Lock held.
void PelkoNoteInputReadLocked(PelkoThreadQueue& queue, const PelkoInputMessage& message);
// The QS_ bits of the thread's pending input. Lock held.
DWORD PelkoInputStatusLocked(const PelkoThreadQueue& queue);
// Posts WM_MOUSEHOVER when the calling thread's hover time has passed, and
// answers the virtual milliseconds until it is due (INFINITE when not armed).
DWORD PelkoPostDueHover();
// The window's thread now sees the pointer over `window` (null: no window of
// ours), on its client area or not: tracked windows it left get WM_MOUSELEAVE.
void PelkoMouseIsOver(HWND window, bool client);
