/*
 * Runs a caller-supplied body on a Win32 thread. Start stores the body and its context, then
 * creates the thread; Run calls the body and clears the running flag once it returns. Stop sets
 * the event, waits for the thread and closes its handle. The event is manual-reset, so it releases
 * every wait until the next Start resets it.
 */
#include "CaptureThread.h"

#include <pthread.h>

CaptureThread::CaptureThread() : stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CaptureThread::~CaptureThread() {
  Stop();
  if (stopEvent_) CloseHandle(stopEvent_);
}

DWORD WINAPI CaptureThread::Run(LPVOID self) {
  pthread_setname_np(pthread_self(), "capture");
  CaptureThread& thread = *static_cast<CaptureThread*>(self);
  const DWORD code = thread.body_(thread.context_);
  thread.running_.store(false, std::memory_order_release);
  return code;
}

bool CaptureThread::Start(LPTHREAD_START_ROUTINE body, LPVOID context) {
  std::lock_guard<std::mutex> lock(threadLock_);
  // A body that returned without Stop leaves its handle here.
  if (thread_) {
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  ResetEvent(stopEvent_);
  body_ = body;
  context_ = context;
  // Before the thread exists: a body that returns at once must find it set to clear.
  running_.store(true, std::memory_order_release);
  // Created suspended, so that the priority is set before the body runs.
  thread_ = CreateThread(nullptr, 0, Run, this, CREATE_SUSPENDED, nullptr);
  if (!thread_) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  SetThreadPriority(thread_, THREAD_PRIORITY_TIME_CRITICAL);
  ResumeThread(thread_);
  return true;
}

void CaptureThread::Stop() {
  SetEvent(stopEvent_);
  HANDLE thread;
  {
    std::lock_guard<std::mutex> lock(threadLock_);
    thread = thread_;
  }
  if (!thread) return;
  SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST);
  // Waited for outside the lock: the thread itself may ask IsRunning.
  WaitForSingleObject(thread, INFINITE);
  std::lock_guard<std::mutex> lock(threadLock_);
  // Start may have stored another handle during the wait; only the one waited for is closed.
  if (thread_ == thread) {
    CloseHandle(thread_);
    thread_ = nullptr;
  }
}

bool CaptureThread::WaitUnlessStopped(DWORD ms) const { return WaitForSingleObject(stopEvent_, ms) == WAIT_TIMEOUT; }
