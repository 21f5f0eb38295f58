/*
 * Binds a dialog object to a window it did not create.
 */
#include "mfc/commondialog.h"

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd) : CDialog((LPCTSTR) nullptr, pParentWnd) {}

BOOL CCommonDialog::BindToDialog(HWND hWnd) {
  // A repeated call keeps the binding and does not run OnInitDialog again.
  if (m_hWnd != nullptr) return TRUE;
  CWnd::AttachOnCreate(hWnd, this);
  return OnInitDialog();
}

void CCommonDialog::OnOK() { Default(); }
void CCommonDialog::OnCancel() { Default(); }
