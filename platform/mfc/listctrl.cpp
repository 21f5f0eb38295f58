/*
 * Translates member calls into list-view messages, leaving items, columns and colours in the
 * control. Convenience overloads fill an LVITEM or LVCOLUMN and pass it to the form that takes the
 * structure. The object itself keeps a header wrapper, bound on first request, and the image list
 * pointers its callers supplied. Selected items are walked through positions that encode their
 * indexes, and owner drawing returns through OnChildNotify.
 */
#include "mfc/listctrl.h"

#include <utility>

#include "commctrl/common_controls.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The list-view window class has to be registered before a window of that class can be created.
  InitCommonControls();
  return CWnd::Create(WC_LISTVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) { return (int)Send(LVM_INSERTCOLUMNW, nCol, (LPARAM)pColumn); }

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  // The mask tells the control which fields count. Width 80 with subitem -1 sends text, format and
  // width, and the subitem field is ignored. The const_cast is needed because the structure uses
  // one writable text pointer for both getting and setting.
  LVCOLUMN column{LVCF_TEXT | LVCF_FMT, nFormat, nWidth, const_cast<LPWSTR>(lpszColumnHeading)};
  if (nWidth != -1) column.mask |= LVCF_WIDTH;
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &column);
}

BOOL CListCtrl::DeleteColumn(int nCol) { return (BOOL)Send(LVM_DELETECOLUMN, nCol); }
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const { return (BOOL)Send(LVM_GETCOLUMNW, nCol, (LPARAM)pColumn); }
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn) { return (BOOL)Send(LVM_SETCOLUMNW, nCol, (LPARAM)pColumn); }
int CListCtrl::GetColumnWidth(int nCol) const { return (int)Send(LVM_GETCOLUMNWIDTH, nCol); }
// The width is packed into the low word, so -1 is sent as 0xFFFF.
BOOL CListCtrl::SetColumnWidth(int nCol, int cx) { return (BOOL)Send(LVM_SETCOLUMNWIDTH, nCol, MAKELPARAM(cx, 0)); }

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
  HWND header = (HWND)Send(LVM_GETHEADER);
  if (header == nullptr) return nullptr;
  // Binding happens once; later calls return the same member object. Null means there is no header
  // or the binding failed.
  if (m_header.m_hWnd == nullptr && !m_header.Attach(header)) return nullptr;
  return &m_header;
}

int CListCtrl::GetItemCount() const { return (int)Send(LVM_GETITEMCOUNT); }
BOOL CListCtrl::SetItemCount(int nItems) { return (BOOL)Send(LVM_SETITEMCOUNT, nItems); }
BOOL CListCtrl::SetItemCountEx(int iCount, DWORD dwFlags) { return (BOOL)Send(LVM_SETITEMCOUNT, iCount, dwFlags); }
int CListCtrl::InsertItem(const LVITEM* pItem) { return (int)Send(LVM_INSERTITEMW, 0, (LPARAM)pItem); }

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
  // With only the text flag in the mask, the zeros for state, image and lParam are ignored.
  return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  // The two literal zeros are iSubItem, since an insertion concerns the item itself, and
  // cchTextMax, which matters only when text is read back.
  LVITEM item{nMask, nItem, 0, nState, nStateMask, const_cast<LPWSTR>(lpszItem), 0, nImage, lParam};
  return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int nItem) { return (BOOL)Send(LVM_DELETEITEM, nItem); }
BOOL CListCtrl::DeleteAllItems() { return (BOOL)Send(LVM_DELETEALLITEMS); }
BOOL CListCtrl::GetItem(LVITEM* pItem) const { return (BOOL)Send(LVM_GETITEMW, 0, (LPARAM)pItem); }
BOOL CListCtrl::SetItem(const LVITEM* pItem) { return (BOOL)Send(LVM_SETITEMW, 0, (LPARAM)pItem); }

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
  LVITEM item{LVIF_TEXT, nItem, nSubItem};
  item.pszText = const_cast<LPWSTR>(lpszText);
  // The item index is passed in wParam; the structure supplies the subitem and the text.
  return (BOOL)Send(LVM_SETITEMTEXTW, nItem, (LPARAM)&item);
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
  LVITEM item{LVIF_TEXT, nItem, nSubItem};
  item.pszText = lpszText;
  // Limits how much the control may write, in characters with the terminator included.
  item.cchTextMax = nLen;
  return (int)Send(LVM_GETITEMTEXTW, nItem, (LPARAM)&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // Holds 1023 characters and a terminator, so longer text is cut. Zero filling makes the result
  // an empty string if the control writes nothing.
  WCHAR buffer[1024] = {};
  GetItemText(nItem, nSubItem, buffer, 1024);
  return CString(buffer);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEM item{LVIF_PARAM, nItem};
  // A failed query gives 0, which a caller can't tell from an item whose stored data is 0.
  return GetItem(&item) ? (DWORD_PTR)item.lParam : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  LVITEM item{LVIF_PARAM, nItem};
  item.lParam = (LPARAM)dwData;
  return SetItem(&item);
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const { return (UINT)Send(LVM_GETITEMSTATE, nItem, nMask); }

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  // This message takes its index from wParam and needs only the two state fields. Bits outside
  // nMask keep their value: state 0 with mask LVIS_SELECTED deselects the item and leaves its
  // focus alone.
  LVITEM item{};
  item.state = nState;
  item.stateMask = nMask;
  return (BOOL)Send(LVM_SETITEMSTATE, (WPARAM)nItem, (LPARAM)&item);
}

// The search starts after nItem, so -1 includes the first item; the answer is -1 when nothing
// matches.
int CListCtrl::GetNextItem(int nItem, int nFlags) const { return (int)Send(LVM_GETNEXTITEM, nItem, MAKELPARAM(nFlags, 0)); }
UINT CListCtrl::GetSelectedCount() const { return (UINT)Send(LVM_GETSELECTEDCOUNT); }
int CListCtrl::GetSelectionMark() const { return (int)Send(LVM_GETSELECTIONMARK); }
int CListCtrl::SetSelectionMark(int iIndex) { return (int)Send(LVM_SETSELECTIONMARK, 0, iIndex); }

// A position is the selected item's index plus one, so that the first item is not NULL.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  // With nothing selected the search gives -1, and adding one makes the null position.
  return (POSITION)(INT_PTR)(GetNextItem(-1, LVNI_SELECTED) + 1);
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  // With items 2 and 5 selected, the first position is 3: this call returns 2 and leaves 6, the
  // next returns 5 and leaves null. Test the position before each call, because null would return
  // -1 and start the search over.
  const int item = (int)(INT_PTR)pos - 1;
  pos = (POSITION)(INT_PTR)(GetNextItem(item, LVNI_SELECTED) + 1);
  return item;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  if (lpRect == nullptr) return FALSE;
  // The message reads the wanted area code from left, then overwrites the structure with the
  // rectangle.
  lpRect->left = (LONG)nCode;
  return (BOOL)Send(LVM_GETITEMRECT, nItem, (LPARAM)lpRect);
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, RECT& ref) const {
  // The output rectangle also carries the inputs: top holds the subitem and left the area code, so
  // both must be set before sending.
  ref.top = iSubItem;
  ref.left = nArea;
  return (BOOL)Send(LVM_GETSUBITEMRECT, iItem, (LPARAM)&ref);
}

int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const { return (int)Send(LVM_HITTEST, 0, (LPARAM)pHitTestInfo); }

int CListCtrl::HitTest(POINT pt, UINT* pFlags) const {
  LVHITTESTINFO info{pt};
  const int item = HitTest(&info);
  // The control fills in flags during the hit test, so they are copied only afterwards, and only
  // if the caller wants them.
  if (pFlags) *pFlags = info.flags;
  return item;
}

int CListCtrl::SubItemHitTest(LPLVHITTESTINFO pInfo) { return (int)Send(LVM_SUBITEMHITTEST, 0, (LPARAM)pInfo); }
int CListCtrl::GetTopIndex() const { return (int)Send(LVM_GETTOPINDEX); }
int CListCtrl::GetCountPerPage() const { return (int)Send(LVM_GETCOUNTPERPAGE); }
BOOL CListCtrl::Scroll(SIZE size) { return (BOOL)Send(LVM_SCROLL, (WPARAM)size.cx, (LPARAM)size.cy); }
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) { return (BOOL)Send(LVM_ENSUREVISIBLE, nItem, bPartialOK); }
BOOL CListCtrl::RedrawItems(int nFirst, int nLast) { return (BOOL)Send(LVM_REDRAWITEMS, nFirst, nLast); }
BOOL CListCtrl::Update(int nItem) { return (BOOL)Send(LVM_UPDATE, nItem); }
int CListCtrl::GetStringWidth(LPCTSTR lpsz) const { return (int)Send(LVM_GETSTRINGWIDTHW, 0, (LPARAM)lpsz); }

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  // The check also protects the array below: LVSIL_NORMAL is 0 and LVSIL_STATE is 2, matching its
  // three slots.
  if (nImageListType < LVSIL_NORMAL || nImageListType > LVSIL_STATE) return nullptr;
  Send(LVM_SETIMAGELIST, nImageListType, (LPARAM)(pImageList ? pImageList->GetSafeHandle() : nullptr));
  // Hands back the object pointer stored by the previous call rather than the raw handle the
  // control answers with. The first call for a kind returns null.
  return std::exchange(m_imageLists[nImageListType], pImageList);
}

CImageList* CListCtrl::GetImageList(int nImageList) const {
  // Reads the stored pointer without asking the control, so a list set by a raw message does not
  // show up here.
  return nImageList >= LVSIL_NORMAL && nImageList <= LVSIL_STATE ? m_imageLists[nImageList] : nullptr;
}

COLORREF CListCtrl::GetBkColor() const { return (COLORREF)Send(LVM_GETBKCOLOR); }
BOOL CListCtrl::SetBkColor(COLORREF cr) { return (BOOL)Send(LVM_SETBKCOLOR, 0, cr); }
COLORREF CListCtrl::GetTextColor() const { return (COLORREF)Send(LVM_GETTEXTCOLOR); }
BOOL CListCtrl::SetTextColor(COLORREF cr) { return (BOOL)Send(LVM_SETTEXTCOLOR, 0, cr); }
COLORREF CListCtrl::GetTextBkColor() const { return (COLORREF)Send(LVM_GETTEXTBKCOLOR); }
BOOL CListCtrl::SetTextBkColor(COLORREF cr) { return (BOOL)Send(LVM_SETTEXTBKCOLOR, 0, cr); }
DWORD CListCtrl::GetExtendedStyle() const { return (DWORD)Send(LVM_GETEXTENDEDLISTVIEWSTYLE); }
// A zero mask in wParam applies the whole value, so extended styles absent from dwNewStyle are
// cleared. To add one, combine it with GetExtendedStyle first.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) { return (DWORD)Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle); }
CWnd* CListCtrl::EditLabel(int nItem) { return CWnd::FromHandle((HWND)Send(LVM_EDITLABELW, nItem)); }

// Paints nothing by default; a list with owner-drawn rows overrides it.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Drawing is the one notification handled here; the base class decides about the rest.
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult) *pResult = TRUE;
  return TRUE;
}
