// CWinThread: a thread with a message pump (InitInstance, Run, ExitInstance)
// or a worker function; AfxBeginThread starts one.
#pragma once

#include "kernel/threads.h"
#include "mfc/msgmap.h"

class CWnd;
typedef UINT(__cdecl* AFX_THREADPROC)(LPVOID);

class PELKO_API CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  // Starts the thread (suspended with CREATE_SUSPENDED). FALSE on failure.
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
  operator HANDLE() const { return m_hThread; }
  int GetThreadPriority();
  BOOL SetThreadPriority(int nPriority);
  DWORD SuspendThread();
  DWORD ResumeThread();
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

  virtual BOOL InitInstance();
  // The message pump: idles while the queue is empty, ends on WM_QUIT with ExitInstance's result.
  virtual int Run();
  // Gives the windows from the message's window up to its top-level window
  // a look at the message before it is dispatched; TRUE when one took it.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Gets and dispatches one message; FALSE on WM_QUIT.
  virtual BOOL PumpMessage();
  // Idle work while the queue is empty; TRUE asks for more calls.
  virtual BOOL OnIdle(LONG lCount);
  virtual int ExitInstance();
  virtual CWnd* GetMainWnd();
  // Deletes the object when m_bAutoDelete is set (after the thread ends).
  virtual void Delete();

  CWnd* m_pMainWnd;
  HANDLE m_hThread;
  DWORD m_nThreadID;
  BOOL m_bAutoDelete;
  AFX_THREADPROC m_pfnThreadProc;
  LPVOID m_pThreadParams;

 protected:
  MSG m_msgCur;

 private:
  static DWORD WINAPI ThreadEntry(LPVOID self);
};

PELKO_API CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                                     int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                                     DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Starts a thread object of a dynamically creatable CWinThread class.
PELKO_API CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                                     UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// The CWinThread of the calling thread: the one it runs, or the application on its main thread.
PELKO_API CWinThread* AfxGetThread();
// Makes `pThread` the calling thread's object (AfxWinMain does this for the application).
PELKO_API void AfxSetThread(CWinThread* pThread);
