#include "CaptureThread.h"

CaptureThread::CaptureThread() : stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CaptureThread::~CaptureThread() {
  Stop();
  if (stopEvent_) CloseHandle(stopEvent_);
}

bool CaptureThread::IsRunning() const {
  std::lock_guard<std::mutex> lock(threadLock_);
  DWORD code = 0;
  return thread_ && GetExitCodeThread(thread_, &code) && code == STILL_ACTIVE;
}

bool CaptureThread::Start(LPTHREAD_START_ROUTINE body, LPVOID context) {
  std::lock_guard<std::mutex> lock(threadLock_);
  if (thread_) {
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  ResetEvent(stopEvent_);
  thread_ = CreateThread(nullptr, 0, body, context, CREATE_SUSPENDED, nullptr);
  if (!thread_) return false;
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
  if (thread_ == thread) {
    CloseHandle(thread_);
    thread_ = nullptr;
  }
}

bool CaptureThread::WaitUnlessStopped(DWORD ms) const { return WaitForSingleObject(stopEvent_, ms) == WAIT_TIMEOUT; }
