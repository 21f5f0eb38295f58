/*
 * Implements events and a worker thread that serves one request at a time. CallWorker stores the
 * parameter, sets m_EventSend and blocks until the worker calls Reply, which stores the result and
 * sets m_EventComplete.
 */
#include "dshow/wxutil.h"

#include "com/comapi.h"

CAMEvent::CAMEvent(BOOL manualReset, HRESULT* phr) {
  m_hEvent = CreateEventW(nullptr, manualReset, FALSE, nullptr);
  // The result is written only on failure, so two events sharing one HRESULT cannot wipe out each
  // other's error.
  if (m_hEvent == nullptr && phr != nullptr) *phr = E_OUTOFMEMORY;
}

CAMEvent::~CAMEvent() {
  if (m_hEvent != nullptr) CloseHandle(m_hEvent);
}

// The request event is manual-reset and stays set until Reply; the completion event resets itself
// after waking the caller.
CAMThread::CAMThread(HRESULT* phr) : m_EventSend(TRUE, phr), m_EventComplete(FALSE, phr) {}

CAMThread::~CAMThread() { Close(); }

HRESULT CAMThread::CoInitializeHelper() { return CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE); }

DWORD WINAPI CAMThread::InitialThreadProc(LPVOID parameter) {
  HRESULT hrCoInit = CoInitializeHelper();
  auto* thread = static_cast<CAMThread*>(parameter);
  DWORD result = thread->ThreadProc();
  // Only a successful CoInitializeEx, S_FALSE included, needs its matching CoUninitialize.
  if (SUCCEEDED(hrCoInit)) CoUninitialize();
  return result;
}

BOOL CAMThread::Create() {
  CAutoLock lock(&m_AccessLock);
  if (ThreadExists()) return FALSE;
  DWORD id = 0;
  m_hThread = CreateThread(nullptr, 0, &CAMThread::InitialThreadProc, this, 0, &id);
  return m_hThread != nullptr;
}

DWORD CAMThread::CallWorker(DWORD param) {
  CAutoLock lock(&m_AccessLock);
  if (!ThreadExists()) return static_cast<DWORD>(E_FAIL);
  m_dwParam = param;
  m_EventSend.Set();
  m_EventComplete.Wait();
  return m_dwReturnVal;
}

void CAMThread::Close() {
  HANDLE thread = m_hThread;
  if (thread != nullptr) {
    // This waits without asking the thread to stop, so ThreadProc must already have a reason to
    // return.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    m_hThread = nullptr;
  }
}

BOOL CAMThread::CheckRequest(DWORD* param) {
  if (!m_EventSend.Check()) return FALSE;
  if (param != nullptr) *param = m_dwParam;
  return TRUE;
}

DWORD CAMThread::GetRequest() {
  m_EventSend.Wait();
  return m_dwParam;
}

void CAMThread::Reply(DWORD result) {
  m_dwReturnVal = result;
  // The request is answered: clear it before waking the caller, so that the
  // next CheckRequest sees only a new one.
  m_EventSend.Reset();
  m_EventComplete.Set();
}
