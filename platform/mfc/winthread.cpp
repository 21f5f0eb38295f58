/*
 * Runs a thread as an object, through either a worker function or a message pump. AfxBeginThread
 * creates the object and a suspended thread, sets the priority and then resumes it; ThreadEntry
 * records the object in t_thread, runs the work and finally lets the object delete itself. Run
 * alternates between idle work and PumpMessage until WM_QUIT leads to ExitInstance. The
 * application object shares this pump, but AfxWinMain starts it on a thread that already exists.
 */
#include "mfc/winthread.h"

#include "kernel/handles.h"
#include "mfc/winapp.h"
#include "mfc/wnd.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {
thread_local CWinThread* t_thread = nullptr;
}  // namespace

CWinThread* AfxGetThread() {
  if (t_thread != nullptr) return t_thread;
  // After AfxWinMain has cleared t_thread, the id it recorded still identifies the application.
  // Other threads without an object get null.
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->m_nThreadID == GetCurrentThreadId() ? app : nullptr;
}

void AfxSetThread(CWinThread* pThread) { t_thread = pThread; }

CWinThread::CWinThread()
    : m_pMainWnd(nullptr),
      m_hThread(nullptr),
      m_nThreadID(0),
      m_bAutoDelete(TRUE),
      m_pfnThreadProc(nullptr),
      m_pThreadParams(nullptr),
      m_msgCur{} {}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : CWinThread() {
  m_pfnThreadProc = pfnThreadProc;
  m_pThreadParams = pParam;
}

CWinThread::~CWinThread() {
  // The application holds GetCurrentThread's pseudo-handle, which is not to be closed; a handle
  // from CreateThread is owned here.
  if (m_hThread != nullptr && m_hThread != GetCurrentThread()) CloseHandle(m_hThread);
}

DWORD WINAPI CWinThread::ThreadEntry(LPVOID self) {
  auto* thread = static_cast<CWinThread*>(self);
  t_thread = thread;
  DWORD exitCode;
  if (thread->m_pfnThreadProc != nullptr) {
    exitCode = thread->m_pfnThreadProc(thread->m_pThreadParams);
  } else if (thread->InitInstance()) {
    exitCode = (DWORD)thread->Run();
  } else {
    // Run ends in ExitInstance itself, so the direct call serves a refused InitInstance. A worker
    // function goes through neither.
    exitCode = (DWORD)thread->ExitInstance();
  }
  AfxDeleteTempWindows();
  t_thread = nullptr;
  // Last, because an auto-deleting object is gone afterwards; the exit code is already in a local.
  thread->Delete();
  return exitCode;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  DWORD id = 0;
  // Started suspended so that the object is complete before it runs.
  m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this,
                             dwCreateFlags | CREATE_SUSPENDED, &id);
  if (m_hThread == nullptr) return FALSE;
  m_nThreadID = id;
  // Once resumed, the thread may finish and delete this object, so the id is stored before and no
  // member is touched after.
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
  return TRUE;
}

int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
BOOL CWinThread::SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
DWORD CWinThread::SuspendThread() { return ::SuspendThread(m_hThread); }
DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

// A thread without a worker function must override this, or ThreadEntry skips the pump and ends.
BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::Run() {
  for (;;) {
    // Restarts at 0 whenever the queue has been drained, so OnIdle's first-call work runs once per
    // idle spell. When OnIdle returns FALSE, PumpMessage waits in GetMessageW.
    LONG idleCount = 0;
    while (!::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idleCount++)) {
    }
    do {
      if (!PumpMessage()) return ExitInstance();
    } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PumpMessage() {
  if (!::GetMessageW(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageW(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  for (HWND hwnd = pMsg->hwnd; hwnd != nullptr; hwnd = ::GetParent(hwnd)) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (wnd != nullptr && wnd->PreTranslateMessage(pMsg)) return TRUE;
    // GetParent also returns the owner of a popup, so stopping at the first window without
    // WS_CHILD keeps a dialog's messages from its owner.
    if (!(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) break;
  }
  return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount) {
  // Pointers from CWnd::FromHandle to unbound windows end here, so handlers must not keep them
  // between messages.
  if (lCount == 0) AfxDeleteTempWindows();
  return FALSE;
}

int CWinThread::ExitInstance() { return (int)m_msgCur.wParam; }

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  auto* thread = new CWinThread(pfnThreadProc, pParam);
  if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    delete thread;
    return nullptr;
  }
  thread->SetThreadPriority(nPriority);
  // From here the object may already be deleted. A caller that needs the pointer passes
  // CREATE_SUSPENDED and clears m_bAutoDelete before resuming.
  if (!(dwCreateFlags & CREATE_SUSPENDED)) thread->ResumeThread();
  return thread;
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  CObject* object = pThreadClass != nullptr ? pThreadClass->CreateObject() : nullptr;
  // The class is checked before the cast; an object of another class is deleted below.
  auto* thread = object != nullptr && object->IsKindOf(RUNTIME_CLASS(CWinThread)) ? static_cast<CWinThread*>(object)
                                                                                 : nullptr;
  if (thread == nullptr) {
    delete object;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    delete thread;
    return nullptr;
  }
  thread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) thread->ResumeThread();
  return thread;
}
