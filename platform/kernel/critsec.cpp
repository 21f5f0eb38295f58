/*
 * Builds critical sections on a recursive pthread mutex, which does the actual locking. The owner
 * and the entry count are plain fields kept beside it, so they may be changed only while the mutex
 * is held: after locking on entry, before unlocking on leaving.
 */
#include "kernel/critsec.h"

#include "kernel/threads.h"

namespace {

void Entered(LPCRITICAL_SECTION section) {
  if (++section->RecursionCount == 1) {
    section->OwningThread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId()));
  }
}

}  // namespace

extern "C" void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  InitializeCriticalSectionAndSpinCount(section, 0);
}

extern "C" BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  section->DebugInfo = nullptr;
  section->LockCount = -1;
  section->RecursionCount = 0;
  section->OwningThread = nullptr;
  section->LockSemaphore = nullptr;
  section->SpinCount = spinCount;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->lock, &attr);
  pthread_mutexattr_destroy(&attr);
  return TRUE;
}

extern "C" void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_lock(&section->lock);
  Entered(section);
}

extern "C" BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  // A section held by another thread gives FALSE with its fields untouched; the owner itself
  // succeeds and goes one level deeper.
  if (pthread_mutex_trylock(&section->lock) != 0) return FALSE;
  Entered(section);
  return TRUE;
}

extern "C" void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  // This has to precede the unlock, or it could overwrite the fields of the next owner.
  if (--section->RecursionCount == 0) section->OwningThread = nullptr;
  pthread_mutex_unlock(&section->lock);
}

extern "C" void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_destroy(&section->lock);
}
