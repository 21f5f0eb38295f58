// CSpinButtonCtrl: the up-down control's messages as members.
#pragma once

#include "commctrl/updown.h"
#include "mfc/wnd.h"

// Turns each call into one message to the up-down window, which holds the range, position and
// buddy itself. The 16-bit calls pack and unpack words; the 32 forms carry full integers.
class PELKO_API CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)
 public:
  CSpinButtonCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CWnd::Create;  // the window-class form stays reachable

  CWnd* SetBuddy(CWnd* pWndBuddy) {
    return CWnd::FromHandle((HWND)Send(UDM_SETBUDDY, (WPARAM)(pWndBuddy ? pWndBuddy->m_hWnd : nullptr)));
  }
  CWnd* GetBuddy() const { return CWnd::FromHandle((HWND)Send(UDM_GETBUDDY)); }
  // The upper limit goes in the low word, so SetRange(0, 100) sends 0x00000064.
  void SetRange(short nLower, short nUpper) { Send(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
  void SetRange32(int nLower, int nUpper) { Send(UDM_SETRANGE32, (WPARAM)nLower, nUpper); }
  void GetRange(int& lower, int& upper) const {
    const DWORD range = (DWORD)Send(UDM_GETRANGE);
    // The cast to short restores the sign: a lower limit of -5 arrives as 0xFFFB and would
    // otherwise read as 65531.
    lower = (short)HIWORD(range);
    upper = (short)LOWORD(range);
  }
  int SetPos(int nPos) { return (int)(short)LOWORD(Send(UDM_SETPOS, 0, MAKELPARAM(nPos, 0))); }
  int GetPos() const { return (int)Send(UDM_GETPOS); }
  int SetPos32(int nPos) { return (int)Send(UDM_SETPOS32, 0, nPos); }
  int GetPos32(LPBOOL lpbError = nullptr) const { return (int)Send(UDM_GETPOS32, 0, (LPARAM)lpbError); }

 protected:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
};
