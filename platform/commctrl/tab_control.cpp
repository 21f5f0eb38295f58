/*
 * Keeps a single row of tabs and the index of the selected one, and draws them above a raised
 * frame for the page. Geometry isn't stored: RowHeight and ItemRect measure it from the font,
 * texts and images whenever it is needed, so painting, hit testing and the display area agree.
 * Clicks, arrow keys and TCM_SETCURFOCUS select through Choose, which asks and tells the parent;
 * TCM_SETCURSEL, insertion and deletion set the index without those notifications.
 */
#include "commctrl/tab_control.h"

#include <algorithm>
#include <utility>

#include "commctrl/classic_look.h"
#include "commctrl/window_messages.h"
#include "display/paint.h"
#include "gdi/gdi.h"
#include "user/input.h"

namespace pelko::commctrl {

namespace {

constexpr int kTabPadX = 6;
constexpr int kFirstTabX = 2;
// The selected tab stands out this much on three sides.
constexpr int kSelectedRise = 2;
// Between the frame of the display area and the area itself.
constexpr int kDisplayInset = 4;

// The coordinates are read as signed, which matters for screen positions left of or above the
// primary monitor.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

TabControl::TabControl(HWND window, const CREATESTRUCTW&) : ControlBase(window) {}

void TabControl::Register() { RegisterControlClass(WC_TABCONTROLW, ControlWindowProc<TabControl>, CS_DBLCLKS); }

int TabControl::RowHeight() const {
  HDC dc = GetDC(m_hWnd);
  TEXTMETRICW tm{};
  {
    SelectFont font(dc, Font());
    GetTextMetricsW(dc, &tm);
  }
  ReleaseDC(m_hWnd, dc);
  int cx = 0, cy = 0;
  if (m_images) ImageList_GetIconSize(m_images, &cx, &cy);
  // The taller of text and icon, plus 6 pixels of padding and the room the selected tab rises
  // into. A 13-pixel font without images gives 21.
  return std::max<int>(tm.tmHeight, cy) + 6 + kSelectedRise;
}

RECT TabControl::ItemRect(int index) const {
  HDC dc = GetDC(m_hWnd);
  int x = kFirstTabX;
  RECT result{0, 0, 0, 0};
  {
    SelectFont font(dc, Font());
    int cx = 0, cy = 0;
    if (m_images) ImageList_GetIconSize(m_images, &cx, &cy);
    // Each tab starts where the one before it ends, so all widths up to `index` must be measured.
    // Texts 30 and 40 wide without icons give 2 to 44 and 44 to 96. A negative index leaves the
    // rectangle empty, and one past the end yields the last tab, so callers check the range first.
    for (int i = 0; i <= index && i < (int)m_items.size(); ++i) {
      const Item& item = m_items[(size_t)i];
      const int width = TextExtent(dc, item.text).cx + 2 * kTabPadX + (m_images && item.image >= 0 ? cx + 3 : 0);
      result = RECT{x, kSelectedRise, x + width, RowHeight()};
      x += width;
    }
  }
  ReleaseDC(m_hWnd, dc);
  return result;
}

int TabControl::HitTest(POINT point) const {
  for (int i = 0; i < (int)m_items.size(); ++i) {
    RECT r = ItemRect(i);
    // The selected tab is hit in its enlarged shape, which overlaps its neighbours. Where two tabs
    // overlap the lower index wins: if tab 1 spans 44 to 96 and is selected, a point at x 43, y 10
    // still answers tab 0.
    if (i == m_selected) {
      InflateRect(&r, kSelectedRise, 0);
      r.top -= kSelectedRise;
    }
    if (PtInRect(&r, point)) return i;
  }
  return -1;
}

bool TabControl::Choose(int index) {
  // Out-of-range values are refused here, so callers can pass a missed hit test or a step beyond
  // either end. Choosing the current tab again sends no notifications.
  if (index < 0 || index >= (int)m_items.size() || index == m_selected) return false;
  // A non-zero answer from the parent vetoes the change. The index moves between the two
  // notifications, so TCM_GETCURSEL reports the old tab during this one and the new tab during
  // TCN_SELCHANGE.
  if (Notify(TCN_SELCHANGING)) return false;
  m_selected = index;
  InvalidateRect(m_hWnd, nullptr, TRUE);
  Notify(TCN_SELCHANGE);
  return true;
}

void TabControl::Adjust(bool larger, RECT& rect) const {
  // Measured from the frame's top line, which lies at row height minus 1. With a row of 21 this is
  // 24, so a window rectangle of 0, 0, 200, 100 becomes a display area of 4, 24, 196, 96; `larger`
  // reverses exactly that.
  const int top = RowHeight() + kDisplayInset - 1;
  if (larger) {
    rect.left -= kDisplayInset;
    rect.right += kDisplayInset;
    rect.top -= top;
    rect.bottom += kDisplayInset;
  } else {
    rect.left += kDisplayInset;
    rect.right -= kDisplayInset;
    rect.top += top;
    rect.bottom -= kDisplayInset;
  }
}

void TabControl::Paint(HDC dc) {
  RECT client;
  GetClientRect(m_hWnd, &client);
  FillSysColor(dc, client, COLOR_BTNFACE);
  SelectFont font(dc, Font());
  const COLORREF highlight = GetSysColor(COLOR_3DHIGHLIGHT), light = GetSysColor(COLOR_3DLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  const int row = RowHeight();
  // The frame of the display area: raised, open under the selected tab.
  const RECT frame{client.left, row - 1, client.right, client.bottom};
  DrawEdge3d(dc, frame, Edge::Raised);

  for (int i = 0; i < (int)m_items.size(); ++i) {
    RECT r = ItemRect(i);
    const bool selected = i == m_selected;
    if (selected) {
      r.left -= kSelectedRise;
      r.right += kSelectedRise;
      r.top -= kSelectedRise;
      r.bottom += 1;  // over the frame's top line
    }
    FillSysColor(dc, RECT{r.left, r.top + 1, r.right, r.bottom}, COLOR_BTNFACE);
    // Left and top in the light colours, the right side in the shadows; the
    // corners are cut by a pixel.
    FillSolid(dc, RECT{r.left, r.top + 2, r.left + 1, r.bottom}, highlight);
    FillSolid(dc, RECT{r.left + 1, r.top + 1, r.left + 2, r.top + 2}, highlight);
    FillSolid(dc, RECT{r.left + 2, r.top, r.right - 2, r.top + 1}, highlight);
    FillSolid(dc, RECT{r.left + 1, r.top + 2, r.left + 2, r.bottom}, light);
    FillSolid(dc, RECT{r.right - 2, r.top + 1, r.right - 1, r.top + 2}, dark);
    FillSolid(dc, RECT{r.right - 1, r.top + 2, r.right, r.bottom}, dark);
    FillSolid(dc, RECT{r.right - 2, r.top + 2, r.right - 1, r.bottom}, shadow);
    // The selected tab opens into the display area: no frame line under it.
    if (selected) FillSysColor(dc, RECT{r.left + 2, r.bottom - 2, r.right - 2, r.bottom + 1}, COLOR_BTNFACE);

    RECT text{r.left + kTabPadX, r.top + 1, r.right - kTabPadX, r.bottom};
    const Item& item = m_items[(size_t)i];
    // The 3-pixel gap after the icon must match the width ItemRect reserves, or the label no
    // longer fits its tab.
    if (m_images && item.image >= 0) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(m_images, &cx, &cy);
      ImageList_Draw(m_images, item.image, dc, text.left, (text.top + text.bottom - cy) / 2, ILD_TRANSPARENT);
      text.left += cx + 3;
    }
    DrawLabel(dc, item.text, text, DT_CENTER | DT_VCENTER, GetSysColor(COLOR_BTNTEXT));
    if (selected && m_hasFocus) {
      RECT focus{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2};
      DrawFocusRect(dc, &focus);
    }
  }
}

LRESULT TabControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Font messages are offered to the base first; if it takes one, its result is the answer.
  if (HandleFont(message, wParam, lParam, result)) return result;
  switch (message) {
    case TCM_GETITEMCOUNT: return (LRESULT)m_items.size();
    case TCM_INSERTITEMW: {
      auto* from = reinterpret_cast<const TCITEMW*>(lParam);
      if (from == nullptr || (int)wParam < 0) return -1;
      // An index beyond the end appends.
      const int index = std::min((int)wParam, (int)m_items.size());
      Item item;
      if ((from->mask & TCIF_TEXT) && from->pszText) item.text = from->pszText;
      if (from->mask & TCIF_IMAGE) item.image = from->iImage;
      if (from->mask & TCIF_PARAM) item.lParam = from->lParam;
      m_items.insert(m_items.begin() + index, item);
      // Keeps the same tab selected when one is inserted at or before it: selected 1, insert at 0,
      // selected 2. The first tab put into an empty control becomes the selected one.
      if (m_selected >= index) ++m_selected;
      if (m_selected < 0) m_selected = 0;
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return index;
    }
    case TCM_DELETEITEM:
      if ((int)wParam < 0 || (int)wParam >= (int)m_items.size()) return FALSE;
      m_items.erase(m_items.begin() + (int)wParam);
      // Deleting the selected tab falls back to the first one left, or to -1 when none is.
      // Deleting an earlier tab shifts the index down, so selected 2 becomes 1 after tab 0 goes.
      if (m_selected == (int)wParam) m_selected = m_items.empty() ? -1 : 0;
      else if (m_selected > (int)wParam) --m_selected;
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      m_items.clear();
      m_selected = -1;
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMW:
    case TCM_SETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (item == nullptr || (int)wParam < 0 || (int)wParam >= (int)m_items.size()) return FALSE;
      Item& it = m_items[wParam];
      if (message == TCM_GETITEMW) {
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
          // Leaves room for the terminator: a buffer of 4 receives "Gen" from "General".
          const size_t n = std::min(it.text.size(), (size_t)item->cchTextMax - 1);
          std::copy_n(it.text.begin(), n, item->pszText);
          item->pszText[n] = 0;
        }
        if (item->mask & TCIF_IMAGE) item->iImage = it.image;
        if (item->mask & TCIF_PARAM) item->lParam = it.lParam;
      } else {
        if ((item->mask & TCIF_TEXT) && item->pszText) it.text = item->pszText;
        if (item->mask & TCIF_IMAGE) it.image = item->iImage;
        if (item->mask & TCIF_PARAM) it.lParam = item->lParam;
        InvalidateRect(m_hWnd, nullptr, TRUE);
      }
      return TRUE;
    }
    case TCM_GETITEMRECT:
      if (lParam == 0 || (int)wParam < 0 || (int)wParam >= (int)m_items.size()) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = ItemRect((int)wParam);
      return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS: return m_selected;
    case TCM_SETCURSEL: {
      if ((int)wParam < 0 || (int)wParam >= (int)m_items.size()) return -1;
      // Answers the previous index and sends no notifications, so the caller has to switch pages
      // itself.
      const int old = std::exchange(m_selected, (int)wParam);
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return old;
    }
    case TCM_SETCURFOCUS: Choose((int)wParam); return 0;
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (info == nullptr) return -1;
      const int index = HitTest(info->pt);
      info->flags = index >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
      return index;
    }
    case TCM_ADJUSTRECT:
      if (lParam) Adjust(wParam != 0, *reinterpret_cast<RECT*>(lParam));
      return 0;
    case TCM_GETROWCOUNT: return 1;
    case TCM_SETIMAGELIST: {
      // The image size feeds into tab widths and row height, so a display area computed before
      // this call may no longer fit.
      HIMAGELIST old = std::exchange(m_images, (HIMAGELIST)lParam);
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return (LRESULT)old;
    }
    case TCM_GETIMAGELIST: return (LRESULT)m_images;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = wParam ? (HDC)wParam : BeginPaint(m_hWnd, &ps);
      Paint(dc);
      if (!wParam) EndPaint(m_hWnd, &ps);
      return 0;
    }
    // Paint fills the whole client area itself, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      m_hasFocus = message == WM_SETFOCUS;
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return 0;
    // Without this a dialog would use the arrow keys to move between controls, and WM_KEYDOWN
    // below would not see them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_NCHITTEST: {
      // Only the tabs are the control's: the pointer in its display area is
      // for what lies there, a sheet's page.
      POINT at = PointOf(lParam);
      // This message carries screen coordinates, unlike WM_LBUTTONDOWN, while HitTest expects
      // client ones.
      ScreenToClient(m_hWnd, &at);
      return HitTest(at) >= 0 ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_LBUTTONDOWN: {
      const int index = HitTest(PointOf(lParam));
      // Focus is taken before the selection changes, so a parent that moves the focus during
      // TCN_SELCHANGE has the last word. TCS_FOCUSNEVER overrides the other style.
      if (index >= 0 && (Style() & TCS_FOCUSONBUTTONDOWN) && !(Style() & TCS_FOCUSNEVER)) SetFocus(m_hWnd);
      Choose(index);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN key{};
      key.wVKey = (WORD)wParam;
      key.flags = (UINT)lParam;
      // The parent hears of every key, before an arrow key changes the selection. Left on the
      // first tab and Right on the last do nothing, as Choose refuses the index.
      Notify(TCN_KEYDOWN, &key.hdr);
      if (wParam == VK_LEFT) Choose(m_selected - 1);
      else if (wParam == VK_RIGHT) Choose(m_selected + 1);
      return 0;
    }
  }
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

}  // namespace pelko::commctrl
