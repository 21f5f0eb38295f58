// CDlgEpgList: the EPG page. The present programme above, the following
// ones below, and a bar between them that the user drags; the bar keeps its
// place as a share of the page's height.
#pragma once

#include "EpgRow.h"
#include "MultilineList.h"
#include "SplitterControl.h"
#include "StackedPage.h"

class CDlgEpgList : public TStackedPage {
 public:
  static constexpr int kInitialSplitPercent = 40;

  CDlgEpgList(CWnd* parent, HWND mainWnd);
  ~CDlgEpgList() override;

  // Both grids emptied and scrolled to the top.
  void ClearRows();
  void SetPresentEvent(const EpgRow& row);
  // Event n (1 and up) lands in row n - 1 of the following grid, however
  // many arrived before it.
  void AddFollowingEvent(const EpgRow& row);
  // While a file plays no programme can be reserved from the grids.
  void SetReservationBlocked(BOOL blocked);

  // The splitter moved by delta pixels: the grids follow and the share is kept.
  void OnSplitterMoved(int delta);
  // The share of the page's height (truncated) that a bar at p + delta takes.
  static int SplitPercentAfterMove(int percent, int height, int delta);

  int SplitPercent() const { return m_nSplitPercent; }
  CMultilineList& PresentGrid() { return m_presentGrid; }
  CMultilineList& FollowingGrid() { return m_followingGrid; }
  CSplitterControl& Splitter() { return m_splitter; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  static void SetRow(CMultilineList& grid, int row, const EpgRow& epg);

  HWND m_hMainWnd;
  CMultilineList m_presentGrid;
  CMultilineList m_followingGrid;
  CSplitterControl m_splitter;
  int m_nSplitPercent = kInitialSplitPercent;
};
