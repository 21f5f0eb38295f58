// CSliderCtrl: the trackbar's messages as members.
#pragma once

#include "commctrl/trackbar.h"
#include "mfc/wnd.h"

// Turns each call into one synchronous message to the trackbar window. Nothing is cached here, so
// every getter asks the control, and the window must exist before the calls mean anything.
class PELKO_API CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  CSliderCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CWnd::Create;  // the window-class form stays reachable

  int GetPos() const { return (int)Send(TBM_GETPOS); }
  // The TRUE in wParam makes the control redraw at the new position.
  void SetPos(int nPos) { Send(TBM_SETPOS, TRUE, nPos); }
  int GetRangeMin() const { return (int)Send(TBM_GETRANGEMIN); }
  int GetRangeMax() const { return (int)Send(TBM_GETRANGEMAX); }
  void GetRange(int& nMin, int& nMax) const {
    nMin = GetRangeMin();
    nMax = GetRangeMax();
  }
  // Both limits share one LPARAM of 16 bits each: SetRange(0, 100) sends 0x00640000. Wider limits
  // need SetRangeMin and SetRangeMax, which send a whole value.
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE) { Send(TBM_SETRANGE, bRedraw, MAKELPARAM(nMin, nMax)); }
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE) { Send(TBM_SETRANGEMIN, bRedraw, nMin); }
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE) { Send(TBM_SETRANGEMAX, bRedraw, nMax); }
  int GetPageSize() const { return (int)Send(TBM_GETPAGESIZE); }
  // The control answers with the page size it had before.
  int SetPageSize(int nSize) { return (int)Send(TBM_SETPAGESIZE, 0, nSize); }
  int GetLineSize() const { return (int)Send(TBM_GETLINESIZE); }
  int SetLineSize(int nSize) { return (int)Send(TBM_SETLINESIZE, 0, nSize); }
  void SetTicFreq(int nFreq) { Send(TBM_SETTICFREQ, nFreq); }
  void GetThumbRect(LPRECT lprc) const { Send(TBM_GETTHUMBRECT, 0, (LPARAM)lprc); }
  void GetChannelRect(LPRECT lprc) const { Send(TBM_GETCHANNELRECT, 0, (LPARAM)lprc); }

 protected:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
};
