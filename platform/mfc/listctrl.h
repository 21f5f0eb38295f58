// CListCtrl: the list view's messages as members.
#pragma once

#include "commctrl/listview.h"
#include "mfc/headerctrl.h"
#include "mfc/imagelist.h"
#include "mfc/position.h"
#include "mfc/wnd.h"

// Calls go to the window behind m_hWnd, so create or attach it before using them. Callers own the
// structures and buffers they pass in.
class PELKO_API CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  CListCtrl() = default;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CWnd::Create;  // the window-class form stays reachable

  // Columns.
  int InsertColumn(int nCol, const LVCOLUMN* pColumn);
  // For width and subitem, -1 means the field is left out of the request, not that -1 is sent.
  int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                   int nSubItem = -1);
  BOOL DeleteColumn(int nCol);
  BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
  BOOL SetColumn(int nCol, const LVCOLUMN* pColumn);
  int GetColumnWidth(int nCol) const;
  BOOL SetColumnWidth(int nCol, int cx);
  // The result points into this object, so callers must not delete it or keep it beyond the list's
  // lifetime.
  CHeaderCtrl* GetHeaderCtrl();

  // Items.
  int GetItemCount() const;
  BOOL SetItemCount(int nItems);
  // The default flag avoids repainting the whole list when the count changes, which suits virtual
  // lists; SetItemCount passes no flags.
  BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL);
  int InsertItem(const LVITEM* pItem);
  int InsertItem(int nItem, LPCTSTR lpszItem);
  int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  BOOL GetItem(LVITEM* pItem) const;
  BOOL SetItem(const LVITEM* pItem);
  BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
  CString GetItemText(int nItem, int nSubItem) const;
  // Returns the number of characters copied, without the terminator.
  int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
  DWORD_PTR GetItemData(int nItem) const;
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  UINT GetItemState(int nItem, UINT nMask) const;
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  int GetNextItem(int nItem, int nFlags) const;
  UINT GetSelectedCount() const;
  int GetSelectionMark() const;
  int SetSelectionMark(int iIndex);
  // The selected items in order: a position, then each item in turn.
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& pos) const;

  // Places and scrolling.
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
  // On entry the contents of ref are overwritten with request values, so nothing stored there
  // survives even when the call fails.
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, RECT& ref) const;
  int HitTest(LVHITTESTINFO* pHitTestInfo) const;
  int HitTest(POINT pt, UINT* pFlags = nullptr) const;
  int SubItemHitTest(LPLVHITTESTINFO pInfo);
  int GetTopIndex() const;
  int GetCountPerPage() const;
  BOOL Scroll(SIZE size);
  BOOL EnsureVisible(int nItem, BOOL bPartialOK);
  BOOL RedrawItems(int nFirst, int nLast);
  BOOL Update(int nItem);
  int GetStringWidth(LPCTSTR lpsz) const;

  // Looks.
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  // Null means either a kind that has no list or an index outside 0 to 2.
  CImageList* GetImageList(int nImageList) const;
  COLORREF GetBkColor() const;
  BOOL SetBkColor(COLORREF cr);
  COLORREF GetTextColor() const;
  BOOL SetTextColor(COLORREF cr);
  COLORREF GetTextBkColor() const;
  BOOL SetTextBkColor(COLORREF cr);
  DWORD GetExtendedStyle() const;
  // Returns the previous extended style, which a caller can save and restore.
  DWORD SetExtendedStyle(DWORD dwNewStyle);
  CWnd* EditLabel(int nItem);

  // Owner-drawn rows: the parent hands WM_DRAWITEM back to the list.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  // The full LRESULT is kept here and narrowed by each caller, so window handles such as the
  // header's arrive whole.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  // It never runs its own Create here, so its destructor detaches the header window instead of
  // destroying it.
  CHeaderCtrl m_header;            // bound to the list's header on first use
  // Indexed by the LVSIL_ values. The caller must keep each CImageList alive while the control
  // uses it, because its destructor destroys the handle the control was given.
  CImageList* m_imageLists[3] = {nullptr, nullptr, nullptr};  // as given, not owned
};
