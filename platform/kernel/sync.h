// Events, mutexes and semaphores, named or not.
#pragma once

#include <memory>
#include <string>

#include "base/wintypes.h"

#define EVENT_MODIFY_STATE 0x0002
#define EVENT_ALL_ACCESS 0x1F0003
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x1F0001
#define SEMAPHORE_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS 0x1F0003

extern "C" {
PELKO_API HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                                     LPCWSTR name);
PELKO_API HANDLE WINAPI OpenEventW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
PELKO_API BOOL WINAPI SetEvent(HANDLE event);
PELKO_API BOOL WINAPI ResetEvent(HANDLE event);
PELKO_API BOOL WINAPI PulseEvent(HANDLE event);

PELKO_API HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
PELKO_API HANDLE WINAPI OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
PELKO_API BOOL WINAPI ReleaseMutex(HANDLE mutex);

PELKO_API HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount,
                                         LPCWSTR name);
PELKO_API HANDLE WINAPI OpenSemaphoreW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
PELKO_API BOOL WINAPI ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);
}

// A named mutex also claims its name among the user's processes, so that a
// second process creating it learns ERROR_ALREADY_EXISTS. The claimer (set by
// the user area, which owns the runtime folder) returns a token that holds
// the name while it lives and tells whether another process holds it.
typedef std::shared_ptr<void> (*PelkoMutexNameClaimer)(const std::u16string& name, bool& heldElsewhere);
PELKO_API void PelkoSetMutexNameClaimer(PelkoMutexNameClaimer claimer);

#define CreateEvent CreateEventW
#define OpenEvent OpenEventW
#define CreateMutex CreateMutexW
#define OpenMutex OpenMutexW
#define CreateSemaphore CreateSemaphoreW
#define OpenSemaphore OpenSemaphoreW
