/*
 * Fills a CHOOSECOLORW, runs ChooseColorW on it and binds the object to the dialog window through
 * a hook. The object's address travels in lCustData: DoModal stores it and HookProc reads it back
 * at WM_INITDIALOG. The chosen colour stays in m_cc.rgbResult.
 */
#include "mfc/colordialog.h"

#include "mfc/winapp.h"
#include "user/messagebox.h"

IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

COLORREF* CColorDialog::GetSavedCustomColors() {
  // Static, so every dialog built by the constructor shares these sixteen entries.
  static COLORREF saved[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                               RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                               RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                               RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return saved;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_cc{} {
  m_cc.lStructSize = sizeof m_cc;
  m_cc.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  m_cc.rgbResult = clrInit;
  m_cc.lpCustColors = GetSavedCustomColors();
  // Zero is also the default argument, so black does not by itself set CC_RGBINIT.
  m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
}

UINT_PTR CALLBACK CColorDialog::HookProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  // Answering 0 leaves other messages to the dialog's own procedure.
  if (message != WM_INITDIALOG || lParam == 0) return 0;
  auto* dialog = reinterpret_cast<CColorDialog*>(reinterpret_cast<const CHOOSECOLORW*>(lParam)->lCustData);
  return dialog ? dialog->BindToDialog(hWnd) : TRUE;
}

INT_PTR CColorDialog::DoModal() {
  // Without a parent, the application's main window becomes the owner, if there is one.
  if (m_cc.hwndOwner == nullptr && AfxGetApp() && AfxGetApp()->m_pMainWnd)
    m_cc.hwndOwner = AfxGetApp()->m_pMainWnd->m_hWnd;
  // A hook the caller set stays theirs: the object is then not bound.
  if (!(m_cc.Flags & CC_ENABLEHOOK) || m_cc.lpfnHook == nullptr) {
    m_cc.Flags |= CC_ENABLEHOOK;
    m_cc.lpfnHook = &CColorDialog::HookProc;
    m_cc.lCustData = (LPARAM)this;
  }
  return ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}
