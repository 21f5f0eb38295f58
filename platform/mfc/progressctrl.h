// CProgressCtrl: the progress bar's messages as members.
#pragma once

#include "commctrl/progress.h"
#include "mfc/wnd.h"

class PELKO_API CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  CProgressCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CWnd::Create;  // the window-class form stays reachable

  // MAKELPARAM keeps only the low 16 bits of each limit: -5 and 100 travel as 0xFFFB and 0x0064.
  // Limits beyond a short need SetRange32.
  void SetRange(short nLower, short nUpper) { Send(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
  void SetRange32(int nLower, int nUpper) { Send(PBM_SETRANGE32, (WPARAM)nLower, nUpper); }
  void GetRange(int& nLower, int& nUpper) const {
    PBRANGE range{};
    // The message's return value is dropped; both limits come from the struct, which stays 0, 0 if
    // no window answers.
    Send(PBM_GETRANGE, TRUE, (LPARAM)&range);
    nLower = range.iLow;
    nUpper = range.iHigh;
  }
  // The answer is the position before the change, not the new one.
  int SetPos(int nPos) { return (int)Send(PBM_SETPOS, (WPARAM)nPos); }
  int GetPos() const { return (int)Send(PBM_GETPOS); }
  int OffsetPos(int nPos) { return (int)Send(PBM_DELTAPOS, (WPARAM)nPos); }
  int SetStep(int nStep) { return (int)Send(PBM_SETSTEP, (WPARAM)nStep); }
  int StepIt() { return (int)Send(PBM_STEPIT); }

 protected:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
};
