#include "OruManagerApp.h"

#include "kernel/sync.h"
#include "kernel/unique_handle.h"
#include "kernel/wait.h"
#include "res/resource.h"

namespace {

// Held from the look for another manager until this one's window exists, so
// that two starts at the same moment still leave one manager.
constexpr const WCHAR* kStartMutexName = u"Pelko-manager-start";
constexpr DWORD kStartMutexWaitMs = 10000;

}  // namespace

COruManagerApp::COruManagerApp() = default;
COruManagerApp::~COruManagerApp() = default;

BOOL COruManagerApp::InitInstance() {
  UniqueHandle startMutex(CreateMutexW(nullptr, FALSE, kStartMutexName));
  const DWORD waited = startMutex ? WaitForSingleObject(startMutex.Get(), kStartMutexWaitMs) : WAIT_FAILED;
  const bool holding = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  struct Releaser {
    HANDLE mutex;
    bool holding;
    ~Releaser() {
      if (holding) ReleaseMutex(mutex);
    }
  } releaser{startMutex.Get(), holding};

  if (FindWindowW(kManagerClassName, nullptr) != nullptr) return FALSE;

  WCHAR title[64] = {};
  if (LoadStringW(m_hInstance, AFX_IDS_APP_TITLE, title, 64) > 0) {
    free((void*)m_pszAppName);
    m_pszAppName = _wcsdup(title);
  }
  SetRegistryKey(u"Morvek");
  if (!RegisterManagerClass()) return FALSE;

  m_frame = std::make_unique<CHideMainFrame>();
  if (m_frame->GetSafeHwnd() == nullptr) return FALSE;
  m_pMainWnd = m_frame.get();

  m_nCmdShow = SW_SHOWMINIMIZED;
  m_frame->ShowWindow(SW_HIDE);
  m_frame->UpdateWindow();
  HideApplication();
  return TRUE;
}

int COruManagerApp::ExitInstance() {
  m_frame.reset();
  UnregisterClassW(kManagerClassName, m_hInstance);
  return CWinApp::ExitInstance();
}

BOOL COruManagerApp::RegisterManagerClass() {
  WNDCLASSW wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = m_hInstance;
  wc.hIcon = LoadIconW(m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME));
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = kManagerClassName;
  return RegisterClassW(&wc) != 0;
}

void COruManagerApp::HideApplication() {
  const HWND main = m_frame->GetSafeHwnd();
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM owner) -> BOOL {
        if (GetWindow(window, GW_OWNER) == (HWND)owner) ::ShowWindow(window, SW_HIDE);
        return TRUE;
      },
      (LPARAM)main);
  m_frame->ShowWindow(SW_HIDE);
  ::SetWindowPos(main, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
