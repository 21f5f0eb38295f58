/*
 * Creates or borrows a tab control window and wraps plain text into a TCITEM for insertion.
 */
#include "mfc/tabctrl.h"

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

CTabCtrl::~CTabCtrl() {
  // Detaching before CWnd's destructor runs keeps it from destroying the borrowed window.
  if (m_borrowed) Detach();
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  InitCommonControls();
  return CWnd::Create(WC_TABCONTROLW, nullptr, dwStyle, rect, pParentWnd, nID);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
  TCITEM item{TCIF_TEXT};
  item.pszText = const_cast<LPWSTR>(lpszItem);
  return InsertItem(nItem, &item);
}

BOOL CTabCtrl::AttachBorrowed(HWND hWnd) {
  m_borrowed = Attach(hWnd) != FALSE;
  return m_borrowed;
}
