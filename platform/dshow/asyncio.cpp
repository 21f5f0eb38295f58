/*
 * Serves reads of a byte stream in two ways: queued requests that a worker thread carries out, and
 * synchronous reads that run on the caller's thread. A queued request moves from m_work through
 * the worker to m_done, where WaitForNext hands over its result and deletes it. m_lock guards both
 * queues and the flags but is released during the read itself; the stream's own lock then keeps
 * each seek and its read together. Requests may be queued before AsyncActive, but they are not
 * read until the worker runs.
 */
#include "dshow/asyncio.h"

#include <pthread.h>

#include <new>

#include "kernel/clock.h"

HRESULT CAsyncRequest::Request(CAsyncIo* io, CAsyncStream* stream, LONGLONG position, LONG length, BOOL aligned,
                               BYTE* buffer, LPVOID context, DWORD_PTR user) {
  m_pIo = io;
  m_pStream = stream;
  m_llPos = position;
  m_lLength = length;
  m_bAligned = aligned;
  m_pBuffer = buffer;
  m_pContext = context;
  m_dwUser = user;
  // Stands until Complete overwrites it, so a request that was never read does not report success.
  m_hr = VFW_E_TIMEOUT;
  m_lActual = 0;
  return S_OK;
}

HRESULT CAsyncRequest::Complete() {
  // The stream has one pointer, shared by the worker and synchronous callers, so the seek and the
  // read must happen under one lock.
  m_pStream->Lock();
  m_hr = m_pStream->SetPointer(m_llPos);
  if (m_hr == S_OK) {
    DWORD actual = 0;
    m_hr = m_pStream->Read(m_pBuffer, static_cast<DWORD>(m_lLength), m_bAligned, &actual);
    // A short read is a success code: asking for 4096 bytes and getting 1000 gives S_FALSE with
    // m_lActual 1000.
    if (m_hr == S_OK && static_cast<LONG>(actual) != m_lLength) m_hr = S_FALSE;
    m_lActual = static_cast<LONG>(actual);
  }
  m_pStream->Unlock();
  return m_hr;
}

CAsyncIo::CAsyncIo(CAsyncStream* stream) : m_pStream(stream) {}

CAsyncIo::~CAsyncIo() {
  // Flushing first moves unread requests to m_done; joining the worker then adds the one it was
  // reading, so the loop below frees them all.
  BeginFlush();
  StopThread();
  std::lock_guard<std::mutex> guard(m_lock);
  for (CAsyncRequest* request : m_done) delete request;
  m_done.clear();
}

HRESULT CAsyncIo::AsyncActive() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_thread.joinable()) return S_OK;
  m_stop = false;
  m_thread = std::thread(&CAsyncIo::ThreadProc, this);
  return S_OK;
}

HRESULT CAsyncIo::AsyncInactive() {
  StopThread();
  return S_OK;
}

void CAsyncIo::StopThread() {
  std::thread worker;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_thread.joinable()) return;
    m_stop = true;
    // Moved out under the lock and joined outside it, since the worker needs m_lock to finish its
    // read and see m_stop.
    worker = std::move(m_thread);
  }
  m_workReady.notify_all();
  worker.join();
}

void CAsyncIo::ThreadProc() {
  pthread_setname_np(pthread_self(), "reader");
  std::unique_lock<std::mutex> guard(m_lock);
  for (;;) {
    m_workReady.wait(guard, [this] { return m_stop || !m_work.empty(); });
    // Stop wins over queued work: what is left in m_work waits for the next AsyncActive.
    if (m_stop) return;
    CAsyncRequest* request = m_work.front();
    m_work.pop_front();
    // Counted while in neither queue, so that WaitForNext knows during a flush that one more
    // result is coming.
    ++m_inProgress;
    guard.unlock();
    request->Complete();
    guard.lock();
    --m_inProgress;
    m_done.push_back(request);
    m_doneReady.notify_all();
  }
}

HRESULT CAsyncIo::Request(LONGLONG position, LONG length, BOOL aligned, BYTE* buffer, LPVOID context,
                          DWORD_PTR user) {
  if (aligned && (!IsAligned(position) || !IsAligned(length) ||
                  !IsAligned(static_cast<LONG>(reinterpret_cast<LONG_PTR>(buffer) & 0x7FFFFFFF)))) {
    return VFW_E_BADALIGN;
  }
  auto* request = new (std::nothrow) CAsyncRequest;
  if (request == nullptr) return E_OUTOFMEMORY;
  request->Request(this, m_pStream, position, length, aligned, buffer, context, user);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_flushing) {
      delete request;
      return VFW_E_WRONG_STATE;
    }
    m_work.push_back(request);
  }
  m_workReady.notify_one();
  return S_OK;
}

HRESULT CAsyncIo::WaitForNext(DWORD timeout, LPVOID* context, DWORD_PTR* user, LONG* actual) {
  if (context == nullptr || user == nullptr || actual == nullptr) return E_POINTER;
  *context = nullptr;
  *user = 0;
  *actual = 0;
  std::unique_lock<std::mutex> guard(m_lock);
  uint64_t deadline = timeout == INFINITE ? 0 : PelkoNow() + timeout;
  for (;;) {
    if (!m_done.empty()) {
      CAsyncRequest* request = m_done.front();
      m_done.pop_front();
      *context = request->GetContext();
      *user = request->GetUser();
      *actual = request->GetActualLength();
      // A flush overrides even a finished read's result, yet the context still goes back so that
      // the caller regains its buffer.
      HRESULT hr = m_flushing ? VFW_E_WRONG_STATE : request->GetHResult();
      delete request;
      return hr;
    }
    // While flushing, nothing more will come once the queue is empty.
    if (m_flushing && m_work.empty() && m_inProgress == 0) return VFW_E_WRONG_STATE;
    if (timeout == INFINITE) {
      m_doneReady.wait(guard);
    } else if (!PelkoWaitUntil(m_doneReady, guard, deadline)) {
      // A result that arrived just as time ran out is still delivered by the next turn of the
      // loop.
      if (m_done.empty()) return VFW_E_TIMEOUT;
    }
  }
}

HRESULT CAsyncIo::SyncReadAligned(LONGLONG position, LONG length, BYTE* buffer, LONG* actual, PVOID context) {
  if (!IsAligned(position) || !IsAligned(length)) return VFW_E_BADALIGN;
  CAsyncRequest request;
  request.Request(this, m_pStream, position, length, TRUE, buffer, context, 0);
  HRESULT hr = request.Complete();
  if (actual != nullptr) *actual = request.GetActualLength();
  return hr;
}

HRESULT CAsyncIo::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  CAsyncRequest request;
  request.Request(this, m_pStream, position, length, FALSE, buffer, nullptr, 0);
  return request.Complete();
}

HRESULT CAsyncIo::Length(LONGLONG* total, LONGLONG* available) {
  if (total == nullptr || available == nullptr) return E_POINTER;
  *total = m_pStream->Size(available);
  return S_OK;
}

HRESULT CAsyncIo::Alignment(LONG* alignment) {
  if (alignment == nullptr) return E_POINTER;
  *alignment = Alignment();
  return S_OK;
}

HRESULT CAsyncIo::BeginFlush() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_flushing = true;
    // Queued requests come back unread; the caller collects them.
    while (!m_work.empty()) {
      CAsyncRequest* request = m_work.front();
      m_work.pop_front();
      request->Cancel();
      m_done.push_back(request);
    }
  }
  m_doneReady.notify_all();
  return S_OK;
}

HRESULT CAsyncIo::EndFlush() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_flushing = false;
  return S_OK;
}
