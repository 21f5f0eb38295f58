// CListBox: the ListBox control.
#pragma once

#include "mfc/geometry.h"
#include "mfc/itemlistwnd.h"

class PELKO_API CListBox : public CItemListWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  CListBox();
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CWnd::Create;  // the window-class form stays reachable

  int GetSel(int nIndex) const;
  int GetText(int nIndex, LPTSTR lpszBuffer) const { return ItemText(nIndex, lpszBuffer); }
  void GetText(int nIndex, CString& rString) const { ItemText(nIndex, rString); }
  int GetTextLen(int nIndex) const { return ItemTextLength(nIndex); }
  void* GetItemDataPtr(int nIndex) const;
  int SetItemDataPtr(int nIndex, void* pData);
  int GetTopIndex() const;
  int SetTopIndex(int nIndex);
  int GetItemRect(int nIndex, LPRECT lpRect) const;
  // The item nearest the point; bOutside tells whether the point is off every item.
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;
};
