/*
 * Wraps the system's Edit window class by turning method calls into window messages. The object
 * keeps no copy of text, selection or limits, so the control must exist before the other methods
 * mean anything.
 */
#include "mfc/edit.h"

#include "user/user.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(u"Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
  ::SendMessageW(m_hWnd, EM_SETSEL, (WPARAM)nStartChar, (LPARAM)nEndChar);
  // EM_SETSEL moves the selection without scrolling, so the caret is brought into view separately.
  if (!bNoScroll) ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
}
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  // The positions come back through pointers because the message's return value has only 16 bits
  // for each; the zeros stand if nothing is written.
  DWORD start = 0, end = 0;
  ::SendMessageW(m_hWnd, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  nStartChar = (int)start;
  nEndChar = (int)end;
}
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
  ::SendMessageW(m_hWnd, EM_REPLACESEL, (WPARAM)bCanUndo, (LPARAM)lpszNewText);
}
void CEdit::SetLimitText(UINT nMax) { ::SendMessageW(m_hWnd, EM_LIMITTEXT, nMax, 0); }
UINT CEdit::GetLimitText() const { return (UINT)::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0); }
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return (BOOL)::SendMessageW(m_hWnd, EM_SETREADONLY, bReadOnly, 0); }
BOOL CEdit::GetModify() const { return (BOOL)::SendMessageW(m_hWnd, EM_GETMODIFY, 0, 0); }
void CEdit::SetModify(BOOL bModified) { ::SendMessageW(m_hWnd, EM_SETMODIFY, bModified, 0); }
int CEdit::GetLineCount() const { return (int)::SendMessageW(m_hWnd, EM_GETLINECOUNT, 0, 0); }
void CEdit::Copy() { ::SendMessageW(m_hWnd, WM_COPY, 0, 0); }
void CEdit::Cut() { ::SendMessageW(m_hWnd, WM_CUT, 0, 0); }
void CEdit::Paste() { ::SendMessageW(m_hWnd, WM_PASTE, 0, 0); }
void CEdit::Clear() { ::SendMessageW(m_hWnd, WM_CLEAR, 0, 0); }
