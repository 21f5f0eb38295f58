// The capture thread of a stream buffer: it runs at time-critical priority,
// and stopping it signals an event its waits watch and then waits for it to
// end, so it is never cut off inside a driver call.
#pragma once

#include <windows.h>

#include <mutex>

class CaptureThread {
 public:
  CaptureThread();
  ~CaptureThread();
  CaptureThread(const CaptureThread&) = delete;
  CaptureThread& operator=(const CaptureThread&) = delete;

  bool IsRunning() const;
  // Runs body(context) on a new thread; false when none could be made.
  bool Start(LPTHREAD_START_ROUTINE body, LPVOID context);
  // Signals the stop event and waits for the thread to end.
  void Stop();
  // Waits `ms` unless Stop comes first; false when stopped.
  bool WaitUnlessStopped(DWORD ms) const;
  // Signalled from Stop until the next Start.
  HANDLE StopEvent() const { return stopEvent_; }

 private:
  HANDLE stopEvent_;
  // The reader asks IsRunning while the owner stops: the handle is closed
  // only under this lock, never while it is being asked about.
  mutable std::mutex threadLock_;
  HANDLE thread_ = nullptr;
};
