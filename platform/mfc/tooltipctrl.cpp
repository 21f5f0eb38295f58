/*
 * Creates the tooltip window and registers, changes and removes its tools. Each operation has
 * ToolFor build the TOOLINFO that identifies the tool, so later calls must pass the same window
 * and id as AddTool did.
 */
#include "mfc/tooltipctrl.h"

#include "mfc/winapp.h"
#include "resources/resapi.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  InitCommonControls();
  return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr);
}

// Without a rectangle the tool is the window itself (its handle is the id).
TOOLINFO CToolTipCtrl::ToolFor(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRectTool) const {
  TOOLINFO info{sizeof info};
  info.hwnd = pWnd ? pWnd->m_hWnd : nullptr;
  // A rectangle tool needs a nonzero id if it is to be found again: DelTool and UpdateTipText pass
  // no rectangle, so id 0 there means the whole window.
  if (lpRectTool == nullptr && nIDTool == 0) {
    info.uFlags = TTF_IDISHWND;
    info.uId = (UINT_PTR)info.hwnd;
    // A child window's tool is filed under its parent; a window without a parent is filed under
    // itself.
    info.hwnd = ::GetParent(info.hwnd) ? ::GetParent(info.hwnd) : info.hwnd;
  } else {
    info.uId = nIDTool;
    if (lpRectTool) info.rect = *lpRectTool;
  }
  // The module from which a text given as a string id is loaded.
  info.hinst = AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr;
  return info;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFO info = ToolFor(pWnd, nIDTool, lpRectTool);
  info.lpszText = const_cast<LPWSTR>(lpszText);
  return (BOOL)Send(TTM_ADDTOOLW, 0, (LPARAM)&info);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  // The id travels in the pointer argument, so both forms share one path.
  return AddTool(pWnd, MAKEINTRESOURCEW(nIDText), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO info = ToolFor(pWnd, nIDTool, nullptr);
  Send(TTM_DELTOOLW, 0, (LPARAM)&info);
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO info = ToolFor(pWnd, nIDTool, nullptr);
  info.lpszText = const_cast<LPWSTR>(lpszText);
  Send(TTM_UPDATETIPTEXTW, 0, (LPARAM)&info);
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  UpdateTipText(MAKEINTRESOURCEW(nIDText), pWnd, nIDTool);
}
