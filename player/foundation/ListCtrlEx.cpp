/*
 * Draws a report list's rows through owner drawing: a row's WM_DRAWITEM comes back through
 * OnChildNotify to DrawItem, which paints images, column texts and one highlight across them. The
 * key, plain click and focus handlers let the control act first through Default, then tell the
 * parent or invalidate rows. m_bWholeRow goes with the LVS_OWNERDRAWFIXED style and gates the
 * extra repainting, m_bClientWidthSel stretches the highlight, and m_clrTextBk fills the
 * unselected rows.
 */
#include "ListCtrlEx.h"

#include <algorithm>
#include <vector>

#include "display/window_update_lock.h"

IMPLEMENT_DYNCREATE(CListCtrlEx, CListCtrl)

BEGIN_MESSAGE_MAP(CListCtrlEx, CListCtrl)
ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
ON_MESSAGE(WM_SETFOCUS, OnSetFocusMessage)
ON_MESSAGE(WM_KILLFOCUS, OnKillFocusMessage)
ON_MESSAGE(LVM_SETTEXTBKCOLOR, OnSetTextBkColor)
ON_MESSAGE(WM_PAINT, OnPaintMessage)
END_MESSAGE_MAP()

CListCtrlEx::CListCtrlEx() : m_clrTextBk(GetSysColor(COLOR_WINDOW)) {}

CListCtrlEx::~CListCtrlEx() = default;

BOOL CListCtrlEx::PreCreateWindow(CREATESTRUCT& cs) {
  // The view types are values of one bit field, not separate flags, so the whole field is cleared
  // before LVS_REPORT is put in.
  cs.style = (cs.style & ~(LVS_TYPEMASK | LVS_SMALLICON)) | LVS_REPORT | LVS_OWNERDRAWFIXED;
  m_bWholeRow = TRUE;
  return CListCtrl::PreCreateWindow(cs);
}

BOOL CListCtrlEx::SetWholeRowSelect(BOOL bOn) {
  // Locked, so that the rows are not drawn once in each look.
  const BOOL locked = ::LockWindowUpdate(m_hWnd);
  m_bWholeRow = bOn;
  const DWORD style = GetStyle();
  const DWORD wanted = bOn ? (style | LVS_OWNERDRAWFIXED) : (style & ~LVS_OWNERDRAWFIXED);
  const BOOL changed = wanted != style;
  if (changed) {
    ModifyStyle(bOn ? 0 : LVS_OWNERDRAWFIXED, bOn ? LVS_OWNERDRAWFIXED : 0);
    if ((wanted & LVS_TYPEMASK) == LVS_REPORT) Invalidate();
  }
  // Only one window in the system can be locked at a time. Unlocking after a failed lock would
  // release somebody else's.
  if (locked) ::LockWindowUpdate(nullptr);
  return changed;
}

void CListCtrlEx::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
  const int item = (int)lpDrawItemStruct->itemID;
  // The colours and background mode set below are undone by RestoreDC, so they do not leak into
  // whatever is drawn next with this DC.
  const int saved = dc->SaveDC();
  LVITEM info{};
  info.mask = LVIF_IMAGE | LVIF_STATE;
  info.iItem = item;
  // This mask also brings back the overlay and state image indexes, which sit in the state's upper
  // bits and are needed for the images below.
  info.stateMask = 0xFFFF;
  GetItem(&info);
  const bool hasFocus = ::GetFocus() == m_hWnd;
  // A drop target is highlighted even without the focus; a selected row needs the focus or
  // LVS_SHOWSELALWAYS.
  const bool selected =
      (info.state & LVIS_DROPHILITED) || ((info.state & LVIS_SELECTED) && (hasFocus || (GetStyle() & LVS_SHOWSELALWAYS)));

  CRect bounds, label, icon, client;
  GetItemRect(item, &bounds, LVIR_BOUNDS);
  GetItemRect(item, &label, LVIR_LABEL);
  GetItemRect(item, &icon, LVIR_ICON);
  GetClientRect(&client);
  // The highlight starts at the label, so the images to its left stay outside the fill.
  // InvalidateSelectedRows cuts its rectangles at the same edge, so the two must change together.
  CRect highlight = bounds;
  highlight.left = label.left;
  if (m_bClientWidthSel && highlight.right < client.right) highlight.right = client.right;
  const int offset = dc->GetTextExtent(u" ", 1).cx * 2;

  if (selected) {
    dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
    dc->FillSolidRect(&highlight, GetSysColor(COLOR_HIGHLIGHT));
  } else {
    dc->FillSolidRect(&highlight, m_clrTextBk);
  }
  // Bits 12 to 15 hold a one-based image number, 0 meaning none: 0x2000 gives 2, and image 1 of
  // the list is drawn.
  if (CImageList* states = GetImageList(LVSIL_STATE); states && (info.state & LVIS_STATEIMAGEMASK))
    states->Draw(dc, (int)((info.state & LVIS_STATEIMAGEMASK) >> 12) - 1, bounds.TopLeft(), ILD_TRANSPARENT);
  // The overlay bits of the item state sit where the draw flags expect them, so they are passed on
  // unshifted.
  if (CImageList* small = GetImageList(LVSIL_SMALL))
    small->Draw(dc, info.iImage, icon.TopLeft(),
                ILD_TRANSPARENT | (info.state & LVIS_OVERLAYMASK) | (selected ? ILD_BLEND50 : 0));

  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  CRect first = label;
  first.right -= offset;
  // The first text is set in less on the left than on the right: with an offset of 8 it starts 3
  // pixels in and ends 8 before the label's edge.
  first.left += offset / 2 - 1;
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(GetItemText(item, 0), &first, format | DT_LEFT);
  LVCOLUMN column{};
  column.mask = LVCF_FMT | LVCF_WIDTH;
  int left = bounds.left;
  // GetColumn fails past the last column, which ends the loop. Column 0 only adds its width here,
  // as its text is already drawn from the label rectangle.
  for (int index = 0; GetColumn(index, &column); ++index) {
    if (index > 0) {
      CRect cell(left, bounds.top, left + column.cx, bounds.bottom);
      cell.DeflateRect(offset, 0);
      const UINT align = (column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? DT_RIGHT
                         : (column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER
                                                                              : DT_LEFT;
      dc->DrawText(GetItemText(item, index), &cell, format | align);
    }
    left += column.cx;
  }
  if ((info.state & LVIS_FOCUSED) && hasFocus) dc->DrawFocusRect(&highlight);
  dc->RestoreDC(saved);
}

// The parent hands each row's drawing back to the list.
BOOL CListCtrlEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  // A TRUE result and a TRUE return mark the message as handled, so it goes no further.
  if (pResult != nullptr) *pResult = TRUE;
  return TRUE;
}

void CListCtrlEx::NotifyParent() {
  // The header can live on the stack because SendMessage returns only after the parent has dealt
  // with it.
  NMHDR header{m_hWnd, (UINT_PTR)GetDlgCtrlID(), kListCtrlExMoved};
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_NOTIFY, header.idFrom, (LPARAM)&header);
}

LRESULT CListCtrlEx::OnKeyDown(WPARAM, LPARAM) {
  // The control handles the key first, so a parent that asks for the selection during the
  // notification sees the new one. The notification follows any key, even one that moved nothing.
  const LRESULT result = Default();
  NotifyParent();
  return result;
}

LRESULT CListCtrlEx::OnLButtonDown(WPARAM, LPARAM lParam) {
  // GetKeyState is negative while the key is down, so this branch is the click without ALT.
  if (::GetKeyState(VK_MENU) >= 0) {
    const LRESULT result = Default();
    NotifyParent();
    return result;
  }
  // ALT and a click: the label of the item under the pointer is edited.
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  int column = -1;
  const int item = ItemAndColumnAt(point, &column);
  if (item >= 0 && column >= 0) {
    // The list control edits a label only while it has the focus. The request is posted, so
    // editing starts after this click has been handled.
    SetFocus();
    PostMessage(LVM_EDITLABEL, (WPARAM)item, 0);
  }
  return 0;
}

int CListCtrlEx::ItemAndColumnAt(CPoint point, int* pColumn) {
  *pColumn = -1;
  int item = -1;
  CRect bounds;
  // Rows run downwards from the first visible one, so a row that starts below the point ends the
  // search.
  for (int row = GetTopIndex(); row >= 0 && row < GetItemCount() && GetItemRect(row, &bounds, LVIR_BOUNDS); ++row) {
    if (bounds.top > point.y) break;
    if (point.y < bounds.bottom) {
      item = row;
      break;
    }
  }
  if (item < 0) return -1;
  CHeaderCtrl* header = GetHeaderCtrl();
  const int columns = header != nullptr ? header->GetItemCount() : 0;
  std::vector<int> order((size_t)columns);
  if (columns > 0) header->GetOrderArray(order.data(), columns);
  int left = bounds.left;
  // Widths are added up in display order: with order 1, 0, widths of 50 for column 1 and 100 for
  // column 0, and left at 0, x = 60 falls in column 0. A point right of the columns leaves
  // *pColumn at -1 but still returns the row.
  for (int index : order) {
    const int width = GetColumnWidth(index);
    if (point.x >= left && point.x < left + width) {
      *pColumn = index;
      break;
    }
    left += width;
  }
  return item;
}

// Without LVS_SHOWSELALWAYS the selection looks different with and without the focus.
LRESULT CListCtrlEx::OnSetFocusMessage(WPARAM, LPARAM) {
  const LRESULT result = Default();
  RefreshSelectedRows();
  return result;
}

LRESULT CListCtrlEx::OnKillFocusMessage(WPARAM wParam, LPARAM) {
  const LRESULT result = Default();
  // The focus going to the label's edit box changes nothing of the rows' look.
  if (wParam == 0 || !::IsChild(m_hWnd, (HWND)wParam)) RefreshSelectedRows();
  return result;
}

void CListCtrlEx::RefreshSelectedRows() {
  if (!m_bWholeRow || (GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return;
  InvalidateSelectedRows();
}

void CListCtrlEx::InvalidateSelectedRows() {
  for (int item = GetNextItem(-1, LVNI_ALL); item >= 0; item = GetNextItem(item, LVNI_ALL)) {
    // The focused row counts even when it is not selected, because its focus rectangle comes and
    // goes with the focus.
    if (!(GetItemState(item, LVIS_SELECTED | LVIS_FOCUSED))) continue;
    CRect bounds, label;
    GetItemRect(item, &bounds, LVIR_BOUNDS);
    GetItemRect(item, &label, LVIR_LABEL);
    bounds.left = label.left;
    ::InvalidateRect(m_hWnd, &bounds, FALSE);
  }
}

// The highlight right of the columns is drawn with the rows, so that strip is painted with them.
LRESULT CListCtrlEx::OnPaintMessage(WPARAM, LPARAM) {
  CRect bounds, client, clip;
  // Row 0 tells where the columns end for all rows. An empty list has no such row, and then
  // nothing is added to the paint.
  if (m_bClientWidthSel && m_bWholeRow && (GetStyle() & LVS_TYPEMASK) == LVS_REPORT &&
      GetItemRect(0, &bounds, LVIR_BOUNDS)) {
    GetClientRect(&client);
    if (bounds.right < client.right) {
      ::GetUpdateRect(m_hWnd, &clip, FALSE);
      // Below the column header, which is a window of its own.
      LONG top = client.top;
      if (CHeaderCtrl* header = GetHeaderCtrl(); header != nullptr && header->IsWindowVisible()) {
        CRect box;
        header->GetWindowRect(&box);
        ScreenToClient(&box);
        top = std::max(top, box.bottom);
      }
      // This runs before Default, so the strip joins the area the control is about to paint. It
      // starts one pixel inside the columns, or further left if the update area does.
      const CRect strip(std::min<LONG>(bounds.right - 1, clip.left), top, client.right, client.bottom);
      ::InvalidateRect(m_hWnd, &strip, FALSE);
    }
  }
  return Default();
}

LRESULT CListCtrlEx::OnSetTextBkColor(WPARAM, LPARAM lParam) {
  // DrawItem fills the rows itself, so it needs its own copy of the colour the control is given.
  m_clrTextBk = (COLORREF)lParam;
  return Default();
}
