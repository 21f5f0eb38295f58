// What the two skinned lists of the channel window share: a virtual report
// list whose row n is the n-th CListItem of a list its page owns, drawn in
// 25-pixel rows of skin colours with a hot row under the pointer, a current
// (playing) row over a skin picture, an icon per row, and a skinned slider
// in place of the native scroll bar. The row-moving mode is kept as the
// lists have it, though nothing switches it on.
#pragma once

#include <afxcmn.h>

#include <memory>

#include "ListItem.h"
#include "SkinListSlider.h"
#include "gdi/unique_gdi_object.h"

constexpr int kSkinListRowHeight = 25;
constexpr COLORREF kSkinListHotFill = RGB(0x6B, 0x6B, 0x6B);

class CSkinRowListCtrl : public CListCtrl {
 public:
  CSkinRowListCtrl(CList<CListItem>* pRows, BOOL bNumbered);
  ~CSkinRowListCtrl() override;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

  void SetRowImageList(CImageList* pImageList);
  void SetTextColors(COLORREF crText, COLORREF crCurrentText);
  void SetBkColors(COLORREF crBk, COLORREF crSelectedBk);
  // Takes the bitmap (owned from now on) and deletes the one before.
  void SetCurrentRowBitmap(HBITMAP hBitmap);
  void SetListFont(const LOGFONT* plf);
  // Adds a row at nItem (its text and image come from the item list); the new index.
  int InsertRow(int nItem, int nImage);
  // All rows at once, for a list whose rows the item list holds (owner
  // data): one count instead of an insert per row.
  void SetRowCount(int nRows);
  // Takes the four bitmaps; the slider made anew along the right edge.
  CSkinListSlider* CreateScrollSlider(HBITMAP hTrack, HBITMAP hThumb, HBITMAP hUpArrow, HBITMAP hDownArrow);
  int GetSliderWidth();
  void DeselectAll();
  // Marks the playing row; -1 keeps the row marked before.
  void SetCurrentRow(int nRow, BOOL bScrollIntoView);
  // The playing row, -1 when the list is empty.
  int GetCurrentRow();
  // The row under a client point, -1 when none.
  int RowFromPoint(POINT point);
  void ScrollRows(int nRows, BOOL bMoveSlider);
  void SetTopRow(int nRow);
  BOOL IsRowVisible(int nRow);
  void UpdateSliderRange();
  // Row-moving mode.
  BOOL SwapRows(int nRow, int nDelta);
  int MoveSelectedRows(int nDelta);
  void StopAutoScroll();

 protected:
  BOOL m_bTracking = FALSE;
  int m_nHotRow = -1;
  bool m_bDragging = false;
  BOOL m_bNumbered;
  int m_nDragRow = -1;
  COLORREF m_crText = 0x000000;
  COLORREF m_crCurrentText = 0x0000FF;
  COLORREF m_crBack = 0xFFFFFF;
  COLORREF m_crSelectedBack = 0xFF0000;
  UniqueGdiObject<HBRUSH> m_backBrush;
  UniqueGdiObject<HBITMAP> m_currentRowBitmap;
  CFont m_font;
  CList<CListItem>* m_pRows;
  int m_nCurrentRow = -1;
  CImageList* m_pRowImages = nullptr;
  bool m_bAutoScroll = false;
  std::unique_ptr<CSkinListSlider> m_pSlider;

  // The item behind a row, NULL when there is none.
  CListItem* ItemOfRow(int nRow) const;
  // The text a row shows.
  virtual CString RowText(const CListItem& item) const = 0;
  // The hot row moved from oldRow to newRow (either may be -1); the channel list switches images.
  virtual void OnHotRowChanged(int oldRow, int newRow);
  // Keys after which the slider's thumb follows the list.
  virtual bool ThumbFollowsKey(UINT key) const = 0;
  void SelectState(int nRow, BOOL bSelected);
  void HideNativeScrollBars();
  BOOL Scrollable();
  void RedrawRow(int nRow);
  void MoveThumbToTop();

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  afx_msg LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTimerMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSizeMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVScrollMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
