#include "mfc/colordialog.h"

#include "mfc/winapp.h"
#include "user/messagebox.h"

IMPLEMENT_DYNAMIC(CColorDialog, CWnd)

COLORREF* CColorDialog::GetSavedCustomColors() {
  static COLORREF saved[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                               RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                               RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                               RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return saved;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_cc{} {
  m_cc.lStructSize = sizeof m_cc;
  m_cc.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  m_cc.rgbResult = clrInit;
  m_cc.lpCustColors = GetSavedCustomColors();
  m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
}

INT_PTR CColorDialog::DoModal() {
  if (m_cc.hwndOwner == nullptr && AfxGetApp() && AfxGetApp()->m_pMainWnd)
    m_cc.hwndOwner = AfxGetApp()->m_pMainWnd->m_hWnd;
  return ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}
