// The channel page's list: channel rows and programme rows by their image
// (0/2 channel rows, 1/3 the same under the pointer, 4/5 programme rows).
// A left press on a channel row becomes a click message 300 ms later unless
// a double click comes first; right presses ask the parent for a menu.
#pragma once

#include "SkinRowListCtrl.h"

// To the parent; wParam the row (-1 outside the rows).
#define WM_CHLIST_CLICK 0x1B70        // posted: a row of image 0 or 1
#define WM_CHLIST_CLICK2 0x1B71       // posted: a row of image 2 or 3
#define WM_CHLIST_DBLCLK 0x1B72       // posted
#define WM_CHLIST_CHANNELMENU 0x1B73  // sent, lParam a POINT* on the screen
#define WM_CHLIST_PROGRAMMENU 0x1B74  // sent, lParam a POINT* on the screen

class CSkinChannelListCtrl : public CSkinRowListCtrl {
 public:
  CSkinChannelListCtrl(CList<CListItem>* pRows, BOOL bNumbered);
  ~CSkinChannelListCtrl() override;

  // Selects the row (the others keep theirs) and, when asked, scrolls it to the middle.
  void SelectRow(int nRow, BOOL bEnsureVisible);
  // The row's place among the channel rows, -1 when it is none.
  int ChannelIndexFromRow(int nRow);
  // The row of the nChannel-th channel row, -1 when there are fewer.
  int RowFromChannelIndex(int nChannel);
  int FindChannelRowAbove(int nRow);
  // nRow + 1 when that is a programme row, else -1.
  int GetFollowingProgramRow(int nRow);
  // The hover image again for the hot row, after the page rebuilt its items.
  void RefreshHotRow();
  BOOL IsChannelRow(int nRow);
  // The row item's image, 0 without an item.
  int GetRowImage(int nRow);
  void SetRowImage(int nRow, int nImage);

 private:
  int m_nClickedRow = -1;

  CString RowText(const CListItem& item) const override;
  void OnHotRowChanged(int oldRow, int newRow) override;
  bool ThumbFollowsKey(UINT key) const override;
  // The image as the list view tells it; 0 when it cannot.
  int QueryImage(int nRow);

  afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnClickTimer(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
