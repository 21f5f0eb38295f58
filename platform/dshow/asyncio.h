// The asynchronous-reader machinery: CAsyncStream (the byte source a reader
// filter supplies) and CAsyncIo, which serves queued read requests on a
// worker thread and synchronous reads on the caller's.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "dshow/strmif.h"
#include "dshow/vfwmsgs.h"

class PELKO_API CAsyncStream {
 public:
  virtual ~CAsyncStream() = default;
  virtual HRESULT SetPointer(LONGLONG position) = 0;
  // S_OK with the bytes read; S_FALSE when fewer (or none, for a live source
  // with nothing there yet) could be read.
  virtual HRESULT Read(PBYTE buffer, DWORD bytesToRead, BOOL align, LPDWORD bytesRead) = 0;
  // Total length; `available` gets what can be read now.
  virtual LONGLONG Size(LONGLONG* available = nullptr) = 0;
  virtual DWORD Alignment() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

class CAsyncIo;

// One read: where, how much, into which buffer, for whom.
class PELKO_API CAsyncRequest {
 public:
  HRESULT Request(CAsyncIo* io, CAsyncStream* stream, LONGLONG position, LONG length, BOOL aligned, BYTE* buffer,
                  LPVOID context, DWORD_PTR user);
  // Performs the read; the result is kept for WaitForNext.
  HRESULT Complete();
  HRESULT Cancel() { return S_OK; }

  LPVOID GetContext() const { return m_pContext; }
  DWORD_PTR GetUser() const { return m_dwUser; }
  HRESULT GetHResult() const { return m_hr; }
  LONG GetActualLength() const { return m_lActual; }

 private:
  CAsyncIo* m_pIo = nullptr;
  CAsyncStream* m_pStream = nullptr;
  LONGLONG m_llPos = 0;
  BOOL m_bAligned = FALSE;
  LONG m_lLength = 0;
  BYTE* m_pBuffer = nullptr;
  LPVOID m_pContext = nullptr;
  DWORD_PTR m_dwUser = 0;
  HRESULT m_hr = S_OK;
  LONG m_lActual = 0;
};

class PELKO_API CAsyncIo {
 public:
  explicit CAsyncIo(CAsyncStream* stream);
  ~CAsyncIo();
  CAsyncIo(const CAsyncIo&) = delete;
  CAsyncIo& operator=(const CAsyncIo&) = delete;

  // The worker runs between these (the output pin's Active/Inactive).
  HRESULT AsyncActive();
  HRESULT AsyncInactive();

  HRESULT Request(LONGLONG position, LONG length, BOOL aligned, BYTE* buffer, LPVOID context, DWORD_PTR user);
  HRESULT WaitForNext(DWORD timeout, LPVOID* context, DWORD_PTR* user, LONG* actual);
  HRESULT SyncReadAligned(LONGLONG position, LONG length, BYTE* buffer, LONG* actual, PVOID context);
  HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer);
  HRESULT Length(LONGLONG* total, LONGLONG* available);
  HRESULT Alignment(LONG* alignment);
  // Flushing fails waiting and new requests, and hands back every queued
  // request (with VFW_E_WRONG_STATE) until EndFlush.
  HRESULT BeginFlush();
  HRESULT EndFlush();

  LONG Alignment() { return static_cast<LONG>(m_pStream->Alignment()); }
  BOOL IsAligned(LONG value) { return (value & (Alignment() - 1)) == 0; }
  BOOL IsAligned(LONGLONG value) { return IsAligned(static_cast<LONG>(value & 0xFFFFFFFF)); }

 private:
  void ThreadProc();
  void StopThread();

  CAsyncStream* m_pStream;
  std::mutex m_lock;
  std::condition_variable m_workReady;
  std::condition_variable m_doneReady;
  std::deque<CAsyncRequest*> m_work;
  std::deque<CAsyncRequest*> m_done;
  int m_inProgress = 0;  // requests taken by the worker, not yet done
  bool m_flushing = false;
  bool m_stop = false;
  std::thread m_thread;
};
