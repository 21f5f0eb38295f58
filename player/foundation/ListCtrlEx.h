// A report list that draws its rows itself, so that the selection covers
// the whole row (up to the client area's right edge) rather than the first
// column; it tells its parent when the user moves through it with a key or a
// click (WM_NOTIFY code kListCtrlExMoved). ALT and a click edit the label
// of the item under the pointer.
#pragma once

#include <afxcmn.h>

constexpr UINT kListCtrlExMoved = 0x1000;

class CListCtrlEx : public CListCtrl {
  DECLARE_DYNCREATE(CListCtrlEx)
 public:
  CListCtrlEx();
  ~CListCtrlEx() override;

  // Switches the owner-drawn whole-row selection; TRUE when the style changed.
  BOOL SetWholeRowSelect(BOOL bOn);
  BOOL GetWholeRowSelect() const { return m_bWholeRow; }

  // The highlight reaches the client area's right edge when the columns end before it.
  BOOL m_bClientWidthSel = TRUE;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  BOOL m_bWholeRow = TRUE;
  // The rows' background when not selected, as last set on the list.
  COLORREF m_clrTextBk;

  void NotifyParent();
  void InvalidateSelectedRows();
  // The item under a client point (-1 none) and its column in display order.
  int ItemAndColumnAt(CPoint point, int* pColumn);
  afx_msg LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  void RefreshSelectedRows();
  afx_msg LRESULT OnSetFocusMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnKillFocusMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetTextBkColor(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPaintMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
