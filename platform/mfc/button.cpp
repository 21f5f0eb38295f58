/*
 * Wraps the Button control. The accessors keep no state and ask or tell the window itself through
 * m_hWnd, so the window must exist first. Painting runs the other way: a reflected WM_DRAWITEM
 * arrives in OnChildNotify, which calls DrawItem.
 */
#include "mfc/button.h"

#include "user/user.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(u"Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

int CButton::GetCheck() const { return (int)::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0); }
void CButton::SetCheck(int nCheck) { ::SendMessageW(m_hWnd, BM_SETCHECK, (WPARAM)nCheck, 0); }
UINT CButton::GetState() const { return (UINT)::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0); }
void CButton::SetState(BOOL bHighlight) { ::SendMessageW(m_hWnd, BM_SETSTATE, (WPARAM)bHighlight, 0); }
// The low 16 bits of a window style belong to the control class; the mask drops the general WS_
// flags.
UINT CButton::GetButtonStyle() const { return (UINT)::GetWindowLongW(m_hWnd, GWL_STYLE) & 0xFFFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
  ::SendMessageW(m_hWnd, BM_SETSTYLE, nStyle, (LPARAM)bRedraw);
}
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
  return (HBITMAP)::SendMessageW(m_hWnd, BM_SETIMAGE, 0, (LPARAM)hBitmap);
}
HBITMAP CButton::GetBitmap() const { return (HBITMAP)::SendMessageW(m_hWnd, BM_GETIMAGE, 0, 0); }

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Only WM_DRAWITEM is taken here. Returning TRUE marks it as handled, while the message's own
  // result goes through pResult, which may be null.
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}
