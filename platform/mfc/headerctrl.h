// CHeaderCtrl: the header control's messages as members.
#pragma once

#include "commctrl/header.h"
#include "mfc/wnd.h"

class PELKO_API CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  CHeaderCtrl() = default;
  // A header bound to another object's window lets it go without destroying it.
  ~CHeaderCtrl() override;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CWnd::Create;  // the window-class form stays reachable

  int GetItemCount() const { return (int)Send(HDM_GETITEMCOUNT); }
  int InsertItem(int nPos, HDITEM* phdi) { return (int)Send(HDM_INSERTITEMW, nPos, (LPARAM)phdi); }
  BOOL DeleteItem(int nPos) { return (BOOL)Send(HDM_DELETEITEM, nPos); }
  BOOL GetItem(int nPos, HDITEM* pHeaderItem) const { return (BOOL)Send(HDM_GETITEMW, nPos, (LPARAM)pHeaderItem); }
  BOOL SetItem(int nPos, HDITEM* pHeaderItem) { return (BOOL)Send(HDM_SETITEMW, nPos, (LPARAM)pHeaderItem); }
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const { return (BOOL)Send(HDM_GETITEMRECT, nIndex, (LPARAM)lpRect); }
  BOOL GetOrderArray(LPINT piArray, int iCount) const { return (BOOL)Send(HDM_GETORDERARRAY, iCount, (LPARAM)piArray); }
  BOOL SetOrderArray(int iCount, LPINT piArray) { return (BOOL)Send(HDM_SETORDERARRAY, iCount, (LPARAM)piArray); }
  int OrderToIndex(int nOrder) const { return (int)Send(HDM_ORDERTOINDEX, nOrder); }
  BOOL Layout(HDLAYOUT* pHeaderLayout) { return (BOOL)Send(HDM_LAYOUT, 0, (LPARAM)pHeaderLayout); }
  int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo) { return (int)Send(HDM_HITTEST, 0, (LPARAM)pHeaderHitTestInfo); }

 private:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  bool m_created = false;  // made by Create, so destroyed with the object
};
