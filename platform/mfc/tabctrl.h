// CTabCtrl: the tab control's messages as members.
#pragma once

#include "commctrl/tabcontrol.h"
#include "mfc/wnd.h"

class PELKO_API CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)
 public:
  CTabCtrl() = default;
  ~CTabCtrl() override;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CWnd::Create;  // the window-class form stays reachable

  int GetItemCount() const { return (int)Send(TCM_GETITEMCOUNT); }
  LONG InsertItem(int nItem, LPCTSTR lpszItem);
  LONG InsertItem(int nItem, TCITEM* pTabCtrlItem) { return (LONG)Send(TCM_INSERTITEMW, nItem, (LPARAM)pTabCtrlItem); }
  BOOL DeleteItem(int nItem) { return (BOOL)Send(TCM_DELETEITEM, nItem); }
  BOOL DeleteAllItems() { return (BOOL)Send(TCM_DELETEALLITEMS); }
  BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const { return (BOOL)Send(TCM_GETITEMW, nItem, (LPARAM)pTabCtrlItem); }
  BOOL SetItem(int nItem, TCITEM* pTabCtrlItem) { return (BOOL)Send(TCM_SETITEMW, nItem, (LPARAM)pTabCtrlItem); }
  BOOL GetItemRect(int nItem, LPRECT lpRect) const { return (BOOL)Send(TCM_GETITEMRECT, nItem, (LPARAM)lpRect); }
  int GetCurSel() const { return (int)Send(TCM_GETCURSEL); }
  int SetCurSel(int nItem) { return (int)Send(TCM_SETCURSEL, nItem); }
  void SetCurFocus(int nItem) { Send(TCM_SETCURFOCUS, nItem); }
  int HitTest(TCHITTESTINFO* pHitTestInfo) const { return (int)Send(TCM_HITTEST, 0, (LPARAM)pHitTestInfo); }
  void AdjustRect(BOOL bLarger, LPRECT lpRect) { Send(TCM_ADJUSTRECT, bLarger, (LPARAM)lpRect); }

  // Binds the object to a tab control that another object made (a property
  // sheet's); such a window is left alone when the object goes.
  BOOL AttachBorrowed(HWND hWnd);

 private:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  bool m_borrowed = false;
};
