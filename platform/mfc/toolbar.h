// CToolBar, as far as a menu bar of buttons drawn by its owner needs it: a
// toolbar child that the owner places itself, with the control's messages
// reachable through GetToolBarCtrl.
#pragma once

#include "mfc/toolbarctrl.h"

class PELKO_API CToolBar : public CToolBarCtrl {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar() = default;

  // dwCtrlStyle: the TBSTYLE_ styles; dwStyle: the window styles. The bar is
  // never moved or sized by its parent's layout (the owner places it).
  virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE, RECT rcBorders = RECT{0, 0, 0, 0},
                        UINT nID = 0xE800);
  using CToolBarCtrl::CreateEx;  // the window-class form stays reachable
  // The sizes of every button and of the images on them.
  void SetSizes(SIZE sizeButton, SIZE sizeImage);
  CToolBarCtrl& GetToolBarCtrl() { return *this; }
  const CToolBarCtrl& GetToolBarCtrl() const { return *this; }
  int GetCount() const { return GetButtonCount(); }
  void GetItemRect(int nIndex, LPRECT lpRect) const { CToolBarCtrl::GetItemRect(nIndex, lpRect); }
};
