// Threads, their priorities and thread-local storage.
#pragma once

#include "base/wintypes.h"

#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
// This lies outside the -15 to 15 range of the priorities above, so a failed GetThreadPriority can
// be told from a real priority.
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// TlsAlloc returns this when every slot is taken. Compare against it and not against 0, which is a
// valid index.
#define TLS_OUT_OF_INDEXES ((DWORD)0xFFFFFFFF)

extern "C" {
PELKO_API HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                                     LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags, LPDWORD threadId);
PELKO_API uintptr_t __cdecl _beginthreadex(void* security, unsigned stackSize, unsigned(__stdcall* start)(void*),
                                           void* argument, unsigned flags, unsigned* threadId);
PELKO_API DWORD WINAPI ResumeThread(HANDLE thread);
PELKO_API DWORD WINAPI SuspendThread(HANDLE thread);
PELKO_API DWORD WINAPI GetCurrentThreadId(void);
PELKO_API DWORD WINAPI GetThreadId(HANDLE thread);
[[noreturn]] PELKO_API void WINAPI ExitThread(DWORD exitCode);
PELKO_API BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
PELKO_API BOOL WINAPI SetThreadPriority(HANDLE thread, int priority);
PELKO_API int WINAPI GetThreadPriority(HANDLE thread);

PELKO_API DWORD WINAPI TlsAlloc(void);
PELKO_API BOOL WINAPI TlsFree(DWORD index);
// A null result is ambiguous by itself: it can be the stored value, a slot this thread has not
// set, or a bad index. The last error separates them, being ERROR_SUCCESS in the first two cases.
PELKO_API LPVOID WINAPI TlsGetValue(DWORD index);
PELKO_API BOOL WINAPI TlsSetValue(DWORD index, LPVOID value);
}
