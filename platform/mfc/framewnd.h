// CFrameWnd: a top-level window that owns its object. Created with new, it
// deletes itself after its last message; closing it destroys it, and the
// destruction of the program's main window ends the message pump.
#pragma once

#include "mfc/menu.h"
#include "mfc/wnd.h"

class PELKO_API CFrameWnd : public CWnd {
  DECLARE_DYNAMIC(CFrameWnd)
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // The frame's default rectangle: the system places the window.
  static const RECT rectDefault;

  using CWnd::Create;
  // lpszMenuName names a menu resource of the program, or is NULL; pContext is not used.
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, void* pContext = nullptr);

  // The frame's title, kept apart from the window text.
  void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
  CString GetTitle() const { return m_strTitle; }

  // Menu items whose command nothing handles are grayed when their popup opens.
  BOOL m_bAutoMenuEnable = TRUE;

 protected:
  // A frame without a class name gets a class of its own (CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW).
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  // WM_CLOSE: DestroyWindow, through the override of the derived frame.
  afx_msg void OnClose();
  // WM_INITMENUPOPUP: each command item of the popup is set by its update
  // rule (enabled, checked, text); nothing is done for the system menu.
  virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

  CString m_strTitle;

 private:
  afx_msg LRESULT OnInitMenuPopupMessage(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};
