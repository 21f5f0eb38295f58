/*
 * Turns member calls into window messages for two kinds of control, the list box and the combo
 * box. The message numbers come from a table chosen at construction, so one body serves both:
 * AddString sends LB_ADDSTRING or CB_ADDSTRING depending on m_messages. Owner-draw notifications
 * travel the other way, arriving in OnChildNotify, which calls the virtual handlers.
 */
#include "mfc/itemlistwnd.h"

#include <vector>

#include "user/user.h"

IMPLEMENT_DYNAMIC(CItemListWnd, CWnd)

const CItemListWnd::Messages CItemListWnd::kListBoxMessages{
    LB_ADDSTRING,   LB_INSERTSTRING, LB_DELETESTRING,  LB_RESETCONTENT,   LB_GETCOUNT,       LB_GETCURSEL,
    LB_SETCURSEL,   LB_GETTEXT,      LB_GETTEXTLEN,    LB_FINDSTRING,     LB_FINDSTRINGEXACT, LB_SELECTSTRING,
    LB_GETITEMDATA, LB_SETITEMDATA,  LB_GETITEMHEIGHT, LB_SETITEMHEIGHT};
// The initialisation is positional, so the order must match the struct's fields: the eighth entry,
// CB_GETLBTEXT, lands in getText just as LB_GETTEXT does above.
const CItemListWnd::Messages CItemListWnd::kComboBoxMessages{
    CB_ADDSTRING,   CB_INSERTSTRING, CB_DELETESTRING,  CB_RESETCONTENT,   CB_GETCOUNT,       CB_GETCURSEL,
    CB_SETCURSEL,   CB_GETLBTEXT,    CB_GETLBTEXTLEN,  CB_FINDSTRING,     CB_FINDSTRINGEXACT, CB_SELECTSTRING,
    CB_GETITEMDATA, CB_SETITEMDATA,  CB_GETITEMHEIGHT, CB_SETITEMHEIGHT};

int CItemListWnd::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return (int)::SendMessageW(m_hWnd, message, wParam, lParam);
}

int CItemListWnd::AddString(LPCTSTR lpszItem) { return Send(m_messages.add, 0, (LPARAM)lpszItem); }
int CItemListWnd::InsertString(int nIndex, LPCTSTR lpszItem) {
  return Send(m_messages.insert, (WPARAM)nIndex, (LPARAM)lpszItem);
}
int CItemListWnd::DeleteString(UINT nIndex) { return Send(m_messages.remove, nIndex); }
void CItemListWnd::ResetContent() { Send(m_messages.reset); }
int CItemListWnd::GetCount() const { return Send(m_messages.count); }
int CItemListWnd::GetCurSel() const { return Send(m_messages.getCurSel); }
int CItemListWnd::SetCurSel(int nSelect) { return Send(m_messages.setCurSel, (WPARAM)nSelect); }
int CItemListWnd::FindString(int nStartAfter, LPCTSTR lpszItem) const {
  return Send(m_messages.find, (WPARAM)nStartAfter, (LPARAM)lpszItem);
}
int CItemListWnd::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
  return Send(m_messages.findExact, (WPARAM)nIndexStart, (LPARAM)lpszFind);
}
int CItemListWnd::SelectString(int nStartAfter, LPCTSTR lpszItem) {
  return Send(m_messages.select, (WPARAM)nStartAfter, (LPARAM)lpszItem);
}
DWORD_PTR CItemListWnd::GetItemData(int nIndex) const {
  // Bypasses Send, which narrows its result to int and would cut a 64-bit pointer kept as item
  // data.
  return (DWORD_PTR)::SendMessageW(m_hWnd, m_messages.getData, (WPARAM)nIndex, 0);
}
int CItemListWnd::SetItemData(int nIndex, DWORD_PTR dwItemData) {
  return Send(m_messages.setData, (WPARAM)nIndex, (LPARAM)dwItemData);
}
int CItemListWnd::GetItemHeight(int nIndex) const { return Send(m_messages.getItemHeight, (WPARAM)nIndex); }
int CItemListWnd::SetItemHeight(int nIndex, UINT cyItemHeight) {
  // The height occupies the low word of lParam, so only its lower 16 bits are sent.
  return Send(m_messages.setItemHeight, (WPARAM)nIndex, MAKELPARAM(cyItemHeight, 0));
}

int CItemListWnd::ItemText(int nIndex, LPTSTR lpszBuffer) const {
  return Send(m_messages.getText, (WPARAM)nIndex, (LPARAM)lpszBuffer);
}
void CItemListWnd::ItemText(int nIndex, CString& rString) const {
  // The length is asked for first: LB_ERR and CB_ERR are negative, so a missing item ends here
  // before a buffer is sized from it.
  const int length = ItemTextLength(nIndex);
  if (length < 0) {
    rString.Empty();
    return;
  }
  // One element more than the length holds the terminator: a length of 5 gives 6 zeroed
  // characters.
  std::vector<WCHAR> buffer((size_t)length + 1);
  ItemText(nIndex, buffer.data());
  rString = buffer.data();
}
int CItemListWnd::ItemTextLength(int nIndex) const { return Send(m_messages.getTextLen, (WPARAM)nIndex); }

void CItemListWnd::DrawItem(LPDRAWITEMSTRUCT) {}
void CItemListWnd::MeasureItem(LPMEASUREITEMSTRUCT) {}
// By default items compare as equal, so a sorted owner-drawn control needs an override to get a
// meaningful order.
int CItemListWnd::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CItemListWnd::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CItemListWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // TRUE answers drawing, measuring and deleting; a comparison replaces it with its own value,
  // which may be zero or negative.
  LRESULT result = TRUE;
  switch (message) {
    case WM_DRAWITEM: DrawItem((LPDRAWITEMSTRUCT)lParam); break;
    case WM_MEASUREITEM: MeasureItem((LPMEASUREITEMSTRUCT)lParam); break;
    case WM_COMPAREITEM: result = CompareItem((LPCOMPAREITEMSTRUCT)lParam); break;
    case WM_DELETEITEM: DeleteItem((LPDELETEITEMSTRUCT)lParam); break;
    default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
  // The handler's answer goes out through the optional pointer, while the return value says only
  // that the message was handled.
  if (pResult) *pResult = result;
  return TRUE;
}
