/*
 * Runs Win32 threads on detached pthreads. CreateThread makes the object and handle, and
 * ThreadMain adopts that object, waits until it is not suspended and calls the start routine. Each
 * thread's PelkoThreadState is a thread_local, so its destructor, run at thread exit, publishes
 * the exit code, abandons owned mutexes and wakes waiters. The dispatcher lock guards the fields
 * shared between threads: suspend count, kernel id, priority, exit code and finished flag.
 */
#include "kernel/threads.h"

#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "base/errors.h"
#include "kernel/handles.h"
#include "kernel/sync_objects.h"
#include "kernel/thread_object.h"
#include "kernel/wait.h"

void PelkoForgetThreadWakeEvent(DWORD threadId, HANDLE wakeEvent);

namespace {

// Thread ids are the layer's own: nonzero, multiples of 4, never reused.
std::atomic<DWORD> g_nextThreadId{1000};

// Carries a shared reference through the single void* of pthread_create. The new thread deletes
// it; CreateThread does so if no thread was started.
struct StartBlock {
  std::shared_ptr<PelkoThreadObject> object;
};

std::shared_ptr<PelkoThreadObject> LookupThread(HANDLE handle) {
  auto object = PelkoLookupHandle(handle);
  if (!object) return nullptr;
  if (object->Kind() != PelkoObjectKind::Thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<PelkoThreadObject>(object);
}

void* ThreadMain(void* argument) {
  std::shared_ptr<PelkoThreadObject> self = std::move(static_cast<StartBlock*>(argument)->object);
  delete static_cast<StartBlock*>(argument);
  // Comes before any other use of the thread state, so that the id and object seen on this thread
  // are those behind the creator's handle.
  PelkoAdoptThreadObject(self);
  {
    std::unique_lock<std::mutex> lock(PelkoDispatcherLock());
    self->kernelId = gettid();
    self->resumed.wait(lock, [&] { return self->suspendCount == 0; });
    // Under the lock, so a SetThreadPriority racing with the start is not
    // overtaken by the older value.
    if (self->priority != THREAD_PRIORITY_NORMAL) PelkoApplyThreadPriority(self->kernelId, self->priority);
  }
  // The code stays in the thread's own state until the destructor copies it to the object; until
  // then others read STILL_ACTIVE.
  PelkoCurrentThread().exitCode = self->start(self->parameter);
  return nullptr;
}

}  // namespace

// Serves threads not started by CreateThread too: their first call into the layer gives them an id
// and an object.
PelkoThreadState::PelkoThreadState() : id(g_nextThreadId.fetch_add(4)), exitCode(0) {
  object = std::make_shared<PelkoThreadObject>();
  object->id = id;
  object->kernelId = gettid();
  object->exitCode = STILL_ACTIVE;
}

PelkoThreadState::~PelkoThreadState() {
  {
    PelkoWakeList wakes;
    std::lock_guard<std::mutex> g(PelkoDispatcherLock());
    // Abandoning the mutexes and marking the thread finished happen under one hold of the lock, so
    // no waiter sees one without the other.
    for (auto& mutex : ownedMutexes) mutex->Abandon(wakes);
    ownedMutexes.clear();
    object->exitCode = exitCode;
    object->finished = true;
    object->TakeWaitersToWake(wakes);
  }
  if (wakeEvent != nullptr) PelkoForgetThreadWakeEvent(id, wakeEvent);
}

PelkoThreadState& PelkoCurrentThread() {
  thread_local PelkoThreadState state;
  return state;
}

// PelkoCurrentThread first builds a state with an id and object of its own, which are replaced
// here. That uses up an id: if the object has 1004, the discarded one may be 1008, so ids can have
// gaps.
void PelkoAdoptThreadObject(std::shared_ptr<PelkoThreadObject> object) {
  PelkoThreadState& state = PelkoCurrentThread();
  state.id = object->id;
  state.object = std::move(object);
}

void PelkoApplyThreadPriority(pid_t kernelId, int priority) {
  // Linux threads have a nice value each; raising it may be refused, which is
  // as far as a best effort goes.
  int nice = 0;
  // The scale is inverted, as a lower nice value means more processor time: priority 2 gives -10,
  // -2 gives 10, and idle gets 19, the weakest.
  if (priority <= THREAD_PRIORITY_IDLE) nice = 19;
  else if (priority >= THREAD_PRIORITY_TIME_CRITICAL) nice = -15;
  else nice = -5 * priority;
  setpriority(PRIO_PROCESS, static_cast<id_t>(kernelId), nice);
}

extern "C" HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                      LPVOID parameter, DWORD flags, LPDWORD threadId) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<PelkoThreadObject>();
  object->id = g_nextThreadId.fetch_add(4);
  object->exitCode = STILL_ACTIVE;
  object->start = start;
  object->parameter = parameter;
  object->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t size = std::max<size_t>(stackSize, PTHREAD_STACK_MIN);
    // Rounds up to whole pages: with 4096-byte pages, 20000 becomes 20480. A stackSize of 0 skips
    // this and keeps the pthread default.
    size = (size + page - 1) / page * page;
    pthread_attr_setstacksize(&attr, size);
  }
  // The handle exists before the thread does, so a thread that ends at once still leaves its
  // creator a valid handle.
  HANDLE handle = PelkoInsertHandle(object, 0x1FFFFF);
  auto* block = new StartBlock{object};
  pthread_t thread;
  const int error = pthread_create(&thread, &attr, ThreadMain, block);
  pthread_attr_destroy(&attr);
  if (error != 0) {
    delete block;
    // Closed before the error is set, so that closing cannot replace the code the caller reads.
    CloseHandle(handle);
    SetLastError(error == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : PelkoErrorFromErrno(error));
    return nullptr;
  }
  if (threadId) *threadId = object->id;
  return handle;
}

extern "C" uintptr_t __cdecl _beginthreadex(void* security, unsigned stackSize, unsigned(__stdcall* start)(void*),
                                            void* argument, unsigned flags, unsigned* threadId) {
  DWORD id = 0;
  HANDLE h = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize, start, argument, flags, &id);
  if (h && threadId) *threadId = id;
  return reinterpret_cast<uintptr_t>(h);
}

// Returns the count before the call. A thread created suspended and suspended once more stands at
// 2; two resumes return 2 and 1, and the second lets it start. At 0 nothing changes.
extern "C" DWORD WINAPI ResumeThread(HANDLE thread) {
  auto t = LookupThread(thread);
  if (!t) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  const DWORD previous = static_cast<DWORD>(t->suspendCount);
  if (t->suspendCount > 0 && --t->suspendCount == 0) t->resumed.notify_all();
  return previous;
}

extern "C" DWORD WINAPI SuspendThread(HANDLE thread) {
  auto t = LookupThread(thread);
  if (!t) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  // Only a thread that has not started yet can be held; a running thread
  // cannot be stopped from outside on Linux.
  if (t->suspendCount == 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return static_cast<DWORD>(-1);
  }
  return static_cast<DWORD>(t->suspendCount++);
}

extern "C" DWORD WINAPI GetCurrentThreadId(void) { return PelkoCurrentThread().id; }

extern "C" DWORD WINAPI GetThreadId(HANDLE thread) {
  auto t = LookupThread(thread);
  return t ? t->id : 0;
}

// Does not return to ThreadMain, so the code is stored first; pthread_exit then runs the
// thread_local destructor that publishes it.
extern "C" void WINAPI ExitThread(DWORD exitCode) {
  PelkoCurrentThread().exitCode = exitCode;
  pthread_exit(nullptr);
}

extern "C" BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto t = LookupThread(thread);
  if (!t) return FALSE;
  if (exitCode == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  *exitCode = t->exitCode;
  return TRUE;
}

extern "C" BOOL WINAPI SetThreadPriority(HANDLE thread, int priority) {
  const bool known = (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) ||
                     priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL;
  if (!known) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto t = LookupThread(thread);
  if (!t) return FALSE;
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  t->priority = priority;
  // A thread still held or not yet running has its priority recorded here and applied by
  // ThreadMain. A finished one is skipped, since its kernel id may by then belong to another
  // thread.
  if (t->suspendCount == 0 && t->kernelId != 0 && !t->finished) PelkoApplyThreadPriority(t->kernelId, priority);
  return TRUE;
}

extern "C" int WINAPI GetThreadPriority(HANDLE thread) {
  auto t = LookupThread(thread);
  if (!t) return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  return t->priority;
}
