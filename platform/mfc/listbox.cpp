/*
 * Creates the list box window and gives the base class the list-box message table. Calls outside
 * that table, such as selection state, scrolling and hit testing, send their LB_ messages
 * directly.
 */
#include "mfc/listbox.h"

#include "user/user.h"

IMPLEMENT_DYNAMIC(CListBox, CItemListWnd)

CListBox::CListBox() : CItemListWnd(kListBoxMessages) {}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(u"ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListBox::GetSel(int nIndex) const { return (int)::SendMessageW(m_hWnd, LB_GETSEL, (WPARAM)nIndex, 0); }
// The pointer is the item data itself under a cast, so it shares one slot with SetItemData.
void* CListBox::GetItemDataPtr(int nIndex) const { return (void*)GetItemData(nIndex); }
int CListBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, (DWORD_PTR)pData); }
int CListBox::GetTopIndex() const { return (int)::SendMessageW(m_hWnd, LB_GETTOPINDEX, 0, 0); }
int CListBox::SetTopIndex(int nIndex) { return (int)::SendMessageW(m_hWnd, LB_SETTOPINDEX, (WPARAM)nIndex, 0); }
int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const {
  return (int)::SendMessageW(m_hWnd, LB_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect);
}
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  // Two values come back packed in one: 0x00010004 means item 4 with the point outside.
  const LRESULT answer = ::SendMessageW(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
  bOutside = HIWORD(answer) != 0;
  return LOWORD(answer);
}
