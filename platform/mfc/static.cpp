/*
 * Creates a Static control and passes its bitmap or icon through STM_ messages. Owner drawing
 * arrives as a WM_DRAWITEM reflected by the parent, which OnChildNotify turns into a DrawItem
 * call.
 */
#include "mfc/static.h"

#include "user/user.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(u"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
  return (HBITMAP)::SendMessageW(m_hWnd, STM_SETIMAGE, 0 /* IMAGE_BITMAP */, (LPARAM)hBitmap);
}
HBITMAP CStatic::GetBitmap() const { return (HBITMAP)::SendMessageW(m_hWnd, STM_GETIMAGE, 0, 0); }
HICON CStatic::SetIcon(HICON hIcon) { return (HICON)::SendMessageW(m_hWnd, STM_SETICON, (WPARAM)hIcon, 0); }
HICON CStatic::GetIcon() const { return (HICON)::SendMessageW(m_hWnd, STM_GETICON, 0, 0); }

// Draws nothing by default; an owner-drawn class overrides it.
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  // pResult may be null, so it is tested before use.
  if (pResult) *pResult = TRUE;
  return TRUE;
}
