// Locks, events and worker threads of the filter base classes.
#pragma once

#include <mutex>

#include "base/base.h"
#include "kernel/kernel.h"

// A re-entrant lock (a critical section).
class PELKO_API CCritSec {
 public:
  CCritSec() = default;
  CCritSec(const CCritSec&) = delete;
  CCritSec& operator=(const CCritSec&) = delete;
  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }

 private:
  std::recursive_mutex m_mutex;
};

class CAutoLock {
 public:
  explicit CAutoLock(CCritSec* lock) : m_pLock(lock) { m_pLock->Lock(); }
  ~CAutoLock() { m_pLock->Unlock(); }
  CAutoLock(const CAutoLock&) = delete;
  CAutoLock& operator=(const CAutoLock&) = delete;

 private:
  CCritSec* m_pLock;
};

// An event object: a kernel handle, so that it can be waited on beside others.
class PELKO_API CAMEvent {
 public:
  explicit CAMEvent(BOOL manualReset = FALSE, HRESULT* phr = nullptr);
  ~CAMEvent();
  CAMEvent(const CAMEvent&) = delete;
  CAMEvent& operator=(const CAMEvent&) = delete;

  operator HANDLE() const { return m_hEvent; }
  void Set() { SetEvent(m_hEvent); }
  void Reset() { ResetEvent(m_hEvent); }
  BOOL Wait(DWORD timeout = INFINITE) { return WaitForSingleObject(m_hEvent, timeout) == WAIT_OBJECT_0; }
  BOOL Check() { return Wait(0); }

 protected:
  HANDLE m_hEvent;
};

class CAMMsgEvent : public CAMEvent {
 public:
  explicit CAMMsgEvent(HRESULT* phr = nullptr) : CAMEvent(FALSE, phr) {}
};

// A worker thread that takes one request at a time from its owner
// (CallWorker) and replies to it; the request is announced through a kernel
// event, so ThreadProc can wait on it beside its own handles.
class PELKO_API CAMThread {
 public:
  explicit CAMThread(HRESULT* phr = nullptr);
  virtual ~CAMThread();
  CAMThread(const CAMThread&) = delete;
  CAMThread& operator=(const CAMThread&) = delete;

  BOOL Create();
  DWORD CallWorker(DWORD param);
  void Close();
  BOOL ThreadExists() const { return m_hThread != nullptr; }

  BOOL CheckRequest(DWORD* param);
  DWORD GetRequest();
  void Reply(DWORD result);
  HANDLE GetRequestHandle() const { return m_EventSend; }
  DWORD GetRequestParam() const { return m_dwParam; }

  virtual DWORD ThreadProc() = 0;

  static HRESULT CoInitializeHelper();

  CCritSec m_AccessLock;  // one caller at a time
  CCritSec m_WorkerLock;  // held by the worker while it serves a request

 protected:
  HANDLE m_hThread = nullptr;

 private:
  static DWORD WINAPI InitialThreadProc(LPVOID parameter);

  CAMEvent m_EventSend;
  CAMEvent m_EventComplete;
  DWORD m_dwParam = 0;
  DWORD m_dwReturnVal = 0;
};
