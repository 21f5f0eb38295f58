/*
 * Hands kComboBoxMessages to CItemListWnd for the item handling, and sends the drop-down calls
 * straight to the window, which must already exist.
 */
#include "mfc/combobox.h"

#include "user/user.h"

IMPLEMENT_DYNAMIC(CComboBox, CItemListWnd)

CComboBox::CComboBox() : CItemListWnd(kComboBoxMessages) {}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(u"ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::ShowDropDown(BOOL bShowIt) { ::SendMessageW(m_hWnd, CB_SHOWDROPDOWN, bShowIt, 0); }
BOOL CComboBox::GetDroppedState() const { return (BOOL)::SendMessageW(m_hWnd, CB_GETDROPPEDSTATE, 0, 0); }
