/*
 * Brings the manager up with its window hidden and takes it down again. InitInstance claims the
 * mutex, then looks for an existing manager window, registers the window class and only then
 * creates the frame, which depends on that class name being free. ExitInstance destroys the frame
 * before it unregisters the class.
 */
#include "OruManagerApp.h"

#include "base/errors.h"
#include "kernel/sync.h"
#include "res/resource.h"

namespace {

// Claimed for the manager's life: of two managers started at the same moment
// only one gets the name, before either has its window.
constexpr const WCHAR* kInstanceMutexName = u"Pelko-manager";

}  // namespace

COruManagerApp::COruManagerApp() = default;
COruManagerApp::~COruManagerApp() = default;

BOOL COruManagerApp::InitInstance() {
  HANDLE instance = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
  // Read before Reset or another call can change the last error. CreateMutexW returns a valid
  // handle even when the name exists, so only this code tells a second start apart.
  const DWORD created = GetLastError();
  m_instance.Reset(instance);
  if (!m_instance || created == ERROR_ALREADY_EXISTS) return FALSE;
  if (FindWindowW(kManagerClassName, nullptr) != nullptr) return FALSE;

  WCHAR title[64] = {};
  if (LoadStringW(m_hInstance, AFX_IDS_APP_TITLE, title, 64) > 0) {
    // The title sits in a stack buffer, so the name needs a heap copy that outlives this call.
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
  // UnregisterClassW fails while a window of the class still exists.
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
        // Owned windows are top-level too, so the enumeration reaches them; TRUE keeps it going
        // after a match.
        if (GetWindow(window, GW_OWNER) == (HWND)owner) ::ShowWindow(window, SW_HIDE);
        return TRUE;
      },
      (LPARAM)main);
  m_frame->ShowWindow(SW_HIDE);
  ::SetWindowPos(main, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
