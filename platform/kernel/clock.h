// The layer's one time source. Sleeps, wait time-outs, tick counts, the
// performance counter and the wall clock all read it, so that tests and
// simulations can run time faster (PELKO_CLOCK_SPEED=20 or PelkoSetClockSpeed).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "base/wintypes.h"

// Virtual monotonic time since an arbitrary origin.
PELKO_API uint64_t PelkoNow();       // milliseconds
PELKO_API int64_t PelkoNowNs();      // nanoseconds
// Virtual wall-clock time: nanoseconds since 1970-01-01 UTC.
PELKO_API int64_t PelkoWallClockNs();

// How many virtual seconds pass per real second (1 by default).
PELKO_API double PelkoClockSpeed();
PELKO_API void PelkoSetClockSpeed(double speed);
// Makes the wall clock read `unixMs` (ms since 1970 UTC) now; it runs on from there.
PELKO_API void PelkoSetClockEpoch(int64_t unixMs);

// Waits on `cv` until notified or until the virtual time reaches `deadlineMs`
// (a PelkoNow() value). Returns false once the deadline has passed; true on a
// wake-up before it (which may be spurious: re-check the condition and call again).
PELKO_API bool PelkoWaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                              uint64_t deadlineMs);
// Sleeps `ms` virtual milliseconds.
PELKO_API void PelkoSleep(uint64_t ms);

extern "C" {
PELKO_API void WINAPI Sleep(DWORD milliseconds);
PELKO_API DWORD WINAPI SleepEx(DWORD milliseconds, BOOL alertable);
PELKO_API DWORD WINAPI GetTickCount(void);
PELKO_API ULONGLONG WINAPI GetTickCount64(void);
PELKO_API DWORD WINAPI timeGetTime(void);
PELKO_API BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
PELKO_API BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
PELKO_API void WINAPI GetLocalTime(SYSTEMTIME* time);
PELKO_API void WINAPI GetSystemTime(SYSTEMTIME* time);
PELKO_API void WINAPI GetSystemTimeAsFileTime(FILETIME* time);
}
