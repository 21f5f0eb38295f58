// The play-list page's list: each row shows its entry's file name. Clicks
// are the list view's own (it selects rows and tells the parent through
// WM_NOTIFY); rows can be deleted one by one.
#pragma once

#include "SkinRowListCtrl.h"

class CSkinListCtrl : public CSkinRowListCtrl {
 public:
  CSkinListCtrl(CList<CListItem>* pRows, BOOL bNumbered);
  ~CSkinListCtrl() override;

  // Deletes the row; the result of LVM_DELETEITEM.
  BOOL DeleteRow(int nRow);
  // The row's extra record: the rows of this virtual list keep none, so NULL.
  void* GetRowExtra(int nRow);

 private:
  CString RowText(const CListItem& item) const override;
  bool ThumbFollowsKey(UINT key) const override;
};
