/*
 * Serves row text and images out of the item list on request and paints rows from the answers.
 * DrawItem calls GetItem, which leads through OnGetDispInfo to ItemOfRow and the subclass's
 * RowText. The hot and current rows are plain indexes that DrawItem compares with the row it
 * paints, so whoever changes one also redraws the rows concerned. Scrolling runs two ways: the
 * wheel and keys move the list and then the thumb, while slider messages move the list through
 * SetTopRow and leave the thumb alone. A change of row count or size must be followed by
 * UpdateSliderRange.
 */
#include "SkinRowListCtrl.h"

#include <algorithm>
#include <vector>

#include "SkinStatic.h"

namespace {

constexpr UINT_PTR kAutoScrollTimer = 1;
// Rows scrolled per wheel message, whatever the size of its delta.
constexpr int kWheelRows = 3;
constexpr int kIconLeft = 9;
// OnMouseMove asks for TME_LEAVE alone, so this time has no effect on the hot row.
constexpr DWORD kHoverTimeMs = 1;

}  // namespace

// These are raw ON_MESSAGE handlers: each returns the message's result itself and calls Default()
// when the list view should act too.
BEGIN_MESSAGE_MAP(CSkinRowListCtrl, CListCtrl)
  ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
  ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
  ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
  ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
  ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
  ON_MESSAGE(WM_TIMER, OnTimerMessage)
  ON_MESSAGE(WM_SIZE, OnSizeMessage)
  ON_MESSAGE(WM_VSCROLL, OnVScrollMessage)
  ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetDispInfo)
  ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
END_MESSAGE_MAP()

CSkinRowListCtrl::CSkinRowListCtrl(CList<CListItem>* pRows, BOOL bNumbered)
    : m_bNumbered(bNumbered), m_backBrush(::CreateSolidBrush(0xFFFFFF)), m_pRows(pRows) {}

// The slider is a child of the list window, so its window goes first, then its object, and the
// list window last.
CSkinRowListCtrl::~CSkinRowListCtrl() {
  if (m_pSlider && m_pSlider->m_hWnd != nullptr) m_pSlider->DestroyWindow();
  m_pSlider.reset();
  if (m_hWnd != nullptr) DestroyWindow();
}

// ---- Rows -------------------------------------------------------------------

CListItem* CSkinRowListCtrl::ItemOfRow(int nRow) const {
  // FindIndex gives no position for a row out of range and GetAt must not be called without one,
  // so such rows end here.
  if (m_pRows == nullptr || nRow < 0 || nRow >= m_pRows->GetCount()) return nullptr;
  // FindIndex walks the list from its head, so a lookup costs more the further down the row is.
  // The pointer leads into the owner's list and is good only while that element stays there.
  return &m_pRows->GetAt(m_pRows->FindIndex(nRow));
}

void CSkinRowListCtrl::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
  LVITEM& item = reinterpret_cast<NMLVDISPINFO*>(pNMHDR)->item;
  const CListItem* row = ItemOfRow(item.iItem);
  // One kind of data is answered per request, text before image. DrawItem therefore asks for the
  // two in separate GetItem calls.
  if (item.mask & LVIF_TEXT) {
    if (item.iSubItem == 0 && row != nullptr && item.pszText != nullptr && item.cchTextMax > 0) {
      const CString text = RowText(*row);
      // One place is kept for the closing zero: with cchTextMax 260 at most 259 characters are
      // copied, and the zero lands at index 259 at the latest.
      const int n = std::min(text.GetLength(), item.cchTextMax - 1);
      std::copy_n(static_cast<LPCTSTR>(text), n, item.pszText);
      item.pszText[n] = 0;
    }
  } else if (item.mask & LVIF_STATE) {
  } else if ((item.mask & LVIF_IMAGE) && row != nullptr) {
    item.iImage = row->image;
  }
  *pResult = 0;
}

// The list view's drags lead nowhere here.
void CSkinRowListCtrl::OnBeginDrag(NMHDR*, LRESULT* pResult) { *pResult = 0; }

int CSkinRowListCtrl::InsertRow(int nItem, int nImage) {
  const int index = CListCtrl::InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, u"", 0, 0, nImage, 0);
  // A changed count can bring the native bars back, so they are hidden before the slider takes
  // over the new range.
  HideNativeScrollBars();
  UpdateSliderRange();
  if (m_pSlider) m_pSlider->SetScrollable(Scrollable());
  return index;
}

void CSkinRowListCtrl::SetRowCount(int nRows) {
  SetItemCount(nRows);
  HideNativeScrollBars();
  UpdateSliderRange();
  if (m_pSlider) m_pSlider->SetScrollable(Scrollable());
}

// Equal counts do not scroll: if 10 rows fit, 10 rows stay still and 11 scroll. UpdateSliderRange
// draws the line at the same place.
BOOL CSkinRowListCtrl::Scrollable() { return GetItemCount() > GetCountPerPage(); }

void CSkinRowListCtrl::HideNativeScrollBars() { ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE); }

void CSkinRowListCtrl::RedrawRow(int nRow) {
  // -1 stands for no row in the hot and current indexes, so callers can pass an old index without
  // testing it.
  if (nRow >= 0) RedrawItems(nRow, nRow);
}

void CSkinRowListCtrl::SelectState(int nRow, BOOL bSelected) {
  // The mask limits the change to the selected bit; focus and other states stay as they were.
  SetItemState(nRow, bSelected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void CSkinRowListCtrl::DeselectAll() {
  // The search goes on after the row just cleared, so clearing it does not disturb the walk.
  for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
    SelectState(row, FALSE);
}

// ---- Looks ------------------------------------------------------------------

void CSkinRowListCtrl::SetRowImageList(CImageList* pImageList) { m_pRowImages = pImageList; }

// Nothing is redrawn here; the new colours show when a row is next painted.
void CSkinRowListCtrl::SetTextColors(COLORREF crText, COLORREF crCurrentText) {
  m_crText = crText;
  m_crCurrentText = crCurrentText;
}

void CSkinRowListCtrl::SetBkColors(COLORREF crBk, COLORREF crSelectedBk) {
  m_crBack = crBk;
  m_crSelectedBack = crSelectedBk;
  m_backBrush.Reset(::CreateSolidBrush(crBk));
}

void CSkinRowListCtrl::SetCurrentRowBitmap(HBITMAP hBitmap) { m_currentRowBitmap.Reset(hBitmap); }

void CSkinRowListCtrl::SetListFont(const LOGFONT* plf) {
  // Attach needs an empty CFont, so the old font goes first. With a null plf none is attached, and
  // DrawItem keeps the DC's own font.
  m_font.DeleteObject();
  if (plf != nullptr) m_font.Attach(CreateSkinFont(*plf));
}

// All rows share one height, which lets ScrollRows use the top row's height for any distance.
void CSkinRowListCtrl::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  lpMeasureItemStruct->itemHeight = kSkinListRowHeight;
}

// Paints back to front: fill, frame, current-row picture, icon, text. Each layer may cover the one
// before, so the order matters.
void CSkinRowListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  HideNativeScrollBars();
  CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
  const int row = (int)lpDrawItemStruct->itemID;
  CRect rect = lpDrawItemStruct->rcItem;
  const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) &&
                        (lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_SELECT));
  // The hot colour wins over the selected one, and that over the plain background.
  const COLORREF fill = row == m_nHotRow ? kSkinListHotFill : selected ? m_crSelectedBack : m_crBack;
  dc->FillSolidRect(&rect, fill);
  // One pixel higher, so that neighbouring rows share their black lines.
  CRect frame(rect.left, rect.top - 1, rect.right, rect.bottom);
  // A row from 50 to 75 gets its lines at 49 and 74; the row above, ending at 50, has its bottom
  // line at 49 too.
  dc->FrameRect(&frame, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  COLORREF colour = m_crText;
  if (row == m_nCurrentRow) {
    if (m_currentRowBitmap) {
      CDC picture;
      picture.CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(picture.GetSafeHdc(), m_currentRowBitmap.Get());
      // Copied unscaled over fill and frame, so under the picture neither the hot nor the selected
      // colour shows.
      dc->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &picture, 0, 0, SRCCOPY);
      ::SelectObject(picture.GetSafeHdc(), old);
    }
    colour = m_crCurrentText;
  }
  const COLORREF oldColour = dc->SetTextColor(colour);

  WCHAR buffer[260] = {};
  LVITEM text{};
  text.mask = LVIF_TEXT;
  text.iItem = row;
  text.pszText = buffer;
  text.cchTextMax = 260;
  // This comes back to OnGetDispInfo. If no item stands behind the row, nothing is written there
  // and the zeroed buffer reads as empty text.
  GetItem(&text);
  CString shown;
  // Numbers count from 1 and are padded to two places: row 0 gives " 1. " and row 9 gives "10. ".
  if (m_bNumbered) shown.Format(u"%2d. %s", row + 1, buffer);
  else shown = buffer;

  CRect textRect = rect;
  if (m_pRowImages != nullptr) {
    LVITEM image{};
    image.mask = LVIF_IMAGE;
    image.iItem = row;
    GetItem(&image);
    m_pRowImages->Draw(dc, image.iImage, CPoint(rect.left + kIconLeft, rect.top), ILD_NORMAL);
    int iconWidth = 0, iconHeight = 0;
    if (m_pRowImages->GetImageCount() == 0 || !m_pRowImages->GetImageSize(&iconWidth, &iconHeight)) iconWidth = 0;
    // With a 16-pixel icon and rect.left 0 the text starts at 25; with an empty image list it
    // starts at 9.
    textRect.left = rect.left + kIconLeft + iconWidth;
  }
  CFont* oldFont = m_font.GetSafeHandle() != nullptr ? dc->SelectObject(&m_font) : nullptr;
  // DT_NOPREFIX keeps an ampersand in a title as a character instead of underlining the next one.
  UINT format = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
  if (GetStyle() & LVS_NOLABELWRAP) format |= DT_EXPANDTABS;
  dc->DrawText(shown, &textRect, format);
  if (oldFont != nullptr) dc->SelectObject(oldFont);
  // The DC is lent by the list view, so colour, mode and font go back as they were found.
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}

// The parent hands each row's drawing and measuring back to the list.
BOOL CSkinRowListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  else if (message == WM_MEASUREITEM) MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
  else return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
  // TRUE reports the message as handled, which keeps the parent from processing it further.
  if (pResult != nullptr) *pResult = TRUE;
  return TRUE;
}

LRESULT CSkinRowListCtrl::OnEraseBkgnd(WPARAM wParam, LPARAM) {
  CRect client;
  GetClientRect(&client);
  if (m_pSlider && m_pSlider->m_hWnd != nullptr) {
    CRect slider;
    m_pSlider->GetWindowRect(&slider);
    ScreenToClient(&slider);
    // Erasing stops at the slider's left edge, so the slider is not blackened before it paints
    // itself.
    client.right = slider.left;
  }
  ::FillRect((HDC)wParam, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  return TRUE;
}

// ---- Hover ------------------------------------------------------------------

int CSkinRowListCtrl::RowFromPoint(POINT point) {
  // Starts at the top row and stops at the first row below the point. With row 10 at the top and
  // 25-pixel rows, y = 60 passes 10 and 11 and returns 12.
  for (int row = GetTopIndex(); row >= 0 && row < GetItemCount(); ++row) {
    CRect bounds;
    if (!GetItemRect(row, &bounds, LVIR_BOUNDS)) break;
    if (bounds.top > point.y) break;
    if (bounds.PtInRect(point)) return row;
  }
  return -1;
}

void CSkinRowListCtrl::OnHotRowChanged(int, int) {}

LRESULT CSkinRowListCtrl::OnMouseMove(WPARAM, LPARAM lParam) {
  const int row = RowFromPoint(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  if (row != m_nHotRow) {
    const int old = m_nHotRow;
    // Set before the hook and the redraws: DrawItem reads it, so the old row loses the hot fill
    // and the new one gains it.
    m_nHotRow = row;
    OnHotRowChanged(old, row);
    RedrawRow(old);
    RedrawRow(row);
  }
  // A leave request is used up by one WM_MOUSELEAVE. The flag saves asking again on each move, and
  // OnMouseLeave clears it.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, kHoverTimeMs};
    m_bTracking = ::TrackMouseEvent(&track);
  }
  return Default();
}

LRESULT CSkinRowListCtrl::OnMouseLeave(WPARAM, LPARAM) {
  m_bTracking = FALSE;
  const int old = m_nHotRow;
  m_nHotRow = -1;
  OnHotRowChanged(old, -1);
  RedrawRow(old);
  return 1;
}

// ---- Scrolling --------------------------------------------------------------

void CSkinRowListCtrl::MoveThumbToTop() {
  // Slider positions are top-row indexes, the same unit that UpdateSliderRange sets.
  if (m_pSlider) m_pSlider->SetThumbPos(GetTopIndex());
}

// Scroll wants pixels, so three 25-pixel rows become 75. On an empty list GetItemRect fails, the
// height is 0 and nothing moves.
void CSkinRowListCtrl::ScrollRows(int nRows, BOOL bMoveSlider) {
  CRect top;
  const int height = GetItemRect(GetTopIndex(), &top, LVIR_BOUNDS) ? top.Height() : 0;
  Scroll(CSize(0, nRows * height));
  if (bMoveSlider) MoveThumbToTop();
}

void CSkinRowListCtrl::SetTopRow(int nRow) {
  const int top = GetTopIndex();
  // The slider is left alone, since it may be the one asking; other callers add MoveThumbToTop
  // themselves.
  if (nRow != top) ScrollRows(nRow - top, FALSE);
}

BOOL CSkinRowListCtrl::IsRowVisible(int nRow) {
  const int top = GetTopIndex();
  // With top row 10 and 8 rows per page, rows 10 to 17 count as visible.
  return top <= nRow && nRow <= top + GetCountPerPage() - 1;
}

void CSkinRowListCtrl::UpdateSliderRange() {
  if (!m_pSlider) return;
  const int count = GetItemCount(), perPage = GetCountPerPage();
  // The last position is the top row at the very end: 30 rows with 8 per page give 0 to 22. When
  // all rows fit, the range is 0 to 0.
  m_pSlider->SetRange(0, count > perPage ? count - perPage : 0, FALSE);
}

CSkinListSlider* CSkinRowListCtrl::CreateScrollSlider(HBITMAP hTrack, HBITMAP hThumb, HBITMAP hUpArrow,
                                                      HBITMAP hDownArrow) {
  if (m_pSlider && m_pSlider->m_hWnd != nullptr) m_pSlider->DestroyWindow();
  BITMAP track{};
  ::GetObjectW(hTrack, sizeof track, &track);
  CRect client;
  GetClientRect(&client);
  m_pSlider = std::make_unique<CSkinListSlider>();
  // Control id 0 is what OnVScrollMessage recognises the slider by, and the track bitmap's width
  // sets the slider's width.
  m_pSlider->Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS,
                    CRect(client.right - track.bmWidth, 0, client.right, client.bottom), this, 0);
  m_pSlider->SetBitmaps(hTrack, hThumb, hUpArrow, hDownArrow);
  UpdateSliderRange();
  return m_pSlider.get();
}

int CSkinRowListCtrl::GetSliderWidth() {
  if (!m_pSlider || m_pSlider->m_hWnd == nullptr) return 0;
  CRect client;
  m_pSlider->GetClientRect(&client);
  return client.Width();
}

LRESULT CSkinRowListCtrl::OnMouseWheel(WPARAM wParam, LPARAM) {
  // The list view's own wheel handling would scroll a second time and leave the thumb behind.
  ScrollRows(GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? kWheelRows : -kWheelRows, TRUE);
  return 0;
}

// Left and right are swallowed, so they cannot scroll the list sideways.
LRESULT CSkinRowListCtrl::OnKeyDown(WPARAM wParam, LPARAM) {
  if (wParam == VK_LEFT || wParam == VK_RIGHT) return 0;
  const LRESULT result = Default();
  // This comes after Default(), since only then does GetTopIndex give the row the key led to.
  if (ThumbFollowsKey((UINT)wParam)) MoveThumbToTop();
  return result;
}

LRESULT CSkinRowListCtrl::OnVScrollMessage(WPARAM wParam, LPARAM lParam) {
  const HWND source = (HWND)lParam;
  // Native scrolling has no source window, and other controls have other ids; both keep the list
  // view's own handling.
  if (source == nullptr || ::GetDlgCtrlID(source) != 0) return Default();
  const int code = LOWORD(wParam);
  if (code != SB_THUMBTRACK && code != SB_ENDSCROLL) return 0;
  // The high word is taken as the wanted top row, not as a pixel distance.
  SetTopRow((short)HIWORD(wParam));
  return Default();
}

LRESULT CSkinRowListCtrl::OnSizeMessage(WPARAM, LPARAM) {
  // The list view takes in its new size first, as the page count read below depends on it.
  const LRESULT result = Default();
  HideNativeScrollBars();
  if (m_pSlider && m_pSlider->m_hWnd != nullptr) {
    CRect client, slider;
    GetClientRect(&client);
    m_pSlider->GetClientRect(&slider);
    // The slider keeps its width and is set against the right edge at the full new height.
    m_pSlider->MoveWindow(client.right - slider.Width(), 0, slider.Width(), client.Height(), FALSE);
    m_pSlider->SetScrollable(Scrollable());
  }
  UpdateSliderRange();
  return result;
}

// ---- Current row ------------------------------------------------------------

void CSkinRowListCtrl::SetCurrentRow(int nRow, BOOL bScrollIntoView) {
  if (nRow >= GetItemCount()) return;
  RedrawRow(m_nCurrentRow);
  if (nRow < 0) return;
  m_nCurrentRow = nRow;
  RedrawRow(nRow);
  if (bScrollIntoView && !IsRowVisible(nRow)) {
    DeselectAll();
    // Puts the row near the middle: row 40 with 8 per page gives top row 36. Near the start the
    // target may be negative, and the list simply stops at its first row.
    SetTopRow(nRow - GetCountPerPage() / 2);
    MoveThumbToTop();
  }
}

// The index itself is kept while the list is empty; only the answer is -1.
int CSkinRowListCtrl::GetCurrentRow() { return GetItemCount() == 0 ? -1 : m_nCurrentRow; }

// ---- Row-moving mode --------------------------------------------------------

LRESULT CSkinRowListCtrl::OnLButtonUp(WPARAM, LPARAM) {
  // Outside the row-moving mode a release leaves the selection as it is.
  m_bDragging = false;
  ::ReleaseCapture();
  return Default();
}

// While a drag is held above or below the list, each tick scrolls one row and takes the selected
// rows along. A timer message carries no mouse position, so the pointer is read afresh.
LRESULT CSkinRowListCtrl::OnTimerMessage(WPARAM wParam, LPARAM) {
  if (wParam != kAutoScrollTimer) return Default();
  CPoint point;
  ::GetCursorPos(&point);
  ::ScreenToClient(m_hWnd, &point);
  CRect client;
  GetClientRect(&client);
  if (m_bDragging && point.y < client.top) {
    ScrollRows(-1, TRUE);
    MoveSelectedRows(-1);
    m_nDragRow = GetTopIndex();
  } else if (m_bDragging && point.y >= client.bottom) {
    ScrollRows(1, TRUE);
    MoveSelectedRows(1);
    m_nDragRow = GetTopIndex() + GetCountPerPage() - 1;
  } else {
    // The pointer is back inside or the drag is over, so the timer ends itself.
    StopAutoScroll();
  }
  return 0;
}

void CSkinRowListCtrl::StopAutoScroll() {
  if (!m_bAutoScroll) return;
  m_bAutoScroll = false;
  KillTimer(kAutoScrollTimer);
}

// Swaps the items' contents, not the rows, so the selection and the current index have to be moved
// by hand. Swapping row 4 with delta 1 while 4 is current makes 5 current and selected.
BOOL CSkinRowListCtrl::SwapRows(int nRow, int nDelta) {
  const int target = nRow + nDelta;
  CListItem* from = ItemOfRow(nRow);
  CListItem* to = ItemOfRow(target);
  if (target < 0 || target >= GetItemCount() || from == nullptr || to == nullptr) return FALSE;
  if (m_nCurrentRow == nRow) m_nCurrentRow = target;
  else if (m_nCurrentRow == target) m_nCurrentRow = nRow;
  SelectState(nRow, FALSE);
  SelectState(target, TRUE);
  std::swap(*from, *to);
  return TRUE;
}

int CSkinRowListCtrl::MoveSelectedRows(int nDelta) {
  std::vector<int> rows;
  // Collected beforehand, because SwapRows changes the selection this search runs on.
  for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED)) rows.push_back(row);
  if (rows.empty()) return -1;
  // Moving down starts with the lowest row. For rows 3 and 4, 4 goes to 5 and then 3 to 4; the
  // other way round, the item from row 3 would be carried on to 5 and its neighbour left behind.
  if (nDelta > 0) std::reverse(rows.begin(), rows.end());
  for (int row : rows)
    if (!SwapRows(row, nDelta)) break;
  return 0;
}
