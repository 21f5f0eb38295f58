/*
 * Runs a report-style list view: rows of text and images under a child header window that holds
 * the column widths and display order. WindowProc hands messages to the item, column, scrolling,
 * painting and input methods. Geometry is worked out afresh from the client area, header, font and
 * image lists, with m_top as the first visible row, so a change to these calls for
 * UpdateScrollInfo and a repaint. State flags live in m_states; contents live in m_items, or with
 * the parent in owner-data lists. Notifications run parent code that may alter the list, so
 * indices are checked again afterwards.
 */
#include "commctrl/list_view_control.h"

#include <algorithm>
#include <utility>

#include "commctrl/classic_look.h"
#include "commctrl/header.h"
#include "commctrl/header_control.h"
#include "commctrl/window_messages.h"
#include "display/paint.h"
#include "gdi/gdi.h"
#include "user/input.h"
#include "user/scroll_info.h"

namespace pelko::commctrl {

namespace {

// The bar is drawn inside the client area, so RowsRect takes this width off the rows. It also caps
// the length of the arrow buttons.
constexpr int kScrollBarWidth = 16;
// How far the pointer moves with the button held before a press becomes a drag.
constexpr int kDragDistance = 4;
// Text margins: the first column's label and the other columns.
constexpr int kLabelMargin = 2;
// Applied on both sides of a cell; the label edit box uses it as padding too.
constexpr int kSubItemMargin = 6;
// Rows scrolled per wheel notch.
constexpr int kWheelRows = 3;
// Counts the terminating zero, so ItemText returns at most 259 characters.
constexpr int kTextBuffer = 260;

// The signed macros matter while the mouse is captured: a pointer left of or above the window has
// negative coordinates.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// Masks off the other format bits first; a value that is neither right nor centre falls back to
// left.
UINT AlignOf(int format) {
  const int justify = format & LVCFMT_JUSTIFYMASK;
  return justify == LVCFMT_RIGHT ? DT_RIGHT : justify == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
}

// Copies at most size - 1 characters and ends with a zero: "abcdef" into a buffer of 4 becomes
// "abc". A null buffer or a size below 1 is left alone.
void CopyTruncated(std::u16string_view text, LPWSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  const size_t n = std::min(text.size(), (size_t)size - 1);
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = 0;
}

}  // namespace

// The header does not exist yet; WM_CREATE makes it, which is why the layout methods test m_header
// for null.
ListViewControl::ListViewControl(HWND window, const CREATESTRUCTW&)
    : ControlBase(window),
      m_textColor(GetSysColor(COLOR_WINDOWTEXT)),
      m_textBkColor(GetSysColor(COLOR_WINDOW)),
      m_bkColor(GetSysColor(COLOR_WINDOW)) {}

void ListViewControl::Register() {
  // Without CS_DBLCLKS the system would send a second WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK.
  RegisterControlClass(WC_LISTVIEWW, ControlWindowProc<ListViewControl>, CS_DBLCLKS);
}

// ---- Geometry ---------------------------------------------------------------

RECT ListViewControl::ContentRect() const {
  RECT r;
  GetClientRect(m_hWnd, &r);
  // Paint draws the sunken edge inside the client area, so those two pixels on each side are kept
  // free of content.
  const int border = (GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 2 : 0;  // WS_BORDER is the frame's
  InflateRect(&r, -border, -border);
  return r;
}

// The area left for rows once the border, a visible header and a drawn scroll bar are taken off.
RECT ListViewControl::RowsRect() const {
  RECT r = ContentRect();
  if (m_header && IsWindowVisible(m_header)) {
    RECT h;
    PelkoGetWindowRectInParent(m_header, &h);
    // The header's rectangle is in this window's coordinates, so its bottom edge is where the
    // first row starts.
    r.top = std::max(r.top, h.bottom);
  }
  if (ScrollBarDrawn()) r.right = std::max(r.left, r.right - kScrollBarWidth);
  return r;
}

// An owner-drawn list uses the height its parent measured, others the font height plus 4; taller
// images then raise it. A font 13 high gives 17, and 20 with images 20 high.
int ListViewControl::RowHeight() const {
  int height = 0;
  if (OwnerDraw() && m_measuredHeight > 0) {
    height = m_measuredHeight;
  } else {
    HDC dc = GetDC(m_hWnd);
    TEXTMETRICW tm{};
    {
      // The inner braces end the font selection before the DC is released.
      SelectFont font(dc, Font());
      GetTextMetricsW(dc, &tm);
    }
    ReleaseDC(m_hWnd, dc);
    height = tm.tmHeight + 4;
  }
  int cx = 0, cy = 0;
  if (m_images[LVSIL_SMALL] && ImageList_GetIconSize(m_images[LVSIL_SMALL], &cx, &cy)) height = std::max(height, cy);
  if (m_images[LVSIL_STATE] && ImageList_GetIconSize(m_images[LVSIL_STATE], &cx, &cy)) height = std::max(height, cy);
  // Callers divide by the row height, so it must not be zero.
  return std::max(height, 1);
}

// Counts whole rows: 100 pixels at a height of 17 give 5, and the partly visible sixth is left
// out.
int ListViewControl::CountPerPage() const {
  const RECT r = RowsRect();
  return std::max(0, (int)(r.bottom - r.top) / RowHeight());
}

// The header is the one keeper of widths, so a divider dragged by the user is picked up here
// without a copy to update.
int ListViewControl::ColumnWidth(int column) const {
  HDITEMW item{HDI_WIDTH};
  return SendMessageW(m_header, HDM_GETITEMW, (WPARAM)column, (LPARAM)&item) ? item.cxy : 0;
}

// Maps display position to column index, as the header reports it.
std::vector<int> ListViewControl::ColumnOrder() const {
  std::vector<int> order(m_columns.size());
  if (!order.empty()) SendMessageW(m_header, HDM_GETORDERARRAY, order.size(), (LPARAM)order.data());
  return order;
}

int ListViewControl::TotalWidth() const {
  int width = 0;
  for (size_t i = 0; i < m_columns.size(); ++i) width += ColumnWidth((int)i);
  return width;
}

// Zero without a state image list, so the layout of column 0 simply closes up.
int ListViewControl::StateImageWidth() const {
  int cx = 0, cy = 0;
  return m_images[LVSIL_STATE] && ImageList_GetIconSize(m_images[LVSIL_STATE], &cx, &cy) ? cx : 0;
}

int ListViewControl::SmallImageWidth() const {
  int cx = 0, cy = 0;
  return m_images[LVSIL_SMALL] && ImageList_GetIconSize(m_images[LVSIL_SMALL], &cx, &cy) ? cx : 0;
}

// Adds up widths in display order until it meets the column. Rows above m_top get a top above the
// row area: with m_top 10, height 17 and rows starting at 20, item 12 lies at 54 and item 9 at 3.
RECT ListViewControl::SubItemRect(int item, int subItem, int code) const {
  const RECT rows = RowsRect();
  const int height = RowHeight();
  const int top = rows.top + (item - m_top) * height;
  int x = rows.left;
  for (int column : ColumnOrder()) {
    const int width = ColumnWidth(column);
    if (column == subItem) {
      RECT r{x, top, x + width, top + height};
      // Column 0 alone is divided into parts; the others have just their bounds.
      if (subItem != 0 || code == LVIR_BOUNDS) return r;
      const int state = StateImageWidth(), icon = SmallImageWidth();
      if (code == LVIR_ICON) return RECT{x + state, top, std::min<LONG>(x + state + icon, r.right), top + height};
      // Column 0 holds state image, icon and label from left to right. At x 0, width 100 and both
      // images 16 wide, the icon spans 16 to 32 and the label 32 to 100. The limits keep the parts
      // inside a narrow column.
      const LONG labelLeft = std::min<LONG>(x + state + icon, r.right);
      if (code == LVIR_LABEL) return RECT{labelLeft, top, r.right, top + height};
      return RECT{x + state, top, r.right, top + height};  // LVIR_SELECTBOUNDS
    }
    x += width;
  }
  // A column that is not in the order gets an empty rectangle at the row's left edge.
  return RECT{rows.left, top, rows.left, top + height};
}

RECT ListViewControl::ItemRect(int item, int code) const {
  const RECT rows = RowsRect();
  const int height = RowHeight();
  const int top = rows.top + (item - m_top) * height;
  // The bounds cover the columns, not the window, so they can end short of or beyond the row area.
  if (code == LVIR_BOUNDS) return RECT{rows.left, top, rows.left + TotalWidth(), top + height};
  // With whole-row selection the highlight starts after the state image and runs to the end of the
  // last column.
  if (code == LVIR_SELECTBOUNDS && WholeRow()) {
    RECT r{rows.left, top, rows.left + TotalWidth(), top + height};
    r.left = SubItemRect(item, 0, LVIR_SELECTBOUNDS).left;
    return r;
  }
  return SubItemRect(item, 0, code);
}

// Fills in info and returns the item, or -1. Unless subItems or whole-row selection is on, a point
// beyond column 0 does not count as a hit.
int ListViewControl::HitTest(LVHITTESTINFO& info, bool subItems) const {
  const RECT rows = RowsRect();
  info.flags = 0;
  info.iItem = -1;
  info.iSubItem = 0;
  const POINT p = info.pt;
  if (p.y < rows.top) info.flags |= LVHT_ABOVE;
  if (p.y >= rows.bottom) info.flags |= LVHT_BELOW;
  if (p.x < rows.left) info.flags |= LVHT_TOLEFT;
  if (p.x >= rows.right) info.flags |= LVHT_TORIGHT;
  // Outside the row area the direction flags can combine, for example above and to the left, and
  // no item is looked up.
  if (info.flags) return -1;
  const int item = m_top + (p.y - rows.top) / RowHeight();
  // Empty space below the last item.
  if (!ValidItem(item)) {
    info.flags = LVHT_NOWHERE;
    return -1;
  }
  const RECT bounds = ItemRect(item, LVIR_BOUNDS);
  // Space to the right of the last column belongs to no item.
  if (p.x >= bounds.right) {
    info.flags = LVHT_NOWHERE;
    return -1;
  }
  int column = -1, x = rows.left;
  for (int c : ColumnOrder()) {
    const int width = ColumnWidth(c);
    // A column of width zero cannot match, as no x is both at or after its left edge and before
    // its right one.
    if (p.x >= x && p.x < x + width) column = c;
    x += width;
  }
  if (subItems) info.iSubItem = std::max(column, 0);
  const RECT state = SubItemRect(item, 0, LVIR_SELECTBOUNDS), icon = SubItemRect(item, 0, LVIR_ICON);
  // The select bounds begin where the state image ends, so what lies left of them in column 0 is
  // the state image.
  if (column == 0 && p.x < state.left) info.flags = LVHT_ONITEMSTATEICON;
  else if (column == 0 && p.x < icon.right && icon.right > icon.left) info.flags = LVHT_ONITEMICON;
  else if (column == 0 || WholeRow() || subItems) info.flags = LVHT_ONITEMLABEL;
  else info.flags = LVHT_NOWHERE;
  if (info.flags == LVHT_NOWHERE) return -1;
  info.iItem = item;
  return item;
}

// The header works out its own position from the content rectangle. It gets a local copy of that
// rectangle, so changes it makes there do not matter here.
void ListViewControl::LayoutHeader() {
  if (m_header == nullptr) return;
  const bool hidden = (Style() & LVS_NOCOLUMNHEADER) != 0;
  RECT content = ContentRect();
  WINDOWPOS pos{};
  HDLAYOUT layout{&content, &pos};
  SendMessageW(m_header, HDM_LAYOUT, 0, (LPARAM)&layout);
  // A hidden header is also given height 0; the row geometry leaves it out by testing its
  // visibility.
  SetWindowPos(m_header, nullptr, pos.x, pos.y, pos.cx, hidden ? 0 : pos.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | (hidden ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}

// ---- Scrolling --------------------------------------------------------------

bool ListViewControl::NeedsScrollBar() const {
  // Works out the header's bottom itself instead of calling RowsRect, because RowsRect asks
  // ScrollBarDrawn, which comes back here and would recurse without end.
  if (Style() & LVS_NOSCROLL) return false;
  RECT r = ContentRect();
  if (m_header && IsWindowVisible(m_header)) {
    RECT h;
    PelkoGetWindowRectInParent(m_header, &h);
    r.top = std::max(r.top, h.bottom);
  }
  // The bar is needed as soon as one item does not fit whole.
  return Count() > std::max(0, (int)(r.bottom - r.top) / RowHeight());
}

bool ListViewControl::ScrollBarDrawn() const { return NeedsScrollBar() && !PelkoScrollBarHidden(m_hWnd, SB_VERT); }

// The last page stays full: 100 items at 10 per page allow a top of at most 90, and a list that
// fits stays at 0.
void ListViewControl::ClampTop() {
  const int limit = std::max(0, Count() - CountPerPage());
  m_top = std::clamp(m_top, 0, limit);
}

// Needed after a change to the item count, row height or header, because m_top may have fallen out
// of range.
void ListViewControl::UpdateScrollInfo() {
  ClampTop();
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS};
  info.nMin = 0;
  // The range is inclusive. With 100 items and a page of 10, nMax is 99 and the highest position
  // 99 - 10 + 1 = 90, the same limit as in ClampTop.
  info.nMax = std::max(0, Count() - 1);
  info.nPage = (UINT)CountPerPage();
  info.nPos = m_top;
  SetScrollInfo(m_hWnd, SB_VERT, &info, FALSE);
}

// Accepts values out of range, so callers can add or subtract freely. Comparing after the clamp
// avoids a repaint when the list is already at its end.
void ListViewControl::SetTopIndex(int top) {
  const int old = m_top;
  m_top = top;
  ClampTop();
  if (m_top != old) {
    m_labelEdit.End(true);  // the box would no longer lie over its item
    InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  UpdateScrollInfo();
}

void ListViewControl::EnsureVisible(int item) {
  if (!ValidItem(item)) return;
  // At least 1, or a window lower than one row would scroll the item itself out at the top.
  const int perPage = std::max(1, CountPerPage());
  // Scrolls no further than needed: item 25 with 10 rows per page and a top of 0 moves the top to
  // 16, leaving the item in the last row.
  if (item < m_top) SetTopIndex(item);
  else if (item >= m_top + perPage) SetTopIndex(item - perPage + 1);
}

void ListViewControl::OnVScroll(int code, int position) {
  const int page = std::max(1, CountPerPage());
  switch (code) {
    case SB_LINEUP: SetTopIndex(m_top - 1); break;
    case SB_LINEDOWN: SetTopIndex(m_top + 1); break;
    case SB_PAGEUP: SetTopIndex(m_top - page); break;
    case SB_PAGEDOWN: SetTopIndex(m_top + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTopIndex(position); break;
    case SB_TOP: SetTopIndex(0); break;
    // One page past the limit or more; SetTopIndex clamps it to the last full page.
    case SB_BOTTOM: SetTopIndex(Count()); break;
    default: break;
  }
}

// Gives the place of the bar whether or not it is drawn; painting and pressing ask ScrollBarDrawn
// first.
RECT ListViewControl::ScrollBarRect() const {
  RECT r = ContentRect();
  if (m_header && IsWindowVisible(m_header)) {
    RECT h;
    PelkoGetWindowRectInParent(m_header, &h);
    r.top = std::max(r.top, h.bottom);
  }
  r.left = std::max(r.left, r.right - kScrollBarWidth);
  return r;
}

// ---- Items ------------------------------------------------------------------

int ListViewControl::InsertItem(const LVITEMW& from) {
  // Inserting makes a whole row; texts of further columns follow through SetItem.
  if (from.iItem < 0 || from.iSubItem != 0) return -1;
  // An index past the end appends.
  const int index = std::min(from.iItem, Count());
  if (!OwnerData()) {
    Item item;
    if (from.mask & LVIF_TEXT) {
      // The callback marker is a special pointer value, so it is compared as a pointer before the
      // text is read as a string.
      item.textCallback = from.pszText == LPSTR_TEXTCALLBACKW;
      if (!item.textCallback && from.pszText) item.text = from.pszText;
    }
    if (from.mask & LVIF_IMAGE) item.image = from.iImage;
    if (from.mask & LVIF_PARAM) item.lParam = from.lParam;
    m_items.insert(m_items.begin() + index, std::move(item));
  }
  const UINT state = (from.mask & LVIF_STATE) ? (from.state & from.stateMask) : 0;
  // An edit on this row or a later one is dropped, since its item index is about to shift.
  if (index <= m_labelEdit.Item()) m_labelEdit.Abandon();
  // The focus bit is held back here so that ChangeState below sees a real change, takes the focus
  // from the old item and notifies the parent.
  m_states.insert(m_states.begin() + index, state & ~LVIS_FOCUSED);
  // Shifted before ChangeState runs, which uses m_focused to find the item that loses the focus.
  // Inserting at 2 moves a focus on 3 to 4.
  if (m_focused >= index) ++m_focused;
  if (m_mark >= index) ++m_mark;
  if (state & LVIS_FOCUSED) ChangeState(index, LVIS_FOCUSED, LVIS_FOCUSED);
  UpdateScrollInfo();
  InvalidateRect(m_hWnd, nullptr, TRUE);
  if (!OwnerData()) {
    NMLISTVIEW nm{};
    nm.iItem = index;
    Notify(LVN_INSERTITEM, &nm.hdr);
  }
  return index;
}

BOOL ListViewControl::DeleteItem(int index) {
  if (!ValidItem(index)) return FALSE;
  // Done before the notification, while the indices still match the rows.
  m_labelEdit.Abandon();
  // The parent hears of the deletion while the item still exists, so it can look up the item and
  // release what lParam stands for.
  if (!OwnerData()) {
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.lParam = m_items[(size_t)index].lParam;
    Notify(LVN_DELETEITEM, &nm.hdr);
    if (!ValidItem(index)) return FALSE;  // the parent changed the list meanwhile
    m_items.erase(m_items.begin() + index);
  }
  m_states.erase(m_states.begin() + index);
  // The removed row's own focus is cleared; a focus or mark further down follows its row up by
  // one.
  if (m_focused == index) m_focused = -1;
  else if (m_focused > index) --m_focused;
  if (m_mark >= index) m_mark = m_mark == index ? -1 : m_mark - 1;
  UpdateScrollInfo();
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

BOOL ListViewControl::DeleteAllItems() {
  m_labelEdit.Abandon();
  if (!OwnerData()) {
    NMLISTVIEW nm{};
    nm.iItem = -1;
    // TRUE from the parent: it wants no LVN_DELETEITEM for each item.
    const bool quiet = Notify(LVN_DELETEALLITEMS, &nm.hdr) != 0;
    // The size is read again on each turn because the parent's handler may change the list.
    for (int i = 0; !quiet && i < (int)m_items.size(); ++i) {
      NMLISTVIEW each{};
      each.iItem = i;
      each.lParam = m_items[(size_t)i].lParam;
      Notify(LVN_DELETEITEM, &each.hdr);
    }
    m_items.clear();
  }
  // Owner-data lists are emptied here as well, since their rows exist as state entries.
  m_states.clear();
  m_focused = m_mark = -1;
  m_top = 0;
  UpdateScrollInfo();
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

// Leaves a zero-terminated text in the buffer, empty for an unknown item or a missing sub-item.
// Texts come from m_items, or by LVN_GETDISPINFOW for owner data and callback items.
void ListViewControl::FetchText(int item, int subItem, LPWSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  buffer[0] = 0;
  if (!ValidItem(item)) return;
  // The owner-data test comes first, as m_items has no entry to index in such a list.
  const bool callback = OwnerData() || (subItem == 0 && m_items[(size_t)item].textCallback);
  if (!callback) {
    const Item& it = m_items[(size_t)item];
    // Column 0 has its own field, so sub-item n is stored at subTexts[n - 1].
    if (subItem == 0) CopyTruncated(it.text, buffer, size);
    else if (subItem - 1 < (int)it.subTexts.size()) CopyTruncated(it.subTexts[(size_t)subItem - 1], buffer, size);
    return;
  }
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = item;
  info.item.iSubItem = subItem;
  // The parent is given the caller's buffer and may write straight into it.
  info.item.pszText = buffer;
  info.item.cchTextMax = size;
  info.item.lParam = ItemParam(item);
  Notify(LVN_GETDISPINFOW, &info.hdr);
  // A parent may answer with a text of its own instead of filling the buffer.
  if (info.item.pszText && info.item.pszText != buffer && info.item.pszText != LPSTR_TEXTCALLBACKW) {
    std::u16string_view own(info.item.pszText);
    CopyTruncated(own, buffer, size);
  }
  // Whatever the parent wrote, the text ends inside the buffer.
  buffer[size - 1] = 0;
}

std::u16string ListViewControl::ItemText(int item, int subItem) {
  WCHAR buffer[kTextBuffer];
  FetchText(item, subItem, buffer, kTextBuffer);
  return buffer;
}

// The stored index, or the parent's answer for owner data and callback images. The record starts
// zeroed, so image 0 results when the parent does not answer.
int ListViewControl::ItemImage(int item) {
  if (!ValidItem(item)) return 0;
  if (!OwnerData() && m_items[(size_t)item].image != I_IMAGECALLBACK) return m_items[(size_t)item].image;
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_IMAGE;
  info.item.iItem = item;
  info.item.lParam = ItemParam(item);
  Notify(LVN_GETDISPINFOW, &info.hdr);
  return info.item.iImage;
}

// Owner data keeps no lParam, so notifications for such a list carry 0.
LPARAM ListViewControl::ItemParam(int item) const {
  return !OwnerData() && ValidItem(item) ? m_items[(size_t)item].lParam : 0;
}

BOOL ListViewControl::GetItem(LVITEMW& item) {
  if (!ValidItem(item.iItem)) return FALSE;
  // State is kept here for both kinds of list, so the parent is not asked for it.
  if (item.mask & LVIF_STATE) item.state = m_states[(size_t)item.iItem] & item.stateMask;
  if (OwnerData()) {
    // Everything but the state comes from the parent, straight into the caller's record.
    const UINT asked = item.mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM);
    if (asked == 0) return TRUE;
    // Remembered because the parent may point pszText at a string of its own; the caller gets its
    // own buffer back below, with the text copied into it.
    LPWSTR buffer = item.pszText;
    const int size = item.cchTextMax;
    NMLVDISPINFOW info{};
    info.item = item;
    // The parent is asked for the missing fields alone, without the state already filled in.
    info.item.mask = asked;
    Notify(LVN_GETDISPINFOW, &info.hdr);
    if (asked & LVIF_IMAGE) item.iImage = info.item.iImage;
    if (asked & LVIF_PARAM) item.lParam = info.item.lParam;
    if ((asked & LVIF_TEXT) && buffer && size > 0) {
      if (info.item.pszText && info.item.pszText != buffer && info.item.pszText != LPSTR_TEXTCALLBACKW)
        CopyTruncated(std::u16string_view(info.item.pszText), buffer, size);
      buffer[size - 1] = 0;
      item.pszText = buffer;
    }
    return TRUE;
  }
  const Item& it = m_items[(size_t)item.iItem];
  if (item.mask & LVIF_TEXT) FetchText(item.iItem, item.iSubItem, item.pszText, item.cchTextMax);
  // Sub-items have no images of their own and report 0.
  if (item.mask & LVIF_IMAGE) item.iImage = item.iSubItem == 0 ? ItemImage(item.iItem) : 0;
  if (item.mask & LVIF_PARAM) item.lParam = it.lParam;
  return TRUE;
}

BOOL ListViewControl::SetItem(const LVITEMW& from) {
  if (!ValidItem(from.iItem) || from.iSubItem < 0) return FALSE;
  // For owner data the text, image and parameter are the parent's business; only the state below
  // is taken.
  if (!OwnerData()) {
    Item& it = m_items[(size_t)from.iItem];
    if (from.mask & LVIF_TEXT) {
      if (from.iSubItem == 0) {
        it.textCallback = from.pszText == LPSTR_TEXTCALLBACKW;
        it.text = it.textCallback || from.pszText == nullptr ? u"" : from.pszText;
      } else {
        // Grown on demand: setting sub-item 3 on an item without sub-texts makes three entries,
        // the first two empty.
        if ((int)it.subTexts.size() < from.iSubItem) it.subTexts.resize((size_t)from.iSubItem);
        it.subTexts[(size_t)from.iSubItem - 1] =
            from.pszText && from.pszText != LPSTR_TEXTCALLBACKW ? from.pszText : u"";
      }
    }
    if ((from.mask & LVIF_IMAGE) && from.iSubItem == 0) it.image = from.iImage;
    if ((from.mask & LVIF_PARAM) && from.iSubItem == 0) it.lParam = from.lParam;
  }
  if (from.mask & LVIF_STATE) ChangeState(from.iItem, from.state, from.stateMask);
  InvalidateItem(from.iItem);
  return TRUE;
}

// The path by which existing items change state. It clears competing items, asks the parent with
// LVN_ITEMCHANGING, stores the flags and reports LVN_ITEMCHANGED. Returns false if the parent
// refuses or the item is gone.
bool ListViewControl::ChangeState(int item, UINT state, UINT mask) {
  if (!ValidItem(item)) return false;
  const UINT old = m_states[(size_t)item];
  // Bits outside the mask survive: old 3 (selected and focused) with state 0 and mask 2 becomes 1,
  // focused alone.
  const UINT next = (old & ~mask) | (state & mask);
  // Nothing changes, so the parent hears nothing; repeated calls cost no notifications.
  if (next == old) return true;
  // One focused item, and one selected item in a single-selection list: the
  // others give up theirs first.
  if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED) && m_focused != item && ValidItem(m_focused))
    ChangeState(m_focused, 0, LVIS_FOCUSED);
  // The nested calls only clear bits, so they meet neither of these two conditions and go no
  // deeper.
  if ((Style() & LVS_SINGLESEL) && (next & LVIS_SELECTED) && !(old & LVIS_SELECTED))
    for (int i = NextItem(-1, LVNI_SELECTED); i >= 0; i = NextItem(i, LVNI_SELECTED))
      if (i != item) ChangeState(i, 0, LVIS_SELECTED);
  // The nested calls notified the parent, which may have removed items.
  if (!ValidItem(item)) return false;
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.uOldState = old;
  nm.uNewState = next;
  nm.uChanged = LVIF_STATE;
  nm.lParam = ItemParam(item);
  // A nonzero answer refuses the change. Items that gave up their focus or selection above stay as
  // they are now.
  if (Notify(LVN_ITEMCHANGING, &nm.hdr)) return false;
  // Checked again, because the handler for LVN_ITEMCHANGING may have shortened the list.
  if (!ValidItem(item)) return false;
  m_states[(size_t)item] = next;
  // m_focused mirrors the focus bit and has to change together with it.
  if (next & LVIS_FOCUSED) m_focused = item;
  else if (m_focused == item) m_focused = -1;
  InvalidateItem(item);
  // Built anew so that nothing the parent wrote into the first record reaches the second.
  nm = NMLISTVIEW{};
  nm.iItem = item;
  nm.uOldState = old;
  nm.uNewState = next;
  nm.uChanged = LVIF_STATE;
  nm.lParam = ItemParam(item);
  Notify(LVN_ITEMCHANGED, &nm.hdr);
  return true;
}

// Goes through ChangeState item by item, so the parent can refuse single ones.
void ListViewControl::SetItemStateAll(UINT state, UINT mask) {
  for (int i = 0; i < Count(); ++i) ChangeState(i, state, mask);
}

// Deselects the others, then selects and focuses the item. With -1 it clears the selection and
// leaves the focus where it was.
void ListViewControl::SelectOnly(int item) {
  // The search continues after i even when the parent refused to deselect it, so the loop ends.
  for (int i = NextItem(-1, LVNI_SELECTED); i >= 0; i = NextItem(i, LVNI_SELECTED))
    if (i != item) ChangeState(i, 0, LVIS_SELECTED);
  if (ValidItem(item)) ChangeState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Takes the ends in either order. Items already selected inside the range are not deselected in
// between, so they cause no notifications. The mark is left to the caller.
void ListViewControl::SelectRange(int from, int to) {
  if (from > to) std::swap(from, to);
  for (int i = NextItem(-1, LVNI_SELECTED); i >= 0; i = NextItem(i, LVNI_SELECTED))
    if (i < from || i > to) ChangeState(i, 0, LVIS_SELECTED);
  for (int i = std::max(from, 0); i <= to && i < Count(); ++i) ChangeState(i, LVIS_SELECTED, LVIS_SELECTED);
}

// Searches after start, or before it with LVNI_ABOVE, leaving start itself out; -1 therefore
// begins at item 0. Returns -1 when nothing matches.
int ListViewControl::NextItem(int start, UINT flags) const {
  const UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED);
  const bool above = (flags & LVNI_ABOVE) != 0;
  // An item must have all the wanted bits; with none wanted, the next item matches whatever its
  // state.
  auto matches = [&](int i) { return (m_states[(size_t)i] & want) == want; };
  if (above) {
    // A start beyond the end is pulled back, so the upward search begins at the last item.
    for (int i = std::min(start, Count()) - 1; i >= 0; --i)
      if (matches(i)) return i;
    return -1;
  }
  for (int i = std::max(start + 1, 0); i < Count(); ++i)
    if (matches(i)) return i;
  return -1;
}

void ListViewControl::SetItemCount(int count, DWORD flags) {
  if (count < 0) return;
  // An ordinary list takes the count as a hint for memory; its number of items stays the same.
  if (!OwnerData()) {
    m_items.reserve((size_t)count);
    return;
  }
  const int keepTop = m_top;
  if (count <= m_labelEdit.Item()) m_labelEdit.Abandon();
  // Rows that remain keep their state, and new ones start unselected and unfocused.
  m_states.resize((size_t)count, 0);
  if (m_focused >= count) m_focused = -1;
  if (m_mark >= count) m_mark = -1;
  m_top = (flags & LVSICF_NOSCROLL) ? keepTop : m_top;
  UpdateScrollInfo();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

// ---- Columns ----------------------------------------------------------------

int ListViewControl::InsertColumn(int index, const LVCOLUMNW& from) {
  if (index < 0) return -1;
  // An index past the end appends.
  index = std::min(index, (int)m_columns.size());
  Column column;
  if (from.mask & LVCF_FMT) column.format = from.fmt;
  if ((from.mask & LVCF_TEXT) && from.pszText) column.text = from.pszText;
  // Without an explicit sub-item the column's position is recorded.
  column.subItem = (from.mask & LVCF_SUBITEM) ? from.iSubItem : index;
  // The header gets its item at the same index, so a column index can be used directly in header
  // messages.
  m_columns.insert(m_columns.begin() + index, column);
  HDITEMW item{HDI_WIDTH | HDI_TEXT | HDI_FORMAT};
  item.cxy = (from.mask & LVCF_WIDTH) ? from.cx : 0;
  item.pszText = const_cast<LPWSTR>(column.text.c_str());
  item.fmt = (column.format & LVCFMT_JUSTIFYMASK) | HDF_STRING;
  if (from.mask & LVCF_ORDER) {
    // Without LVCF_ORDER the mask bit stays off, leaving the display position to the header.
    item.mask |= HDI_ORDER;
    item.iOrder = from.iOrder;
  }
  SendMessageW(m_header, HDM_INSERTITEMW, (WPARAM)index, (LPARAM)&item);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return index;
}

BOOL ListViewControl::DeleteColumn(int index) {
  if (index < 0 || index >= (int)m_columns.size()) return FALSE;
  // Removed from both sides, or the column indices here and in the header would no longer agree.
  m_columns.erase(m_columns.begin() + index);
  SendMessageW(m_header, HDM_DELETEITEM, (WPARAM)index, 0);
  for (Item& item : m_items) {
    if (index == 0) {
      // The second column's texts move into the first.
      item.text = item.subTexts.empty() ? u"" : item.subTexts.front();
      if (!item.subTexts.empty()) item.subTexts.erase(item.subTexts.begin());
    } else if (index - 1 < (int)item.subTexts.size()) {
      // Column n has its text at n - 1: with sub-texts B, C, D, deleting column 2 removes C.
      // Shorter items have nothing to remove.
      item.subTexts.erase(item.subTexts.begin() + (index - 1));
    }
  }
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

BOOL ListViewControl::GetColumn(int index, LVCOLUMNW& column) const {
  if (index < 0 || index >= (int)m_columns.size()) return FALSE;
  const Column& c = m_columns[(size_t)index];
  if (column.mask & LVCF_FMT) column.fmt = c.format;
  // Width and order are asked of the header, as the user can change them there.
  if (column.mask & LVCF_WIDTH) column.cx = ColumnWidth(index);
  if (column.mask & LVCF_TEXT) CopyTruncated(c.text, column.pszText, column.cchTextMax);
  if (column.mask & LVCF_SUBITEM) column.iSubItem = c.subItem;
  if (column.mask & LVCF_ORDER) {
    const std::vector<int> order = ColumnOrder();
    // The order maps position to column, so the position is found by searching: in {2, 0, 1},
    // column 0 is at position 1.
    column.iOrder = (int)(std::find(order.begin(), order.end(), index) - order.begin());
  }
  return TRUE;
}

BOOL ListViewControl::SetColumn(int index, const LVCOLUMNW& from) {
  if (index < 0 || index >= (int)m_columns.size()) return FALSE;
  Column& c = m_columns[(size_t)index];
  HDITEMW item{};
  if (from.mask & LVCF_FMT) {
    c.format = from.fmt;
    item.mask |= HDI_FORMAT;
    item.fmt = (c.format & LVCFMT_JUSTIFYMASK) | HDF_STRING;
  }
  if ((from.mask & LVCF_TEXT) && from.pszText) {
    c.text = from.pszText;
    item.mask |= HDI_TEXT;
    // Points at the stored copy, which outlives the message sent below.
    item.pszText = const_cast<LPWSTR>(c.text.c_str());
  }
  if (from.mask & LVCF_WIDTH) {
    item.mask |= HDI_WIDTH;
    item.cxy = from.cx;
  }
  if (from.mask & LVCF_SUBITEM) c.subItem = from.iSubItem;
  // The sub-item number is kept here alone, so a change to nothing else sends no message.
  if (item.mask) SendMessageW(m_header, HDM_SETITEMW, (WPARAM)index, (LPARAM)&item);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

// Measures with the control's font; the inner braces end its selection before the DC is released.
int ListViewControl::StringWidth(std::u16string_view text) const {
  HDC dc = GetDC(m_hWnd);
  SIZE size;
  {
    SelectFont font(dc, Font());
    size = TextExtent(dc, text);
  }
  ReleaseDC(m_hWnd, dc);
  return size.cx;
}

BOOL ListViewControl::SetColumnWidth(int index, int width) {
  if (index < 0 || index >= (int)m_columns.size()) return FALSE;
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    // Column 0 needs room for its images besides the small label margins: two images 16 wide make
    // 32 + 4 = 36.
    const int margin = index == 0 ? 2 * kLabelMargin + StateImageWidth() + SmallImageWidth() : 2 * kSubItemMargin;
    // Fitting to the header starts from the heading's width plus 12; plain autosizing starts from
    // zero.
    int widest = width == LVSCW_AUTOSIZE_USEHEADER ? StringWidth(m_columns[(size_t)index].text) + 2 * kSubItemMargin : 0;
    // Reads the text of each item, which in an owner-data list means a request to the parent per
    // row.
    for (int i = 0; i < Count(); ++i) widest = std::max(widest, StringWidth(ItemText(i, index)) + margin);
    if (width == LVSCW_AUTOSIZE_USEHEADER && index == (int)m_columns.size() - 1) {
      // The last column fills what is left of the client area.
      const RECT rows = RowsRect();
      // With 300 pixels of row area, 250 in columns and 80 of them in this one, the others take
      // 170 and this one gets at least 130.
      widest = std::max(widest, (int)(rows.right - rows.left) - (TotalWidth() - ColumnWidth(index)));
    }
    width = widest;
  }
  HDITEMW item{HDI_WIDTH};
  // Other negative widths end up as zero.
  item.cxy = std::max(0, width);
  SendMessageW(m_header, HDM_SETITEMW, (WPARAM)index, (LPARAM)&item);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

// ---- Painting ---------------------------------------------------------------

void ListViewControl::InvalidateItem(int item) {
  if (!ValidItem(item)) return;
  RECT r = ItemRect(item, LVIR_BOUNDS);
  const RECT rows = RowsRect();
  // Widened from the columns to the full row area, so space to the right of the last column is
  // repainted too.
  r.left = rows.left;
  r.right = rows.right;
  RECT visible;
  // A row scrolled out of view has no visible part and causes no repaint.
  if (IntersectRect(&visible, &r, &rows)) InvalidateRect(m_hWnd, &visible, TRUE);
}

// A drop target shows highlighted regardless of focus; a selected item does so with the focus or
// with LVS_SHOWSELALWAYS. The item must be valid.
bool ListViewControl::ShowsSelected(int item) const {
  const UINT state = m_states[(size_t)item];
  if (state & LVIS_DROPHILITED) return true;
  return (state & LVIS_SELECTED) && (m_hasFocus || (Style() & LVS_SHOWSELALWAYS));
}

void ListViewControl::DrawOwnerRow(HDC dc, int item) {
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_LISTVIEW;
  draw.CtlID = (UINT)Id();
  draw.itemID = (UINT)item;
  draw.itemAction = ODA_DRAWENTIRE;
  const UINT state = m_states[(size_t)item];
  // The parent is told of the selection even without the focus and decides itself how to show it.
  if (state & LVIS_SELECTED) draw.itemState |= ODS_SELECTED;
  if ((state & LVIS_FOCUSED) && m_hasFocus) draw.itemState |= ODS_FOCUS;
  if (!IsWindowEnabled(m_hWnd)) draw.itemState |= ODS_DISABLED;
  draw.hwndItem = m_hWnd;
  draw.hDC = dc;
  draw.rcItem = ItemRect(item, LVIR_BOUNDS);
  draw.itemData = (ULONG_PTR)ItemParam(item);
  // The parent may change fonts, colours or clipping; restoring the DC keeps that from the next
  // rows.
  const int saved = SaveDC(dc);
  SendMessageW(NotifyWindow(), WM_DRAWITEM, (WPARAM)draw.CtlID, (LPARAM)&draw);
  RestoreDC(dc, saved);
}

// Paints from back to front: background, highlight, images, texts, focus rectangle.
void ListViewControl::PaintRow(HDC dc, int item) {
  const bool selected = ShowsSelected(item);
  // A selection kept visible without the focus is shown in the button colours instead of the
  // highlight.
  const COLORREF selectedBk = GetSysColor(m_hasFocus ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  const COLORREF selectedText = GetSysColor(m_hasFocus ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  // Without a text background the control's colour is used; if that is CLR_NONE as well, what lies
  // beneath stays.
  const COLORREF textBk = m_textBkColor == CLR_NONE ? m_bkColor : m_textBkColor;
  const RECT bounds = ItemRect(item, LVIR_BOUNDS);
  if (textBk != CLR_NONE) FillSolid(dc, bounds, textBk);

  RECT highlight = WholeRow() ? ItemRect(item, LVIR_SELECTBOUNDS) : ItemRect(item, LVIR_LABEL);
  if (selected) FillSolid(dc, highlight, selectedBk);

  const UINT state = m_states[(size_t)item];
  const RECT stateRect = SubItemRect(item, 0, LVIR_BOUNDS);
  // State images count from 1, with 0 meaning none: bits 0x2000 give 2, which draws image 1 of the
  // list.
  const int stateImage = (int)((state & LVIS_STATEIMAGEMASK) >> 12);
  if (m_images[LVSIL_STATE] && stateImage > 0)
    ImageList_Draw(m_images[LVSIL_STATE], stateImage - 1, dc, stateRect.left, stateRect.top, ILD_TRANSPARENT);
  if (m_images[LVSIL_SMALL]) {
    const RECT icon = ItemRect(item, LVIR_ICON);
    // The overlay number occupies the same bits in the item state as in the draw style, so it
    // passes on without a shift.
    const UINT overlay = state & LVIS_OVERLAYMASK;
    ImageList_Draw(m_images[LVSIL_SMALL], ItemImage(item), dc, icon.left, icon.top,
                   ILD_TRANSPARENT | overlay | (selected ? ILD_BLEND50 : 0));
  }

  const std::vector<int> order = ColumnOrder();
  for (int column : order) {
    // Column 0 uses the label part, which leaves out the images drawn above.
    RECT cell = column == 0 ? ItemRect(item, LVIR_LABEL) : SubItemRect(item, column, LVIR_BOUNDS);
    const int margin = column == 0 ? kLabelMargin : kSubItemMargin;
    cell.left += margin;
    cell.right -= margin;
    // Cells outside the highlight keep the normal text colour, or they could become unreadable on
    // the plain background.
    const bool inHighlight = selected && (WholeRow() || column == 0);
    const COLORREF color = inHighlight ? selectedText : m_textColor;
    // The order comes from the header, so the index is checked against this list's own columns.
    const int format = column < (int)m_columns.size() ? m_columns[(size_t)column].format : LVCFMT_LEFT;
    DrawLabel(dc, ItemText(item, column), cell, (column == 0 ? DT_LEFT : AlignOf(format)) | DT_VCENTER | DT_END_ELLIPSIS,
              color);
  }
  // Drawn last, since the fills and texts would cover it.
  if ((state & LVIS_FOCUSED) && m_hasFocus) DrawFocusRect(dc, &highlight);
}

// Draws the bar from m_top and the counts. OnScrollBarPress and OnMouseMove repeat this geometry,
// so a change to arrows, track or thumb has to be made in all three.
void ListViewControl::PaintScrollBar(HDC dc) {
  const RECT bar = ScrollBarRect();
  // In a bar lower than 32 pixels the arrows share the height: 20 gives two of 10 and no track.
  const int arrow = std::min<int>(kScrollBarWidth, (bar.bottom - bar.top) / 2);
  const RECT up{bar.left, bar.top, bar.right, bar.top + arrow};
  const RECT down{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
  // The classic track: a checker of face and highlight, here its average.
  const COLORREF face = GetSysColor(COLOR_3DFACE), light = GetSysColor(COLOR_3DHIGHLIGHT);
  FillSolid(dc, RECT{bar.left, up.bottom, bar.right, down.top},
            RGB((GetRValue(face) + GetRValue(light)) / 2, (GetGValue(face) + GetGValue(light)) / 2,
                (GetBValue(face) + GetBValue(light)) / 2));
  DrawArrowButton(dc, up, Arrow::Up, false, true);
  DrawArrowButton(dc, down, Arrow::Down, false, true);
  const int track = (int)(down.top - up.bottom);
  const int count = std::max(1, Count()), page = CountPerPage();
  const int limit = std::max(1, count - page);
  // The thumb shows the page's share: a track of 200 with 100 items and 10 per page gives 20. It
  // is at least 8 high, and the inner maximum keeps the clamp's bounds in order on a short track.
  const int thumb = std::clamp(track * page / count, 8, std::max(8, track));
  // Scales the top index to the free track: (200 - 20) * 45 / 90 = 90 puts the thumb halfway, and
  // the last top index puts it at the end.
  const int y = (int)up.bottom + (track - thumb) * m_top / limit;
  const RECT thumbRect{bar.left, y, bar.right, y + thumb};
  FillSysColor(dc, thumbRect, COLOR_BTNFACE);
  DrawEdge3d(dc, thumbRect, Edge::Raised);
}

void ListViewControl::Paint(HDC dc) {
  SelectFont font(dc, Font());
  RECT client;
  GetClientRect(m_hWnd, &client);
  if (GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) DrawEdge3d(dc, client, Edge::Sunken);

  const RECT rows = RowsRect();
  const int saved = SaveDC(dc);
  // Keeps partly visible rows from painting over the header, border and scroll bar.
  IntersectClipRect(dc, rows.left, rows.top, rows.right, rows.bottom);
  RECT clip;
  GetClipBox(dc, &clip);
  const int height = RowHeight();
  // Skips rows above the damaged area: a clip starting 70 pixels down at a row height of 17 begins
  // 4 rows after m_top.
  const int first = m_top + std::max(0, (int)(clip.top - rows.top) / height);
  for (int item = first; item < Count(); ++item) {
    const RECT bounds = ItemRect(item, LVIR_BOUNDS);
    // Rows from here on lie below the area to repaint.
    if (bounds.top >= clip.bottom) break;
    if (OwnerDraw()) DrawOwnerRow(dc, item);
    else PaintRow(dc, item);
  }
  // The scroll bar lies outside the row area, so the clip has to go before it is painted.
  RestoreDC(dc, saved);
  if (ScrollBarDrawn()) PaintScrollBar(dc);
}

// ---- Input ------------------------------------------------------------------

void ListViewControl::NotifyActivate(UINT code, int item, int subItem, POINT point) {
  // The item may be -1 for a click on empty space; its parameter is then 0.
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.iSubItem = subItem;
  nm.ptAction = point;
  nm.lParam = ItemParam(item);
  // A negative result means the high bit is set, that is, the key is down.
  if (GetKeyState(VK_SHIFT) < 0) nm.uKeyFlags |= LVKF_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) nm.uKeyFlags |= LVKF_CONTROL;
  if (GetKeyState(VK_MENU) < 0) nm.uKeyFlags |= LVKF_ALT;
  Notify(code, &nm.hdr);
}

void ListViewControl::OnScrollBarPress(POINT point) {
  const RECT bar = ScrollBarRect();
  const int arrow = std::min<int>(kScrollBarWidth, (bar.bottom - bar.top) / 2);
  const int track = (int)(bar.bottom - bar.top) - 2 * arrow;
  const int count = std::max(1, Count()), page = CountPerPage();
  const int thumb = std::clamp(track * page / count, 8, std::max(8, track));
  // The thumb's place as PaintScrollBar draws it, so that the press is judged by what the user
  // sees.
  const int thumbTop = (int)bar.top + arrow + (track - thumb) * m_top / std::max(1, count - page);
  // Arrows scroll by a row, the track on either side of the thumb by a page, and the thumb itself
  // starts a drag.
  if (point.y < bar.top + arrow) OnVScroll(SB_LINEUP, 0);
  else if (point.y >= bar.bottom - arrow) OnVScroll(SB_LINEDOWN, 0);
  else if (point.y < thumbTop) OnVScroll(SB_PAGEUP, 0);
  else if (point.y >= thumbTop + thumb) OnVScroll(SB_PAGEDOWN, 0);
  else {
    m_thumbDrag = true;
    // Remembers where on the thumb it was gripped, so it does not jump to the pointer on the first
    // move.
    m_thumbGrab = point.y - thumbTop;
    SetCapture(m_hWnd);
  }
}

void ListViewControl::OnButtonDown(UINT keys, POINT point, bool doubleClick) {
  if (GetFocus() != m_hWnd) SetFocus(m_hWnd);
  const RECT bar = ScrollBarRect();
  // The bar is part of the client area, so it is tested before the press is taken as one on a row.
  if (ScrollBarDrawn() && PtInRect(&bar, point)) {
    OnScrollBarPress(point);
    return;
  }
  LVHITTESTINFO hit{point};
  // Sub-items are included, so a press in a further column selects its row too.
  const int item = HitTest(hit, true);
  const bool multi = !(Style() & LVS_SINGLESEL);
  if (item >= 0) {
    if (multi && (keys & MK_CONTROL)) {
      // Ctrl flips the selection of this item and leaves the others alone.
      ChangeState(item, (m_states[(size_t)item] & LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
      ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
      m_mark = item;
    } else if (multi && (keys & MK_SHIFT) && ValidItem(m_mark)) {
      // The mark stays put, so further Shift clicks stretch the range from the same starting item.
      SelectRange(m_mark, item);
      ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
      SelectOnly(item);
      m_mark = item;
    }
  } else if (!(keys & (MK_CONTROL | MK_SHIFT))) {
    // A plain click on empty space clears the selection.
    SelectOnly(-1);
  }
  if (doubleClick) NotifyActivate(NM_DBLCLK, item, hit.iSubItem, point);
  // The item may be -1; the release then still reports a click, but no drag can start.
  m_pressItem = item;
  m_pressSubItem = hit.iSubItem;
  m_pressPoint = point;
  m_pressing = true;
  // Lets the release of a double click pass without a further NM_CLICK.
  m_pressIsDoubleClick = doubleClick;
  // Capture brings the release here even when the pointer has left the window.
  SetCapture(m_hWnd);
}

void ListViewControl::OnMouseMove(UINT keys, POINT point) {
  if (m_thumbDrag) {
    const RECT bar = ScrollBarRect();
    const int arrow = std::min<int>(kScrollBarWidth, (bar.bottom - bar.top) / 2);
    const int track = (int)(bar.bottom - bar.top) - 2 * arrow;
    const int count = std::max(1, Count()), page = CountPerPage();
    const int thumb = std::clamp(track * page / count, 8, std::max(8, track));
    // At least 1, as it is the divisor below.
    const int travel = std::max(1, track - thumb);
    const int offset = point.y - m_thumbGrab - ((int)bar.top + arrow);
    // Reverses the thumb formula with rounding: offset 90 on a travel of 180 over 90 positions
    // gives (8100 + 90) / 180 = 45. Positions beyond the ends are clamped by SetTopIndex.
    OnVScroll(SB_THUMBTRACK, (offset * std::max(0, count - page) + travel / 2) / travel);
    return;
  }
  if (!m_pressing || !(keys & MK_LBUTTON) || m_pressItem < 0) return;
  // The pointer has to move more than 4 pixels along one axis, so a shaky click remains a click.
  if (std::abs(point.x - m_pressPoint.x) <= kDragDistance && std::abs(point.y - m_pressPoint.y) <= kDragDistance)
    return;
  // The press became a drag: the parent hears LVN_BEGINDRAG and no click.
  m_pressing = false;
  // m_pressing is already false here, so the resulting WM_CAPTURECHANGED finds no press to cancel.
  if (GetCapture() == m_hWnd) ReleaseCapture();
  NMLISTVIEW nm{};
  nm.iItem = m_pressItem;
  nm.iSubItem = m_pressSubItem;
  // The drag is reported from where the button went down, not from where the threshold was passed.
  nm.ptAction = m_pressPoint;
  nm.lParam = ItemParam(m_pressItem);
  Notify(LVN_BEGINDRAG, &nm.hdr);
}

void ListViewControl::OnButtonUp(POINT point) {
  if (m_thumbDrag) {
    m_thumbDrag = false;
    if (GetCapture() == m_hWnd) ReleaseCapture();
    return;
  }
  // Either no press began here, or a drag or lost capture has ended it, so no click is reported.
  if (!m_pressing) return;
  m_pressing = false;
  if (GetCapture() == m_hWnd) ReleaseCapture();
  if (!m_pressIsDoubleClick) NotifyActivate(NM_CLICK, m_pressItem, m_pressSubItem, point);
}

void ListViewControl::OnKeyDown(UINT key) {
  NMLVKEYDOWN nm{};
  nm.wVKey = (WORD)key;
  // The parent hears of the key first and may change the list, so the count and focus are read
  // afterwards.
  Notify(LVN_KEYDOWN, &nm.hdr);
  if (Count() == 0) return;
  const int page = std::max(1, CountPerPage());
  // Without a focused item, the arrow and Page Up keys begin at the first row.
  const int from = ValidItem(m_focused) ? m_focused : -1;
  int to;
  switch (key) {
    case VK_UP: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: to = from + 1; break;
    // A page move keeps one row in common: from item 20 at 10 per page it goes to 11.
    case VK_PRIOR: to = from < 0 ? 0 : from - (page - 1); break;
    case VK_NEXT: to = std::max(from, 0) + (page - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count() - 1; break;
    default: return;
  }
  // Moves past either end stop at the first or last item.
  to = std::clamp(to, 0, Count() - 1);
  const bool multi = !(Style() & LVS_SINGLESEL);
  if (multi && GetKeyState(VK_SHIFT) < 0 && ValidItem(m_mark)) {
    // Shift selects from the mark, which stays where it is, to the new item.
    SelectRange(m_mark, to);
    ChangeState(to, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (multi && GetKeyState(VK_CONTROL) < 0) {
    // Ctrl moves the focus and leaves the selection as it was.
    ChangeState(to, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    SelectOnly(to);
    m_mark = to;
  }
  EnsureVisible(to);
}

// Fine wheels send parts of a notch of 120, which add up in m_wheelRest: three steps of 40 scroll
// once. A delta of -180 scrolls one notch down and keeps -60.
void ListViewControl::OnWheel(int delta) {
  m_wheelRest += delta;
  const int notches = m_wheelRest / WHEEL_DELTA;
  m_wheelRest -= notches * WHEEL_DELTA;
  if (notches) SetTopIndex(m_top - notches * kWheelRows);
}

// Asks the parent for the row height of an owner-drawn list. Without a usable answer the old value
// stays, and RowHeight falls back to the font while it is 0.
void ListViewControl::MeasureRows() {
  if (!OwnerDraw()) return;
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_LISTVIEW;
  measure.CtlID = (UINT)Id();
  HWND parent = NotifyWindow();
  if (parent && SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, (LPARAM)&measure) && measure.itemHeight > 0)
    m_measuredHeight = (int)measure.itemHeight;
}

// Runs after the parent has seen the header's own notification, and brings the list in line with
// the change.
void ListViewControl::ForwardHeaderNotify(NMHDR& header) {
  if (header.code == HDN_ITEMCHANGEDW || header.code == HDN_TRACKW || header.code == HDN_ENDTRACKW) {
    UpdateScrollInfo();
    InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  if (header.code == HDN_ITEMCLICKW) {
    NMLISTVIEW nm{};
    nm.iItem = -1;
    // Click notifications come in the larger NMHEADERW record, so the cast is made under this code
    // only. The column travels in iSubItem.
    nm.iSubItem = reinterpret_cast<NMHEADERW&>(header).iItem;
    Notify(LVN_COLUMNCLICK, &nm.hdr);
  }
}

// ---- Label editing ----------------------------------------------------------

HWND ListViewControl::EditLabel(int item) {
  // A new edit keeps the one in progress; -1 only drops it.
  if (item == -1) {
    // Ends without keeping the typed text.
    m_labelEdit.End(false);
    return nullptr;
  }
  m_labelEdit.End(true);
  // Tested after the running edit has ended, because saving it involves the parent.
  if (!ValidItem(item)) return nullptr;
  // Scrolling moves the rows and ends an open edit, so it comes before the box is placed.
  EnsureVisible(item);
  std::u16string text = ItemText(item, 0);
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_TEXT | LVIF_STATE | LVIF_PARAM;
  info.item.iItem = item;
  info.item.state = m_states[(size_t)item];
  info.item.stateMask = 0xFFFF;
  info.item.pszText = text.data();
  // Counts the terminating zero.
  info.item.cchTextMax = (int)text.size() + 1;
  info.item.lParam = ItemParam(item);
  if (Notify(LVN_BEGINLABELEDITW, &info.hdr) != 0 || !ValidItem(item)) return nullptr;  // refused
  // The box covers the label and grows to the text when it is wider.
  RECT box = ItemRect(item, LVIR_LABEL);
  const RECT rows = RowsRect();
  // Room for the text and its padding, cut off at the edge of the row area.
  box.right = std::max<LONG>(box.right, box.left + StringWidth(text) + 2 * kSubItemMargin);
  box.right = std::min(box.right, rows.right);
  // A box under 12 pixels, such as for an empty label in a narrow column, is widened to 48 if the
  // row area allows.
  if (box.right - box.left < 2 * kSubItemMargin) box.right = std::min<LONG>(rows.right, box.left + 8 * kSubItemMargin);
  return m_labelEdit.Begin(m_hWnd, item, box, text, Font());
}

// Reports the end of an edit to the parent; a null text means it was cancelled, and the parent
// sees a null pszText.
void ListViewControl::LabelEdited(int item, const std::u16string* text) {
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_TEXT | LVIF_PARAM;
  info.item.iItem = item;
  // The parent gets a copy it may write into, and what it leaves there is what is stored.
  std::u16string typed = text ? *text : std::u16string();
  info.item.pszText = text ? typed.data() : nullptr;
  info.item.cchTextMax = text ? (int)typed.size() + 1 : 0;
  info.item.lParam = ItemParam(item);
  // TRUE from the parent takes the new text; owner data keeps no texts.
  const LRESULT accepted = Notify(LVN_ENDLABELEDITW, &info.hdr);
  if (text && accepted && !OwnerData() && ValidItem(item)) {
    LVITEMW set{LVIF_TEXT, item, 0};
    set.pszText = typed.data();
    SetItem(set);
  }
  InvalidateItem(item);
}

LRESULT ListViewControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFont(message, wParam, lParam, result)) {
    if (message == WM_SETFONT) {
      // The header goes first, as its height may follow the font; the row height, layout and
      // scroll range are then worked out in that order.
      if (m_header) SendMessageW(m_header, WM_SETFONT, wParam, lParam);
      MeasureRows();
      LayoutHeader();
      UpdateScrollInfo();
    }
    return result;
  }
  switch (message) {
    case WM_CREATE:
      // Created without size or WS_VISIBLE; LayoutHeader places it and shows it unless the style
      // hides it.
      m_header = CreateWindowExW(0, WC_HEADERW, u"", WS_CHILD | HDS_BUTTONS | HDS_HORZ, 0, 0, 0, 0, m_hWnd, nullptr,
                                 nullptr, nullptr);
      MeasureRows();
      LayoutHeader();
      UpdateScrollInfo();
      return 0;
    case WM_DESTROY:
      m_labelEdit.Abandon();
      return 0;
    case WM_SIZE:
    case WM_STYLECHANGED:
      // The style may have switched the header on or off, so it is laid out before the scroll
      // range is computed.
      LayoutHeader();
      UpdateScrollInfo();
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND: {
      // Reports the background as erased without painting, so what lies beneath stays.
      if (m_bkColor == CLR_NONE) return TRUE;
      RECT client;
      GetClientRect(m_hWnd, &client);
      FillSolid((HDC)wParam, client, m_bkColor);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A DC passed in wParam belongs to the sender, so painting goes there without BeginPaint and
      // EndPaint.
      HDC dc = wParam ? (HDC)wParam : BeginPaint(m_hWnd, &ps);
      Paint(dc);
      if (!wParam) EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      m_hasFocus = message == WM_SETFOCUS;
      InvalidateRect(m_hWnd, nullptr, TRUE);
      Notify(m_hasFocus ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE:
      // Inside a dialog this keeps the arrow keys for the list instead of moving between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnButtonDown((UINT)wParam, PointOf(lParam), message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove((UINT)wParam, PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(PointOf(lParam));
      return 0;
    case WM_RBUTTONDOWN: {
      if (GetFocus() != m_hWnd) SetFocus(m_hWnd);
      LVHITTESTINFO hit{PointOf(lParam)};
      const int item = HitTest(hit, true);
      // A right press on a selected item keeps a multiple selection, so a command can apply to all
      // of it.
      if (item >= 0 && !(m_states[(size_t)item] & LVIS_SELECTED)) SelectOnly(item);
      return 0;
    }
    case WM_RBUTTONUP: {
      LVHITTESTINFO hit{PointOf(lParam)};
      const int item = HitTest(hit, true);
      NotifyActivate(NM_RCLICK, item, hit.iSubItem, PointOf(lParam));
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the press or thumb drag ends without a click.
      if ((HWND)lParam != m_hWnd) m_pressing = m_thumbDrag = false;
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_KEYDOWN:
      OnKeyDown((UINT)wParam);
      return 0;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam), (short)HIWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // Only the header's notifications pass on to this list's parent.
      if (header == nullptr || header->hwndFrom != m_header) return 0;
      // The parent hears the header directly, and its answer goes back to the header, so it can
      // refuse an action there.
      const LRESULT answer = SendMessageW(NotifyWindow(), WM_NOTIFY, wParam, lParam);
      ForwardHeaderNotify(*header);
      return answer;
    }

    case LVM_GETBKCOLOR: return m_bkColor;
    case LVM_SETBKCOLOR: m_bkColor = (COLORREF)lParam; InvalidateRect(m_hWnd, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTCOLOR: return m_textColor;
    case LVM_SETTEXTCOLOR: m_textColor = (COLORREF)lParam; InvalidateRect(m_hWnd, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTBKCOLOR: return m_textBkColor;
    case LVM_SETTEXTBKCOLOR: m_textBkColor = (COLORREF)lParam; InvalidateRect(m_hWnd, nullptr, TRUE); return TRUE;
    case LVM_GETIMAGELIST: return wParam <= LVSIL_STATE ? (LRESULT)m_images[wParam] : 0;
    case LVM_SETIMAGELIST: {
      if (wParam > LVSIL_STATE) return 0;
      // The caller gets the former list back and neither one is destroyed here. The row height may
      // follow the new images, hence the new scroll range.
      HIMAGELIST old = std::exchange(m_images[wParam], (HIMAGELIST)lParam);
      UpdateScrollInfo();
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return (LRESULT)old;
    }
    case LVM_GETITEMCOUNT: return Count();
    case LVM_INSERTITEMW: return lParam ? InsertItem(*reinterpret_cast<const LVITEMW*>(lParam)) : -1;
    case LVM_DELETEITEM: return DeleteItem((int)wParam);
    case LVM_DELETEALLITEMS: return DeleteAllItems();
    case LVM_GETITEMW: return lParam ? GetItem(*reinterpret_cast<LVITEMW*>(lParam)) : FALSE;
    case LVM_SETITEMW: return lParam ? SetItem(*reinterpret_cast<const LVITEMW*>(lParam)) : FALSE;
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (item == nullptr || !ValidItem((int)wParam) || item->pszText == nullptr || item->cchTextMax <= 0) return 0;
      // Works on a copy, so the caller's record keeps its mask and index while the text lands in
      // its buffer.
      LVITEMW get = *item;
      get.mask = LVIF_TEXT;
      get.iItem = (int)wParam;
      GetItem(get);
      return (LRESULT)std::u16string_view(item->pszText).size();
    }
    case LVM_SETITEMTEXTW: {
      auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      // An owner-data list stores no texts to set.
      if (item == nullptr || OwnerData()) return FALSE;
      LVITEMW set = *item;
      set.mask = LVIF_TEXT;
      set.iItem = (int)wParam;
      return SetItem(set);
    }
    case LVM_SETITEMSTATE: {
      auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (item == nullptr) return FALSE;
      // Index -1 addresses the whole list.
      if ((int)wParam == -1) {
        SetItemStateAll(item->state, item->stateMask);
        return TRUE;
      }
      return ValidItem((int)wParam) && ChangeState((int)wParam, item->state, item->stateMask);
    }
    case LVM_GETITEMSTATE: return ValidItem((int)wParam) ? (m_states[wParam] & (UINT)lParam) : 0;
    case LVM_SETITEMCOUNT: SetItemCount((int)wParam, (DWORD)lParam); return TRUE;
    case LVM_GETNEXTITEM: return NextItem((int)wParam, (UINT)LOWORD(lParam));
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(m_states.begin(), m_states.end(), [](UINT s) { return (s & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK: return m_mark;
    case LVM_SETSELECTIONMARK: return std::exchange(m_mark, (int)lParam);
    case LVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      // The caller passes the wanted part in rect->left, which is read before the rectangle is
      // overwritten.
      if (rect == nullptr || !ValidItem((int)wParam)) return FALSE;
      *rect = ItemRect((int)wParam, rect->left);
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      // Here rect->top carries the column and rect->left the part; the part matters for column 0
      // alone.
      if (rect == nullptr || !ValidItem((int)wParam) || rect->top < 0 || rect->top >= (int)m_columns.size())
        return FALSE;
      *rect = rect->top == 0 ? ItemRect((int)wParam, rect->left) : SubItemRect((int)wParam, rect->top, LVIR_BOUNDS);
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      return info ? HitTest(*info, message == LVM_SUBITEMHITTEST) : -1;
    }
    case LVM_GETTOPINDEX: return m_top;
    case LVM_GETCOUNTPERPAGE: return CountPerPage();
    case LVM_SCROLL:
      // The distance comes in pixels and is cut to whole rows: 40 at a height of 17 scrolls by 2.
      SetTopIndex(m_top + (int)lParam / RowHeight());
      return TRUE;
    case LVM_ENSUREVISIBLE: EnsureVisible((int)wParam); return ValidItem((int)wParam);
    case LVM_REDRAWITEMS:
      // The range includes its last item.
      for (int i = std::max((int)wParam, 0); i <= (int)lParam && i < Count(); ++i) InvalidateItem(i);
      return TRUE;
    case LVM_UPDATE: InvalidateItem((int)wParam); return TRUE;
    case LVM_GETHEADER: return (LRESULT)m_header;
    case LVM_INSERTCOLUMNW: return lParam ? InsertColumn((int)wParam, *reinterpret_cast<const LVCOLUMNW*>(lParam)) : -1;
    case LVM_DELETECOLUMN: return DeleteColumn((int)wParam);
    case LVM_GETCOLUMNW: return lParam ? GetColumn((int)wParam, *reinterpret_cast<LVCOLUMNW*>(lParam)) : FALSE;
    case LVM_SETCOLUMNW: return lParam ? SetColumn((int)wParam, *reinterpret_cast<const LVCOLUMNW*>(lParam)) : FALSE;
    case LVM_GETCOLUMNWIDTH: return (int)wParam >= 0 && (int)wParam < (int)m_columns.size() ? ColumnWidth((int)wParam) : 0;
    // The sign has to survive the 16-bit word, because the autosize requests are negative values.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth((int)wParam, (short)LOWORD(lParam));
    case LVM_GETCOLUMNORDERARRAY: return SendMessageW(m_header, HDM_GETORDERARRAY, wParam, lParam);
    case LVM_SETCOLUMNORDERARRAY: {
      const LRESULT ok = SendMessageW(m_header, HDM_SETORDERARRAY, wParam, lParam);
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return ok;
    }
    case LVM_GETSTRINGWIDTHW: return lParam ? StringWidth((LPCWSTR)lParam) : 0;
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return m_exStyle;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      // A mask of zero means the whole style is replaced; otherwise bits outside the mask are
      // kept.
      const DWORD mask = wParam ? (DWORD)wParam : 0xFFFFFFFF;
      const DWORD old = m_exStyle;
      m_exStyle = (m_exStyle & ~mask) | ((DWORD)lParam & mask);
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return old;
    }
    case LVM_GETEDITCONTROL: return (LRESULT)m_labelEdit.Window();
    case LVM_EDITLABELW: return (LRESULT)EditLabel((int)wParam);
  }
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

}  // namespace pelko::commctrl
