// CToolTipCtrl: the tooltip control's messages as members.
#pragma once

#include "commctrl/tooltips.h"
#include "mfc/wnd.h"

class PELKO_API CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  CToolTipCtrl() = default;
  // A topmost popup owned by pParentWnd.
  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  using CWnd::Create;  // the window-class form stays reachable

  // A whole window as a tool, with a text or a string id (MAKEINTRESOURCE).
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr,
               UINT_PTR nIDTool = 0);
  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void Activate(BOOL bActivate) { Send(TTM_ACTIVATE, bActivate); }
  void RelayEvent(LPMSG lpMsg) { Send(TTM_RELAYEVENT, 0, (LPARAM)lpMsg); }
  void Pop() { Send(TTM_POP); }
  int SetMaxTipWidth(int iWidth) { return (int)Send(TTM_SETMAXTIPWIDTH, 0, iWidth); }
  void SetMargin(LPRECT lprc) { Send(TTM_SETMARGIN, 0, (LPARAM)lprc); }
  void SetDelayTime(UINT nDelay) { Send(TTM_SETDELAYTIME, TTDT_AUTOMATIC, nDelay); }
  void SetDelayTime(DWORD dwDuration, int iTime) { Send(TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0)); }
  int GetToolCount() const { return (int)Send(TTM_GETTOOLCOUNT); }

 private:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  TOOLINFO ToolFor(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRectTool) const;
};
