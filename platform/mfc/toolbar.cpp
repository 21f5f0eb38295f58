/*
 * Creates a toolbar that its owner positions.
 */
#include "mfc/toolbar.h"

IMPLEMENT_DYNAMIC(CToolBar, CToolBarCtrl)

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, RECT, UINT nID) {
  const DWORD placedByOwner = CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
  // The low word is left to the toolbar and CCS_ styles, so only dwStyle's high word is merged.
  return Create(dwCtrlStyle | (dwStyle & 0xFFFF0000) | placedByOwner, RECT{0, 0, 0, 0}, pParentWnd, nID);
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  SetBitmapSize(sizeImage);
  SetButtonSize(sizeButton);
}
