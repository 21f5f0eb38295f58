// The application and its pump, threads started with AfxBeginThread, AfxMessageBox.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

namespace {

constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT WM_SWALLOWED = WM_USER + 9;

// Shared by the window and the application so that one list shows their relative order; it
// outlives each test, hence the clear at the start of those that compare it.
std::vector<std::string> g_events;

class CMainWnd : public CWnd {
 protected:
  afx_msg void OnTimer(UINT_PTR) {
    g_events.push_back("timer");
    KillTimer(1);
    DestroyWindow();  // the main window's end ends the pump
  }
  afx_msg LRESULT OnSwallowed(WPARAM, LPARAM) {
    g_events.push_back("swallowed message reached the window");
    return 0;
  }
  // TRUE tells the pump that the message is dealt with, so it is never dispatched. OnSwallowed
  // exists to leave a trace in the log if that fails.
  BOOL PreTranslateMessage(MSG* msg) override { return msg->message == WM_SWALLOWED; }
  // The last call a window object gets, so it can delete itself here; this requires that it was
  // made with new, as InitInstance does.
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainWnd, CWnd)
  ON_WM_TIMER()
  ON_MESSAGE(WM_SWALLOWED, OnSwallowed)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
 public:
  // With start false, InitInstance logs and returns FALSE, which takes the path that skips the
  // pump.
  explicit CTestApp(bool start) : CWinApp(u"PelkoTest"), start_(start) {}
  BOOL InitInstance() override {
    g_events.push_back("init");
    if (!start_) return FALSE;
    auto* main = new CMainWnd;
    if (!main->CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr)) return FALSE;
    // Must be set before the pump runs, because the end of this window is what ends it.
    m_pMainWnd = main;
    main->PostMessage(WM_SWALLOWED);
    main->PostMessage(WM_COMMAND, ID_APP_ABOUT);  // routed from the main window to the application
    // Both posted messages are handled well before the 50 ms pass, so "about" comes before "timer"
    // in the log.
    main->SetTimer(1, 50);
    return TRUE;
  }
  int ExitInstance() override {
    g_events.push_back("exit");
    // Two different codes let each test see that AfxWinMain returns the value from ExitInstance.
    return start_ ? 5 : 6;
  }

 protected:
  afx_msg void OnAppAbout() { g_events.push_back("about"); }
  DECLARE_MESSAGE_MAP()

 private:
  bool start_;
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

TEST(CWinApp, RunPumpsUntilTheMainWindowEnds) {
  g_events.clear();
  CTestApp app(true);
  ASSERT_EQ(AfxGetApp(), &app);
  EXPECT_EQ(AfxWinMain(nullptr, nullptr, (LPTSTR)u"", SW_SHOW), 5);
  EXPECT_EQ(g_events, (std::vector<std::string>{"init", "about", "timer", "exit"}));
  // The window has deleted itself by now, so a pointer left here would dangle.
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(CWinApp, FailedInitInstanceGoesToExitInstance) {
  g_events.clear();
  CTestApp app(false);
  EXPECT_EQ(AfxWinMain(nullptr, nullptr, (LPTSTR)u"", SW_SHOW), 6);
  EXPECT_EQ(g_events, (std::vector<std::string>{"init", "exit"}));
}

TEST(CWinApp, AfxMessageBoxUsesTheApplicationName) {
  CTestApp app(false);
  PelkoClearMessageBoxHistory();
  EXPECT_EQ(AfxMessageBox(u"Failed to regist class", MB_ICONHAND), IDOK);
  auto boxes = PelkoMessageBoxHistory();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"PelkoTest");
  EXPECT_EQ(boxes[0].text, u"Failed to regist class");
}

// Reads the caller's variable from the new thread, so that variable must outlive it; the test
// waits for the thread before returning. An input of 21 gives exit code 42.
UINT __cdecl Worker(LPVOID param) { return *(UINT*)param * 2; }

TEST(AfxBeginThread, WorkerFunctionReturnsItsExitCode) {
  UINT input = 21;
  // Starts suspended so that m_bAutoDelete can be cleared before the thread runs. Otherwise the
  // object could delete itself at the end, and the wait and the delete below would use freed
  // memory. The stack size is 2 << 20, or 2 MiB.
  CWinThread* thread = AfxBeginThread(Worker, &input, THREAD_PRIORITY_BELOW_NORMAL, 2 << 20, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 42u);
  delete thread;
}

class CUIThread : public CWinThread {
  DECLARE_DYNCREATE(CUIThread)
 public:
  // Static because the object is created through its runtime class. The thread writes it and the
  // test reads it after waiting for the thread's end, so no lock is needed.
  static inline std::vector<std::string> events;
  BOOL InitInstance() override {
    events.push_back(AfxGetThread() == this ? "init on its own thread" : "init elsewhere");
    return TRUE;
  }
  int ExitInstance() override {
    events.push_back("exit");
    return 9;
  }
};
IMPLEMENT_DYNCREATE(CUIThread, CWinThread)

TEST(AfxBeginThread, UserInterfaceThreadRunsItsPumpUntilQuit) {
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CUIThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  // Its queue exists once it pumps; posting may need a few tries.
  while (!thread->PostThreadMessage(WM_QUIT, 0, 0)) Sleep(1);
  // Quitting the pump leads to ExitInstance, whose 9 becomes the thread's exit code.
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 9u);
  EXPECT_EQ(CUIThread::events, (std::vector<std::string>{"init on its own thread", "exit"}));
  delete thread;
}

}  // namespace
