/*
 * Creates the toolbar window and tracks its image list.
 */
#include "mfc/toolbarctrl.h"

#include <utility>

IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  InitCommonControls();
  if (!CWnd::Create(TOOLBARCLASSNAMEW, nullptr, dwStyle, rect, pParentWnd, nID)) return FALSE;
  // The control needs the TBBUTTON size before any buttons are added.
  SetButtonStructSize(sizeof(TBBUTTON));
  return TRUE;
}

CImageList* CToolBarCtrl::SetImageList(CImageList* pImageList) {
  Send(TB_SETIMAGELIST, 0, (LPARAM)(pImageList ? pImageList->GetSafeHandle() : nullptr));
  // Returns the previous list object, null the first time.
  return std::exchange(m_imageList, pImageList);
}
