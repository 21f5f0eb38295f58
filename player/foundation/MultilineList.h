// The EPG page's programme grid: cells of several lines (start and
// duration side by side, the title, the wrapped description; the last two
// in coloured runs given by tag marks), a 12-pixel-step skinned scroll bar,
// a hot row, and a right-click menu that turns a row into a recording
// reservation for the main window.
#pragma once

#include <afxcmn.h>

#include <map>
#include <utility>

#include "ScrollStepOwner.h"
#include "SkinVerticleScrollbar.h"
#include "TagMark.h"
#include "TagRunDrawer.h"
#include "gdi/unique_gdi_object.h"

#define ID_EPG_RESERVE_FIRST 62340
#define ID_EPG_RESERVE_LAST 62360
#define IDR_EPG_RESERVE_MENU 465

struct MultilineColumn {
  int width = 100;
  CString title = u" ";
};

struct MultilineCell {
  CString text0;  // start, "%04d/%02d/%02d %02d:%02d:%02d"
  CString text1;  // duration, "%02d:%02d:%02d"
  CString text2 = u" ";  // title
  CString text3;  // description
  TagMarkList marks2;
  TagMarkList marks3;
};

class CMultilineList : public CScrollStepOwner {
 public:
  CMultilineList();
  ~CMultilineList() override;

  // Cells outside the new size go; nothing when the size is the same.
  void SetSize(int nColumns, int nRows);
  void GetSize(int* pColumns, int* pRows);
  void SetColumnWidth(int nColumn, int nWidth);
  // Replaces a cell (null texts count as empty; the marks are copied). Cells
  // outside the size are ignored.
  void SetItem(int nColumn, int nRow, LPCWSTR text0, LPCWSTR text1, LPCWSTR text2, const TagMarkList* marks2,
               LPCWSTR text3, const TagMarkList* marks3);
  void SetHotRow(int nRow);
  void ScrollToTop();
  // How many rows were measured since the list was made: only those whose
  // texts, column widths or font changed are measured again.
  int RowsMeasured() const { return m_nRowsMeasured; }

  // Non-zero: no reservation menu (written by the owner).
  BOOL m_bNoReservation = FALSE;

 protected:
  void PreSubclassWindow() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  UniqueGdiObject<HFONT> m_listFont;
  int m_nHotRow = -1;
  HWND m_hMainWnd = nullptr;
  int m_nTotalHeight = 0;
  int m_nScrollY = 0;
  int m_nScrollX = 0;
  int m_nColumns = 0;
  int m_nRows = 0;
  std::map<int, MultilineColumn> m_columns;
  std::map<std::pair<int, int>, MultilineCell> m_cells;
  // Measured heights; a change drops those of the rows it touches.
  std::map<int, int> m_rowHeights;
  int m_nRowsMeasured = 0;
  CDC m_memDC;
  CBitmap m_backBitmap;
  int m_nBackWidth = 0;
  int m_nBackHeight = 0;
  CHeaderCtrl m_header;
  CSkinVerticleScrollbar m_scrollBar;
  UniqueGdiObject<HPEN> m_pen;
  UniqueGdiObject<HFONT> m_normalFont;
  UniqueGdiObject<HFONT> m_boldFont;
  TagRunDrawer m_runDrawer;

  static void RegisterWindowClass();
  void CreateChildren();
  void LayoutChildren();
  CRect GetListRect();
  BOOL EnsureBackBuffer();
  // Measures the rows without a height and sums them up.
  void MeasureRows();
  int MeasureRow(int nRow);
  int RowHeight(int nRow) const;
  void UpdateScrollBar();
  void DrawRows(CDC* pDC, const CRect& rect);
  int HitTestRow(CPoint point);
  void EnsureRowVisible(int nRow);
  int ColumnWidth(int nColumn) const;
  const MultilineCell& CellAt(int nColumn, int nRow) const;
  void Changed();
  // The main window of this process, which takes the reservations.
  HWND ReservationReceiver();

  afx_msg LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnVScrollMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg void OnReserve(UINT nID);
  DECLARE_MESSAGE_MAP()
};
