#include "CaptureThread.h"

CaptureThread::CaptureThread() : stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CaptureThread::~CaptureThread() {
  Stop();
  if (stopEvent_) CloseHandle(stopEvent_);
}

bool CaptureThread::IsRunning() const {
  DWORD code = 0;
  return thread_ && GetExitCodeThread(thread_, &code) && code == STILL_ACTIVE;
}

bool CaptureThread::Start(LPTHREAD_START_ROUTINE body, LPVOID context) {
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
  if (!thread_) return;
  SetThreadPriority(thread_, THREAD_PRIORITY_HIGHEST);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
}

bool CaptureThread::WaitUnlessStopped(DWORD ms) const { return WaitForSingleObject(stopEvent_, ms) == WAIT_TIMEOUT; }
