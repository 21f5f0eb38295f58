// Waiting on kernel objects.
#pragma once

#include <memory>
#include <vector>

#include "base/wintypes.h"

#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define WAIT_IO_COMPLETION 0x000000C0L
#define MAXIMUM_WAIT_OBJECTS 64
#define STATUS_PENDING 0x00000103L
#define STILL_ACTIVE STATUS_PENDING

extern "C" {
PELKO_API DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
PELKO_API DWORD WINAPI WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
PELKO_API DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
}

// An auto-reset event of the calling thread, created on first use and closed
// when the thread ends. The user area sets it when a message arrives in the
// thread's queue, and waits on it beside the caller's handles to build
// MsgWaitForMultipleObjects.
PELKO_API HANDLE PelkoThreadWakeEvent();
// Sets the wake event of a thread by id; false when that thread has none yet.
PELKO_API bool PelkoWakeThread(DWORD threadId);
