/*
 * Supplies what the play-list rows vary from the shared row list: the text shown, the keys the
 * slider's thumb follows, and row deletion, which then brings the slider back in step with the
 * shorter list.
 */
#include "SkinListCtrl.h"

#include "Paths.h"

CSkinListCtrl::CSkinListCtrl(CList<CListItem>* pRows, BOOL bNumbered) : CSkinRowListCtrl(pRows, bNumbered) {}

CSkinListCtrl::~CSkinListCtrl() = default;

CString CSkinListCtrl::RowText(const CListItem& item) const { return GetFileNameOfPath(item.text); }

bool CSkinListCtrl::ThumbFollowsKey(UINT key) const {
  return key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
}

BOOL CSkinListCtrl::DeleteRow(int nRow) {
  const BOOL deleted = DeleteItem(nRow);
  UpdateSliderRange();
  if (m_pSlider) m_pSlider->SetScrollable(Scrollable());
  return deleted;
}

void* CSkinListCtrl::GetRowExtra(int) { return nullptr; }
