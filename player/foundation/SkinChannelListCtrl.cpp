/*
 * A list that mixes channel rows, known by images 0 to 3, with program rows, which carry other
 * images. The row under the pointer is marked by switching a channel image to its hovered partner.
 * Clicks are reported to the parent as messages, and a single click on a channel is held back by a
 * timer so that a double click can take its place.
 */
#include "SkinChannelListCtrl.h"

#include <algorithm>

namespace {

constexpr UINT_PTR kClickTimer = 1092;
constexpr UINT kClickDelayMs = 300;

// Images 0 to 3, compared unsigned so that negative ones are not.
bool IsChannelImage(int image) { return (unsigned)image <= 3; }

// The images form pairs, 0 with 1 and 2 with 3, the odd one being hovered. Other images pass
// unchanged, and a repeated call changes nothing.
int HoveredImage(int image) { return image == 0 ? 1 : image == 2 ? 3 : image; }
int PlainImage(int image) { return image == 1 ? 0 : image == 3 ? 2 : image; }

}  // namespace

BEGIN_MESSAGE_MAP(CSkinChannelListCtrl, CSkinRowListCtrl)
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
  ON_MESSAGE(WM_RBUTTONDOWN, OnRButtonDown)
  ON_MESSAGE(WM_TIMER, OnClickTimer)
END_MESSAGE_MAP()

CSkinChannelListCtrl::CSkinChannelListCtrl(CList<CListItem>* pRows, BOOL bNumbered)
    : CSkinRowListCtrl(pRows, bNumbered) {}

CSkinChannelListCtrl::~CSkinChannelListCtrl() = default;

CString CSkinChannelListCtrl::RowText(const CListItem& item) const { return item.text; }

bool CSkinChannelListCtrl::ThumbFollowsKey(UINT key) const { return key == VK_PRIOR || key == VK_NEXT; }

int CSkinChannelListCtrl::GetRowImage(int nRow) {
  const CListItem* item = ItemOfRow(nRow);
  return item != nullptr ? item->image : 0;
}

void CSkinChannelListCtrl::SetRowImage(int nRow, int nImage) {
  if (CListItem* item = ItemOfRow(nRow)) item->image = nImage;
}

BOOL CSkinChannelListCtrl::IsChannelRow(int nRow) { return IsChannelImage(GetRowImage(nRow)); }

// Asks the control, not the row list. A failed query also gives 0, which is a channel image, so
// the result alone does not prove that the row exists.
int CSkinChannelListCtrl::QueryImage(int nRow) {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = nRow;
  return GetItem(&item) ? item.iImage : 0;
}

void CSkinChannelListCtrl::OnHotRowChanged(int oldRow, int newRow) {
  // A negative row means none. The old row is restored before the new one is marked, so the same
  // row passed twice ends up hovered.
  if (oldRow >= 0 && IsChannelRow(oldRow)) SetRowImage(oldRow, PlainImage(GetRowImage(oldRow)));
  if (newRow >= 0 && IsChannelRow(newRow)) SetRowImage(newRow, HoveredImage(GetRowImage(newRow)));
}

void CSkinChannelListCtrl::RefreshHotRow() {
  if (m_nHotRow < 0) return;
  // Marks the row again in case its image has been set anew since the pointer came to it.
  if (IsChannelRow(m_nHotRow)) SetRowImage(m_nHotRow, HoveredImage(GetRowImage(m_nHotRow)));
  RedrawRow(m_nHotRow);
}

void CSkinChannelListCtrl::SelectRow(int nRow, BOOL bEnsureVisible) {
  if (nRow >= GetItemCount() || nRow < 0) return;
  SelectState(nRow, TRUE);
  RedrawRow(nRow);
  if (bEnsureVisible && !IsRowVisible(nRow)) {
    // Aims for the middle of the page: row 50 with 20 rows a page asks for top row 40.
    SetTopRow(nRow - GetCountPerPage() / 2);
    MoveThumbToTop();
  }
}

// Counts the channel rows above nRow. With rows channel, program, program, channel, row 3 is
// channel 1, while row 1 gives -1 because it is no channel.
int CSkinChannelListCtrl::ChannelIndexFromRow(int nRow) {
  int channels = 0;
  for (int row = 0; row < GetItemCount(); ++row) {
    const bool channel = IsChannelRow(row);
    if (row == nRow) return channel ? channels : -1;
    if (channel) ++channels;
  }
  return -1;
}

// The inverse of ChannelIndexFromRow: in that example channel 1 gives row 3. An index outside the
// list gives -1.
int CSkinChannelListCtrl::RowFromChannelIndex(int nChannel) {
  int channels = 0;
  for (int row = 0; row < GetItemCount(); ++row) {
    if (!IsChannelRow(row)) continue;
    if (channels == nChannel) return row;
    ++channels;
  }
  return -1;
}

// The search includes nRow itself, so a channel row finds itself and a program row finds the
// channel it stands under. A row past the end starts from the last one.
int CSkinChannelListCtrl::FindChannelRowAbove(int nRow) {
  for (int row = std::min(nRow, GetItemCount() - 1); row >= 0; --row)
    if (IsChannelRow(row)) return row;
  return -1;
}

// Gives -1 at the end of the list or when the next row is already another channel.
int CSkinChannelListCtrl::GetFollowingProgramRow(int nRow) {
  const int next = nRow + 1;
  return next < GetItemCount() && !IsChannelRow(next) ? next : -1;
}

// ---- Clicks -----------------------------------------------------------------

LRESULT CSkinChannelListCtrl::OnLButtonDown(WPARAM, LPARAM lParam) {
  const int row = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  // Kept for OnClickTimer, as the timer message carries no position.
  m_nClickedRow = row;
  if (IsChannelImage(QueryImage(row))) {
    // The click is reported only after this delay; a double click within it stops the timer and is
    // reported alone. The channel row is not selected here.
    SetTimer(kClickTimer, kClickDelayMs, nullptr);
  } else {
    DeselectAll();
    SelectState(row, TRUE);
  }
  SetFocus();
  return 0;
}

LRESULT CSkinChannelListCtrl::OnClickTimer(WPARAM wParam, LPARAM lParam) {
  // Other timers belong to the base class and must still reach it.
  if (wParam != kClickTimer) return CSkinRowListCtrl::OnTimerMessage(wParam, lParam);
  // Windows timers repeat, so without this the click would be posted again and again.
  KillTimer(kClickTimer);
  const int image = QueryImage(m_nClickedRow);
  if (image == 0 || image == 1) GetParent()->PostMessage(WM_CHLIST_CLICK, (WPARAM)m_nClickedRow, 0);
  else if (image == 2 || image == 3) GetParent()->PostMessage(WM_CHLIST_CLICK2, (WPARAM)m_nClickedRow, 0);
  SetFocus();
  return 0;
}

LRESULT CSkinChannelListCtrl::OnLButtonDblClk(WPARAM, LPARAM lParam) {
  KillTimer(kClickTimer);
  const int row = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  GetParent()->PostMessage(WM_CHLIST_DBLCLK, (WPARAM)row, 0);
  return 0;
}

LRESULT CSkinChannelListCtrl::OnRButtonDown(WPARAM, LPARAM lParam) {
  CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const int row = HitTest(point);
  // Tested before the image is queried, since a failed query would pass for channel image 0.
  if (row == -1) return 0;
  LVITEM item{};
  item.mask = LVIF_IMAGE | LVIF_STATE;
  item.iItem = row;
  item.stateMask = LVIS_SELECTED;
  const int image = GetItem(&item) ? item.iImage : 0;
  ::ClientToScreen(m_hWnd, &point);
  DeselectAll();
  SelectState(row, TRUE);
  // Sent, not posted: lParam points to a local variable, valid only until this call returns. The
  // point is in screen coordinates by now.
  if (IsChannelImage(image)) GetParent()->SendMessage(WM_CHLIST_CHANNELMENU, (WPARAM)row, (LPARAM)&point);
  else if (image == 4 || image == 5) GetParent()->SendMessage(WM_CHLIST_PROGRAMMENU, (WPARAM)row, (LPARAM)&point);
  return 0;
}
