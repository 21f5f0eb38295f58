// CComboBox: the ComboBox control.
#pragma once

#include "mfc/itemlistwnd.h"

// Gives the shared item-list base its combo box names by forwarding to ItemText and
// ItemTextLength.
class PELKO_API CComboBox : public CItemListWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  CComboBox();
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CWnd::Create;  // the window-class form stays reachable

  // lpszText carries no size, so the caller must provide enough room; GetLBTextLen gives the
  // text's length.
  int GetLBText(int nIndex, LPTSTR lpszText) const { return ItemText(nIndex, lpszText); }
  void GetLBText(int nIndex, CString& rString) const { ItemText(nIndex, rString); }
  int GetLBTextLen(int nIndex) const { return ItemTextLength(nIndex); }
  void ShowDropDown(BOOL bShowIt = TRUE);
  BOOL GetDroppedState() const;
};
