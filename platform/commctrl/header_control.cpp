/*
 * Runs a row of column captions: it stores items, paints them, and turns mouse input into resizing
 * and clicks, telling the parent through WM_NOTIFY. Items live in m_items by index, while m_order
 * lists those indexes from left to right and must stay a permutation of 0 to n - 1; painting, hit
 * testing and item rectangles walk m_order and add up widths. A press starts either a divider drag
 * (m_tracking) or a button press (m_pressed), each negative when idle, and holds the mouse capture
 * until release or until the capture is lost.
 */
#include "commctrl/header_control.h"

#include <algorithm>
#include <utility>

#include "commctrl/classic_look.h"
#include "display/paint.h"
#include "gdi/gdi.h"
#include "user/input.h"

namespace pelko::commctrl {

namespace {

// How far either side of a divider a press still grabs it.
constexpr int kDividerGrip = 4;
// Space between an item's edge and its text.
constexpr int kTextMargin = 6;

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

HeaderControl::HeaderControl(HWND window, const CREATESTRUCTW&) : ControlBase(window) {}

void HeaderControl::Register() {
  // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive, and a double-click on a divider could not
  // be reported.
  RegisterControlClass(WC_HEADERW, ControlWindowProc<HeaderControl>, CS_DBLCLKS);
}

int HeaderControl::Height() const {
  HDC dc = GetDC(m_hWnd);
  TEXTMETRICW tm{};
  {
    // The inner block ends this object, and so restores the old font, before ReleaseDC.
    SelectFont font(dc, Font());
    GetTextMetricsW(dc, &tm);
  }
  ReleaseDC(m_hWnd, dc);
  return tm.tmHeight + 7;
}

// Takes over just the fields named in the mask, so a partial update leaves the rest alone; a
// negative width becomes 0.
void HeaderControl::Apply(Item& item, const HDITEMW& from) {
  if (from.mask & HDI_WIDTH) item.width = std::max(0, from.cxy);
  if ((from.mask & HDI_TEXT) && from.pszText) item.text = from.pszText;
  if (from.mask & HDI_FORMAT) item.format = from.fmt;
  if (from.mask & HDI_LPARAM) item.lParam = from.lParam;
}

int HeaderControl::InsertItem(int index, const HDITEMW& from) {
  if (index < 0) return -1;
  index = std::min(index, (int)m_items.size());
  Item item;
  Apply(item, from);
  m_items.insert(m_items.begin() + index, item);
  // Indexes at or above the new one move up before it is added, which keeps m_order a permutation.
  // With order 0 1 2, inserting at index 1 with iOrder 0 gives 0 2 3, then 1 0 2 3.
  for (int& i : m_order)
    if (i >= index) ++i;
  int position = (from.mask & HDI_ORDER) ? std::clamp(from.iOrder, 0, (int)m_order.size()) : (int)m_order.size();
  m_order.insert(m_order.begin() + position, index);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return index;
}

BOOL HeaderControl::DeleteItem(int index) {
  if (index < 0 || index >= (int)m_items.size()) return FALSE;
  m_items.erase(m_items.begin() + index);
  // The search succeeds because m_order is a permutation; higher indexes then close the gap.
  // Deleting 0 from order 2 0 1 leaves 2 1, then 1 0.
  m_order.erase(std::find(m_order.begin(), m_order.end(), index));
  for (int& i : m_order)
    if (i > index) --i;
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

BOOL HeaderControl::GetItem(int index, HDITEMW& item) const {
  if (index < 0 || index >= (int)m_items.size()) return FALSE;
  const Item& from = m_items[(size_t)index];
  if (item.mask & HDI_WIDTH) item.cxy = from.width;
  if ((item.mask & HDI_TEXT) && item.pszText && item.cchTextMax > 0) {
    // Leaves room for the NUL: a buffer of 5 gets at most 4 characters.
    const size_t n = std::min(from.text.size(), (size_t)item.cchTextMax - 1);
    std::copy_n(from.text.begin(), n, item.pszText);
    item.pszText[n] = 0;
  }
  if (item.mask & HDI_FORMAT) item.fmt = from.format;
  if (item.mask & HDI_LPARAM) item.lParam = from.lParam;
  if (item.mask & HDI_ORDER) item.iOrder = (int)(std::find(m_order.begin(), m_order.end(), index) - m_order.begin());
  return TRUE;
}

BOOL HeaderControl::SetItem(int index, const HDITEMW& from) {
  if (index < 0 || index >= (int)m_items.size()) return FALSE;
  HDITEMW changing = from;
  // A nonzero answer from the parent vetoes the change before anything is stored.
  if (NotifyItem(HDN_ITEMCHANGINGW, index, 0, &changing)) return FALSE;
  Apply(m_items[(size_t)index], from);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  NotifyItem(HDN_ITEMCHANGEDW, index, 0, &changing);
  return TRUE;
}

// Adds up widths in display order: with widths 50, 30, 40 and order 2 0 1, item 0 spans x 40 to
// 90. An index not in m_order gives an empty rectangle.
RECT HeaderControl::ItemRect(int index) const {
  RECT client;
  GetClientRect(m_hWnd, &client);
  int x = 0;
  for (int item : m_order) {
    const int width = m_items[(size_t)item].width;
    if (item == index) return RECT{x, 0, x + width, client.bottom};
    x += width;
  }
  return RECT{0, 0, 0, 0};
}

int HeaderControl::HitTest(POINT point, UINT& flags) const {
  RECT client;
  GetClientRect(m_hWnd, &client);
  flags = 0;
  if (point.y < 0) flags |= HHT_ABOVE;
  if (point.y >= client.bottom) flags |= HHT_BELOW;
  if (point.x < 0) flags |= HHT_TOLEFT;
  if (flags) return -1;
  // A divider wins over the item body; of two dividers in reach, the right one.
  int x = 0, found = -1;
  for (int item : m_order) {
    x += m_items[(size_t)item].width;
    // Because the last match wins, a column dragged to zero width, whose divider lies on its left
    // neighbour's, can be pulled open again. A divider at 100 is grabbed from 96 to 104.
    if (std::abs(point.x - x) <= kDividerGrip) found = item;
  }
  if (found >= 0) {
    flags = HHT_ONDIVIDER;
    return found;
  }
  x = 0;
  for (int item : m_order) {
    const int width = m_items[(size_t)item].width;
    if (point.x >= x && point.x < x + width) {
      flags = HHT_ONHEADER;
      return item;
    }
    x += width;
  }
  flags = point.x >= client.right ? HHT_TORIGHT : HHT_NOWHERE;
  return -1;
}

// Computes where the header should go without moving it; the caller applies the position. A
// 13-pixel font gives a height of 20, so a rectangle with top 0 comes back with top 20.
void HeaderControl::Layout(HDLAYOUT& layout) const {
  const int height = (Style() & HDS_HIDDEN) ? 0 : Height();
  WINDOWPOS& pos = *layout.pwpos;
  pos.hwnd = m_hWnd;
  pos.hwndInsertAfter = nullptr;
  pos.x = layout.prc->left;
  pos.y = layout.prc->top;
  pos.cx = layout.prc->right - layout.prc->left;
  pos.cy = height;
  pos.flags = SWP_NOZORDER | SWP_NOACTIVATE;
  layout.prc->top += height;
}

LRESULT HeaderControl::NotifyItem(UINT code, int index, int button, HDITEMW* item) const {
  NMHEADERW header{};
  header.iItem = index;
  header.iButton = button;
  header.pitem = item;
  return Notify(code, &header.hdr);
}

void HeaderControl::PaintItem(HDC dc, int index, const RECT& rect) const {
  // Index -1 stands for the empty strip after the last item; the first test keeps it from matching
  // m_pressed, which is also -1 when nothing is pressed.
  const bool pressed = index >= 0 && index == m_pressed;
  FillSysColor(dc, rect, COLOR_BTNFACE);
  RECT inside = DrawEdge3d(dc, rect, pressed ? Edge::SunkenThin : Edge::RaisedThin);
  if (index < 0) return;
  const Item& item = m_items[(size_t)index];
  inside.left += kTextMargin;
  inside.right -= kTextMargin;
  if (pressed) OffsetRect(&inside, 1, 1);
  const int justify = item.format & HDF_JUSTIFYMASK;
  const UINT align = justify == HDF_RIGHT ? DT_RIGHT : justify == HDF_CENTER ? DT_CENTER : DT_LEFT;
  DrawLabel(dc, item.text, inside, align | DT_VCENTER | DT_END_ELLIPSIS, GetSysColor(COLOR_BTNTEXT));
}

void HeaderControl::Paint(HDC dc) {
  RECT client;
  GetClientRect(m_hWnd, &client);
  SelectFont font(dc, Font());
  int x = 0;
  for (int item : m_order) {
    const RECT rect{x, 0, x + m_items[(size_t)item].width, client.bottom};
    if (rect.right > rect.left) PaintItem(dc, item, rect);
    x = rect.right;
  }
  // Filling the remainder gets the whole client area painted, which is why WM_ERASEBKGND can
  // answer TRUE without erasing.
  if (x < client.right) PaintItem(dc, -1, RECT{x, 0, client.right, client.bottom});
}

void HeaderControl::BeginTrack(int index, POINT point) {
  HDITEMW item{HDI_WIDTH};
  item.cxy = m_items[(size_t)index].width;
  if (NotifyItem(HDN_BEGINTRACKW, index, 0, &item)) return;
  m_tracking = index;
  // Remembers how far the press was from the divider so that the edge does not jump: a divider at
  // 100 pressed at 103 gives 3, and a move to 123 puts it at 120.
  m_trackOffset = point.x - ItemRect(index).right;
  SetCapture(m_hWnd);
}

void HeaderControl::Track(POINT point) {
  const int index = m_tracking;
  const int width = std::max(0, point.x - m_trackOffset - (int)ItemRect(index).left);
  if (width == m_items[(size_t)index].width) return;
  HDITEMW item{HDI_WIDTH};
  item.cxy = width;
  if (NotifyItem(HDN_TRACKW, index, 0, &item)) {
    // The refused width has not been stored, so the end notice carries the last accepted one.
    EndTrack(point);
    return;
  }
  m_items[(size_t)index].width = width;
  InvalidateRect(m_hWnd, nullptr, TRUE);
  NotifyItem(HDN_ITEMCHANGEDW, index, 0, &item);
}

void HeaderControl::EndTrack(POINT) {
  // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED at once, and its handler would
  // otherwise end the drag a second time.
  const int index = std::exchange(m_tracking, -1);
  if (GetCapture() == m_hWnd) ReleaseCapture();
  HDITEMW item{HDI_WIDTH};
  item.cxy = m_items[(size_t)index].width;
  NotifyItem(HDN_ENDTRACKW, index, 0, &item);
}

void HeaderControl::OnButtonDown(POINT point) {
  UINT flags = 0;
  const int index = HitTest(point, flags);
  if (index < 0) return;
  if (flags & HHT_ONDIVIDER) {
    BeginTrack(index, point);
  } else if (Style() & HDS_BUTTONS) {
    m_pressed = index;
    SetCapture(m_hWnd);
    InvalidateRect(m_hWnd, nullptr, TRUE);
  }
}

void HeaderControl::OnButtonUp(POINT point) {
  if (m_tracking >= 0) {
    Track(point);
    // Track has already ended the drag if the parent refused the final width.
    if (m_tracking >= 0) EndTrack(point);
    return;
  }
  if (m_pressed < 0) return;
  // Saved before ReleaseCapture, whose WM_CAPTURECHANGED resets m_pressed.
  const int pressed = std::exchange(m_pressed, -1);
  if (GetCapture() == m_hWnd) ReleaseCapture();
  InvalidateRect(m_hWnd, nullptr, TRUE);
  UINT flags = 0;
  // Releasing over another item, or within reach of a divider, is not a click.
  if (HitTest(point, flags) == pressed && (flags & HHT_ONHEADER)) NotifyItem(HDN_ITEMCLICKW, pressed, 0, nullptr);
}

LRESULT HeaderControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFont(message, wParam, lParam, result)) return result;
  switch (message) {
    case HDM_GETITEMCOUNT:
      return (LRESULT)m_items.size();
    case HDM_INSERTITEMW:
      return lParam ? InsertItem((int)wParam, *reinterpret_cast<const HDITEMW*>(lParam)) : -1;
    case HDM_DELETEITEM:
      return DeleteItem((int)wParam);
    case HDM_GETITEMW:
      return lParam ? GetItem((int)wParam, *reinterpret_cast<HDITEMW*>(lParam)) : FALSE;
    case HDM_SETITEMW:
      return lParam ? SetItem((int)wParam, *reinterpret_cast<const HDITEMW*>(lParam)) : FALSE;
    case HDM_LAYOUT: {
      auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
      if (layout == nullptr || layout->prc == nullptr || layout->pwpos == nullptr) return FALSE;
      Layout(*layout);
      return TRUE;
    }
    case HDM_GETITEMRECT:
      if (lParam == 0 || (int)wParam < 0 || (int)wParam >= (int)m_items.size()) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = ItemRect((int)wParam);
      return TRUE;
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (info == nullptr) return -1;
      info->iItem = HitTest(info->pt, info->flags);
      return info->iItem;
    }
    case HDM_ORDERTOINDEX:
      return (int)wParam >= 0 && (int)wParam < (int)m_order.size() ? m_order[wParam] : (LRESULT)wParam;
    case HDM_GETORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      if (out == nullptr || wParam != m_order.size()) return FALSE;
      std::copy(m_order.begin(), m_order.end(), out);
      return TRUE;
    }
    case HDM_SETORDERARRAY: {
      const auto* in = reinterpret_cast<const int*>(lParam);
      if (in == nullptr || wParam != m_order.size()) return FALSE;
      std::vector<int> order(in, in + wParam), check = order;
      // Accepts 2 0 1 but rejects 0 0 2: a duplicate or out-of-range index would break the
      // permutation that lookups into m_items rely on.
      std::sort(check.begin(), check.end());
      for (size_t i = 0; i < check.size(); ++i)
        if (check[i] != (int)i) return FALSE;
      m_order = order;
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = wParam ? (HDC)wParam : BeginPaint(m_hWnd, &ps);
      Paint(dc);
      if (!wParam) EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return TRUE;
    case WM_LBUTTONDOWN:
      OnButtonDown(PointOf(lParam));
      return 0;
    // The second press of a quick pair arrives as a double-click; away from a divider it is
    // handled as an ordinary press, so fast clicking loses none.
    case WM_LBUTTONDBLCLK: {
      UINT flags = 0;
      const int index = HitTest(PointOf(lParam), flags);
      if (index >= 0 && (flags & HHT_ONDIVIDER)) NotifyItem(HDN_DIVIDERDBLCLICKW, index, 0, nullptr);
      else OnButtonDown(PointOf(lParam));
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m_tracking >= 0) Track(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(PointOf(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      // When another window takes the capture, the drag ends at its current width; lParam is the
      // window gaining it.
      if (m_tracking >= 0 && (HWND)lParam != m_hWnd) EndTrack(POINT{});
      m_pressed = -1;
      return 0;
  }
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

}  // namespace pelko::commctrl
