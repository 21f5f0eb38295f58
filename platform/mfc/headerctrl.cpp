/*
 * Creates the header control window and, on destruction, detaches any window that Create did not
 * make.
 */
#include "mfc/headerctrl.h"

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

CHeaderCtrl::~CHeaderCtrl() {
  if (!m_created) Detach();
}

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  InitCommonControls();
  m_created = CWnd::Create(WC_HEADERW, nullptr, dwStyle, rect, pParentWnd, nID) != FALSE;
  return m_created;
}
