/*
 * Wraps a Win32 thread: create starts Body with the object as its argument, Body runs the function
 * or run() and stores the result, and wait blocks until that thread has ended.
 */
#include "thread.h"

thread::thread(BYTE autoDelete) : m_autoDelete(autoDelete) {}

thread::~thread() = default;

bool thread::create(Function function, void* userData, BYTE startSuspended) {
  m_function = function;
  m_userData = userData;
  // Always made suspended: the handle is kept before the thread can end (and,
  // with autoDelete, delete this).
  const uintptr_t handle = _beginthreadex(nullptr, 0, &thread::Body, this, CREATE_SUSPENDED, &m_id);
  if (handle == 0) return false;
  m_handle = UniqueHandle(reinterpret_cast<HANDLE>(handle));
  // Only the value 1 leaves it suspended for resume. Once resumed, an autoDelete object may
  // already be gone, so no member is touched after this.
  if (startSuspended != 1) ResumeThread(m_handle.Get());
  return true;
}

bool thread::resume() { return m_handle && ResumeThread(m_handle.Get()) != static_cast<DWORD>(-1); }

bool thread::setPriority(int priority) { return m_handle && SetThreadPriority(m_handle.Get(), priority) != FALSE; }

bool thread::wait(int milliseconds) {
  // A thread that was never created counts as ended.
  if (!m_handle) return true;
  const DWORD limit = milliseconds == 0 ? INFINITE : static_cast<DWORD>(milliseconds);
  return WaitForSingleObject(m_handle.Get(), limit) != WAIT_TIMEOUT;
}

unsigned __stdcall thread::Body(void* self) {
  auto* worker = static_cast<thread*>(self);
  const int result = worker->m_function != nullptr ? worker->m_function(worker->m_userData) : worker->run();
  worker->m_result = result;
  // The result was copied to a local because worker no longer exists after the delete.
  if (worker->m_autoDelete == 1) delete worker;
  return static_cast<unsigned>(result);
}
