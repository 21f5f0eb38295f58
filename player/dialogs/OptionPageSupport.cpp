/*
 * Gives the option pages their common window, resource and drawing work; nothing here keeps state,
 * as the caller passes in page, control and value. A swatch is painted on the page itself at the
 * place of a control. A colour change therefore runs ChooseColorFor, then InvalidateColorSwatch,
 * and the page's paint handler calls PaintColorSwatch.
 */
#include "OptionPageSupport.h"

#include "OptionsResource.h"

namespace options {

HWND AppMainWindow() {
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->m_pMainWnd != nullptr ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
}

CString LoadAppString(UINT nID, int nMaxChars) {
  CWinApp* app = AfxGetApp();
  CString text;
  if (app == nullptr || nMaxChars <= 0) return text;
  LPTSTR buffer = text.GetBuffer(nMaxChars + 1);
  const int length = ::LoadStringW(app->m_hInstance, nID, buffer, nMaxChars + 1);
  // LoadStringW returns 0 for a missing string, which leaves an empty text.
  text.ReleaseBuffer(length > 0 ? length : 0);
  return text;
}

void EnableSheetApply(CWnd* pPage, BOOL bEnable) {
  HWND apply = ::GetDlgItem(::GetParent(pPage->GetSafeHwnd()), IDC_SHEET_APPLY);
  if (apply != nullptr) ::EnableWindow(apply, bEnable);
}

void ExchangeComboIndex(CDataExchange* pDX, CComboBox& combo, int& nIndex) {
  if (!pDX->m_bSaveAndValidate) {
    combo.SetCurSel(nIndex);
    return;
  }
  const int selected = combo.GetCurSel();
  // CB_ERR (-1) must not reach nIndex, which the pages write to the profile.
  if (selected != CB_ERR) nIndex = selected;
}

namespace {

// In the page's client coordinates; empty when the page has no such control.
CRect SwatchRect(CWnd* pPage, int nID) {
  CRect rect;
  if (CWnd* swatch = pPage->GetDlgItem(nID)) {
    swatch->GetWindowRect(&rect);
    pPage->ScreenToClient(&rect);
  }
  return rect;
}

}  // namespace

void PaintColorSwatch(CDC& dc, CWnd* pPage, int nID, COLORREF color) {
  const CRect rect = SwatchRect(pPage, nID);
  if (rect.IsRectEmpty()) return;
  dc.FillSolidRect(&rect, color);
  CBrush white(RGB(255, 255, 255));
  dc.FrameRect(&rect, &white);
}

void InvalidateColorSwatch(CWnd* pPage, int nID) {
  const CRect rect = SwatchRect(pPage, nID);
  ::InvalidateRect(pPage->GetSafeHwnd(), &rect, FALSE);
}

BOOL ChooseColorFor(CWnd* pOwner, COLORREF& color) {
  CColorDialog dialog(color, CC_RGBINIT | CC_FULLOPEN, pOwner);
  if (dialog.DoModal() != IDOK) return FALSE;
  color = dialog.GetColor() & 0x00FFFFFF;
  return TRUE;
}

}  // namespace options
