// The capture thread of a stream buffer: it runs at time-critical priority,
// and stopping it signals an event its waits watch and then waits for it to
// end, so it is never cut off inside a driver call.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>

class CaptureThread {
 public:
  CaptureThread();
  ~CaptureThread();
  CaptureThread(const CaptureThread&) = delete;
  CaptureThread& operator=(const CaptureThread&) = delete;

  // From Start until the body has returned. A reader asks this at every poll,
  // so it reads a flag rather than the thread's exit code from the kernel.
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }
  // Runs body(context) on a new thread; false when none could be made.
  bool Start(LPTHREAD_START_ROUTINE body, LPVOID context);
  // Signals the stop event and waits for the thread to end.
  void Stop();
  // Waits `ms` unless Stop comes first; false when stopped.
  bool WaitUnlessStopped(DWORD ms) const;
  // Signalled from Stop until the next Start.
  HANDLE StopEvent() const { return stopEvent_; }

 private:
  static DWORD WINAPI Run(LPVOID self);

  HANDLE stopEvent_;
  // Stop takes the handle while Start may replace it.
  std::mutex threadLock_;
  HANDLE thread_ = nullptr;
  // Set by Start before the thread exists; read by the new thread only.
  LPTHREAD_START_ROUTINE body_ = nullptr;
  LPVOID context_ = nullptr;
  std::atomic<bool> running_{false};
};
