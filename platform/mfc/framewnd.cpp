#include "mfc/framewnd.h"

#include "resources/menus.h"
#include "mfc/winapp.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault = {(LONG)CW_USEDEFAULT, (LONG)CW_USEDEFAULT, 0, 0};

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, void*) {
  HMENU menu = nullptr;
  if (lpszMenuName != nullptr) {
    CWinApp* app = AfxGetApp();
    menu = ::LoadMenuW(app != nullptr ? app->m_hInstance : nullptr, lpszMenuName);
    if (menu == nullptr) {
      PostNcDestroy();
      return FALSE;
    }
  }
  if (lpszWindowName != nullptr) m_strTitle = lpszWindowName;
  const bool placed = rect.left != (LONG)CW_USEDEFAULT;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, placed ? rect.top : (int)CW_USEDEFAULT,
                placed ? rect.right - rect.left : (int)CW_USEDEFAULT,
                placed ? rect.bottom - rect.top : (int)CW_USEDEFAULT,
                pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr, menu)) {
    // The window never took the menu; the object is gone already.
    if (menu != nullptr) ::DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  return TRUE;
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnClose() { DestroyWindow(); }
