// Critical sections: re-entrant locks owned by a thread.
#pragma once

#include <pthread.h>

#include "base/wintypes.h"

typedef struct _RTL_CRITICAL_SECTION {
  void* DebugInfo;
  LONG LockCount;
  LONG RecursionCount;  // entries by the owner
  HANDLE OwningThread;  // the owner's thread id, or null
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
  pthread_mutex_t lock;
} CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION, RTL_CRITICAL_SECTION;

extern "C" {
PELKO_API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
PELKO_API BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
PELKO_API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
PELKO_API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section);
PELKO_API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
PELKO_API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);
}
