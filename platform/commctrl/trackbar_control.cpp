/*
 * Turns window messages into slider moves and repaints, for a horizontal or a vertical bar.
 * WindowProc passes mouse, key and TBM_ messages to code that changes m_position, which is clamped
 * to the range at each change. ThumbRect maps the position to pixels and PositionAt maps pixels
 * back, both measured from ChannelRect, so a change to one needs the matching change in the other.
 * Moves by mouse or key are reported to the parent, while positions set by message are not. A drag
 * or channel press holds the mouse capture until release or loss, and either way the parent gets
 * TB_ENDTRACK.
 */
#include "commctrl/trackbar_control.h"

#include <algorithm>
#include <utility>

#include "commctrl/classic_look.h"
#include "commctrl/window_messages.h"
#include "display/paint.h"
#include "gdi/gdi.h"
#include "user/input.h"
#include "user/scroll_info.h"

namespace pelko::commctrl {

namespace {

// The classic thumb: 11 by 21 pixels with its point towards the ticks.
constexpr int kThumbBreadth = 11;
constexpr int kThumbLength = 21;
// Applies across the channel as well as at its ends; ThumbRect takes it off again to get back to
// the client edge.
constexpr int kChannelInset = 8;
constexpr int kChannelThickness = 4;
constexpr int kTickLength = 3;

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

TrackbarControl::TrackbarControl(HWND window, const CREATESTRUCTW&) : ControlBase(window) {}

void TrackbarControl::Register() {
  RegisterControlClass(TRACKBAR_CLASSW, ControlWindowProc<TrackbarControl>, 0);
}

RECT TrackbarControl::ChannelRect() const {
  RECT client;
  GetClientRect(m_hWnd, &client);
  if (Vertical()) {
    const int x = (int)client.left + kChannelInset;
    return RECT{x, client.top + kChannelInset, x + kChannelThickness, client.bottom - kChannelInset};
  }
  const int y = (int)client.top + kChannelInset;
  return RECT{client.left + kChannelInset, y, client.right - kChannelInset, y + kChannelThickness};
}

// The leading edge travels the channel length less the thumb's breadth, so at m_max the thumb ends
// flush with the channel. In a client 200 wide the channel runs from 8 to 192 and travel is 173;
// position 50 of 0 to 100 puts the left edge at 8 + 86 = 94. An empty or inverted range leaves the
// thumb at the start, without a division by zero.
RECT TrackbarControl::ThumbRect() const {
  const RECT channel = ChannelRect();
  const int span = m_max - m_min;
  if (Vertical()) {
    const int travel = std::max(0, (int)(channel.bottom - channel.top) - kThumbBreadth);
    const int y = (int)channel.top + (span > 0 ? travel * (m_position - m_min) / span : 0);
    const int x = (int)channel.left - kChannelInset + 2;
    return RECT{x, y, x + kThumbLength, y + kThumbBreadth};
  }
  const int travel = std::max(0, (int)(channel.right - channel.left) - kThumbBreadth);
  const int x = (int)channel.left + (span > 0 ? travel * (m_position - m_min) / span : 0);
  const int y = (int)channel.top - kChannelInset + 2;
  return RECT{x, y, x + kThumbBreadth, y + kThumbLength};
}

// Undoes ThumbRect: taking off the drag offset and half the thumb gives the leading edge, which is
// then scaled by range over travel. In a client 200 wide with range 0 to 100 and no offset, x = 99
// gives along = 86 and (8600 + 86) / 173 = 50.
int TrackbarControl::PositionAt(POINT point) const {
  const RECT channel = ChannelRect();
  const int along = Vertical() ? point.y - m_dragOffset - (int)channel.top - kThumbBreadth / 2
                               : point.x - m_dragOffset - (int)channel.left - kThumbBreadth / 2;
  // At least 1 because it is the divisor below, even when the channel is no longer than the thumb.
  const int travel = std::max(1, (int)(Vertical() ? channel.bottom - channel.top : channel.right - channel.left) -
                                     kThumbBreadth);
  const int span = m_max - m_min;
  // Integer division cuts towards zero, so half the travel is added with the sign of `along` to
  // round to the nearest position. The product is taken in 64 bits because a wide range could
  // overflow an int.
  const int position = m_min + (int)(((long long)along * span + (along >= 0 ? travel / 2 : -travel / 2)) / travel);
  return std::clamp(position, m_min, std::max(m_min, m_max));
}

void TrackbarControl::SetPosition(int position, bool redraw) {
  // std::clamp needs an upper bound that is not below the lower one; an inverted range therefore
  // pins the position to m_min.
  position = std::clamp(position, m_min, std::max(m_min, m_max));
  if (position == m_position) return;
  m_position = position;
  if (redraw) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void TrackbarControl::NotifyParent(int code) const {
  HWND parent = NotifyWindow();
  if (parent == nullptr) return;
  // Only the two thumb codes carry the position, in the high word and so cut to 16 bits. For the
  // other codes the parent can ask with TBM_GETPOS, which returns the full int.
  const bool track = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  SendMessageW(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, track ? m_position : 0),
               (LPARAM)m_hWnd);
}

// Moves before notifying, so a parent that asks for the position while handling the code gets the
// new one. The code is sent even when the clamp left the thumb in place, as with TB_LINEUP at
// m_min.
void TrackbarControl::Step(int code) {
  switch (code) {
    case TB_LINEUP: SetPosition(m_position - m_lineSize, true); break;
    case TB_LINEDOWN: SetPosition(m_position + m_lineSize, true); break;
    case TB_PAGEUP: SetPosition(m_position - m_pageSize, true); break;
    case TB_PAGEDOWN: SetPosition(m_position + m_pageSize, true); break;
    case TB_TOP: SetPosition(m_min, true); break;
    case TB_BOTTOM: SetPosition(m_max, true); break;
    default: break;
  }
  NotifyParent(code);
}

// The classic thumb beside ticks: a raised face ending in a point towards
// them (down when horizontal, right when vertical).
void TrackbarControl::PaintPointedThumb(HDC dc, const RECT& thumb) const {
  const COLORREF face = GetSysColor(m_dragging ? COLOR_3DLIGHT : COLOR_BTNFACE);
  const COLORREF highlight = GetSysColor(COLOR_3DHIGHLIGHT), shadow = GetSysColor(COLOR_3DSHADOW);
  const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  const bool vertical = Vertical();
  // In the thumb's own frame: `across` runs over its breadth, `along` down its length.
  auto pixel = [&](int across, int along, COLORREF color) {
    const int x = vertical ? (int)thumb.left + along : (int)thumb.left + across;
    const int y = vertical ? (int)thumb.top + across : (int)thumb.top + along;
    FillSolid(dc, RECT{x, y, x + 1, y + 1}, color);
  };
  const int half = kThumbBreadth / 2;
  // With a breadth of 11, half is 5 and body is 16. Rows 0 to 15 have the full breadth, then the
  // inset grows from 1 in row 16 to 5 in row 20, where one pixel is left as the tip.
  const int body = kThumbLength - half;
  for (int along = 0; along < kThumbLength; ++along) {
    const int inset = along < body ? 0 : along - body + 1;
    const int from = inset, to = kThumbBreadth - 1 - inset;
    for (int across = from; across <= to; ++across) {
      COLORREF color = face;
      // The later tests override this one: the far edge is dark even in row 0, and the tip pixel,
      // both first and last in its row, ends up dark.
      if (along == 0 || across == from) color = highlight;
      if (across == to) color = dark;
      else if (across == to - 1 && along > 0) color = shadow;
      pixel(across, along, color);
    }
  }
}

void TrackbarControl::Paint(HDC dc) {
  RECT client;
  GetClientRect(m_hWnd, &client);
  FillSysColor(dc, client, COLOR_BTNFACE);
  const RECT channel = ChannelRect();
  FillSysColor(dc, channel, COLOR_WINDOW);
  DrawEdge3d(dc, channel, Edge::Sunken);

  const RECT thumb = ThumbRect();
  // The m_max > m_min test also keeps the tick scaling below from dividing by zero.
  const bool ticks = (Style() & TBS_AUTOTICKS) && !(Style() & TBS_NOTICKS) && m_max > m_min;
  if (ticks) {
    const int travelStart = Vertical() ? (int)channel.top : (int)channel.left;
    const int travel = (int)(Vertical() ? channel.bottom - channel.top : channel.right - channel.left) - kThumbBreadth;
    const int frequency = std::max(1, m_ticFrequency);
    const COLORREF color = GetSysColor(COLOR_BTNTEXT);
    for (int value = m_min; value <= m_max; value += frequency) {
      // The same scaling as in ThumbRect, shifted by half the thumb, so that a tick lines up with
      // the thumb's centre at that value.
      const int at = travelStart + kThumbBreadth / 2 + travel * (value - m_min) / (m_max - m_min);
      const int isEnd = value == m_min || value + frequency > m_max;
      const int length = kTickLength + (isEnd ? 1 : 0);
      if (Vertical()) FillSolid(dc, RECT{thumb.right + 2, at, thumb.right + 2 + length, at + 1}, color);
      else FillSolid(dc, RECT{at, thumb.bottom + 2, at + 1, thumb.bottom + 2 + length}, color);
    }
    // The loop misses m_max when the range is not a multiple of the frequency. For 0 to 100 by 30
    // it draws 0, 30, 60 and 90, and this adds the tick at 100.
    if (m_max > m_min && (m_max - m_min) % frequency != 0) {
      const int at = travelStart + kThumbBreadth / 2 + travel;
      if (Vertical()) FillSolid(dc, RECT{thumb.right + 2, at, thumb.right + 6, at + 1}, color);
      else FillSolid(dc, RECT{at, thumb.bottom + 2, at + 1, thumb.bottom + 6}, color);
    }
  }

  if (!(Style() & TBS_NOTHUMB)) {
    // PaintPointedThumb can point only down or right, so these styles get a plain raised box.
    if (Style() & (TBS_BOTH | TBS_NOTICKS | TBS_TOP)) {
      FillSysColor(dc, thumb, m_dragging ? COLOR_3DLIGHT : COLOR_BTNFACE);
      DrawEdge3d(dc, thumb, Edge::Raised);
    } else {
      PaintPointedThumb(dc, thumb);
    }
  }
  if (m_hasFocus) DrawFocusRect(dc, &client);
}

void TrackbarControl::OnButtonDown(POINT point) {
  if (GetFocus() != m_hWnd) SetFocus(m_hWnd);
  const RECT thumb = ThumbRect();
  if (PtInRect(&thumb, point)) {
    m_dragging = true;
    // Without this offset the thumb would jump to centre itself under the pointer on the first
    // move. A press 3 pixels right of the centre stores 3, which PositionAt then takes off each
    // point.
    m_dragOffset = Vertical() ? point.y - (int)(thumb.top + thumb.bottom) / 2
                              : point.x - (int)(thumb.left + thumb.right) / 2;
    SetCapture(m_hWnd);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return;
  }
  // A press on the channel beside the thumb moves it by a page towards the press.
  const bool before = Vertical() ? point.y < thumb.top : point.x < thumb.left;
  // Marks the press so that its release or a lost capture reports TB_ENDTRACK. OnMouseMove looks
  // only at m_dragging, so moving the pointer afterwards does not page again.
  m_paging = true;
  SetCapture(m_hWnd);
  Step(before ? TB_PAGEUP : TB_PAGEDOWN);
}

void TrackbarControl::OnMouseMove(POINT point) {
  if (!m_dragging) return;
  const int position = PositionAt(point);
  // Several pixels can map to one position; the parent hears only of real changes.
  if (position == m_position) return;
  SetPosition(position, true);
  NotifyParent(TB_THUMBTRACK);
}

void TrackbarControl::OnButtonUp(POINT point) {
  if (m_dragging) {
    // The release point may differ from the last move, so it is applied first, while m_dragging
    // and the offset still hold. TB_THUMBPOSITION then carries the final position.
    OnMouseMove(point);
    m_dragging = false;
    m_dragOffset = 0;
    InvalidateRect(m_hWnd, nullptr, TRUE);
    NotifyParent(TB_THUMBPOSITION);
    NotifyParent(TB_ENDTRACK);
  } else if (m_paging) {
    m_paging = false;
    NotifyParent(TB_ENDTRACK);
  }
  // ReleaseCapture sends WM_CAPTURECHANGED at once. Both flags are already clear by now, so that
  // handler does not report a second TB_ENDTRACK.
  if (GetCapture() == m_hWnd) ReleaseCapture();
}

// Orientation plays no part: left and up go towards m_min, right and down towards m_max. WM_KEYUP
// in WindowProc lists the same keys, so a key added here must be added there to get its
// TB_ENDTRACK.
void TrackbarControl::OnKeyDown(UINT key) {
  switch (key) {
    case VK_LEFT:
    case VK_UP: Step(TB_LINEUP); break;
    case VK_RIGHT:
    case VK_DOWN: Step(TB_LINEDOWN); break;
    case VK_PRIOR: Step(TB_PAGEUP); break;
    case VK_NEXT: Step(TB_PAGEDOWN); break;
    case VK_HOME: Step(TB_TOP); break;
    case VK_END: Step(TB_BOTTOM); break;
    default: break;
  }
}

LRESULT TrackbarControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFont(message, wParam, lParam, result)) return result;
  switch (message) {
    case TBM_GETPOS: return m_position;
    case TBM_GETRANGEMIN: return m_min;
    case TBM_GETRANGEMAX: return m_max;
    case TBM_SETPOS: SetPosition((int)lParam, wParam != 0); return 0;
    case TBM_SETRANGE:
      // The cast to short restores the sign of each half: 0xFFF6 becomes -10.
      m_min = (short)LOWORD(lParam);
      m_max = (short)HIWORD(lParam);
      // Not done through SetPosition, which repaints only when the position changes; a new range
      // can move the thumb and ticks even when it does not.
      m_position = std::clamp(m_position, m_min, std::max(m_min, m_max));
      if (wParam) InvalidateRect(m_hWnd, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      (message == TBM_SETRANGEMIN ? m_min : m_max) = (int)lParam;
      m_position = std::clamp(m_position, m_min, std::max(m_min, m_max));
      if (wParam) InvalidateRect(m_hWnd, nullptr, TRUE);
      return 0;
    case TBM_SETTICFREQ: m_ticFrequency = std::max(1, (int)wParam); InvalidateRect(m_hWnd, nullptr, TRUE); return 0;
    case TBM_SETPAGESIZE: return std::exchange(m_pageSize, (int)lParam);
    case TBM_GETPAGESIZE: return m_pageSize;
    case TBM_SETLINESIZE: return std::exchange(m_lineSize, (int)lParam);
    case TBM_GETLINESIZE: return m_lineSize;
    case TBM_GETTHUMBRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect();
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ChannelRect();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A caller may pass its own DC in wParam; only a DC from BeginPaint is paired with EndPaint.
      HDC dc = wParam ? (HDC)wParam : BeginPaint(m_hWnd, &ps);
      Paint(dc);
      if (!wParam) EndPaint(m_hWnd, &ps);
      return 0;
    }
    // Paint fills the whole client area, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      m_hasFocus = message == WM_SETFOCUS;
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: OnButtonDown(PointOf(lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
    case WM_LBUTTONUP: OnButtonUp(PointOf(lParam)); return 0;
    case WM_CAPTURECHANGED:
      // Reached when another window takes the capture in mid-press. The position stays where the
      // drag left it, and the parent gets TB_ENDTRACK without a TB_THUMBPOSITION.
      if ((HWND)lParam != m_hWnd && (m_dragging || m_paging)) {
        m_dragging = m_paging = false;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        NotifyParent(TB_ENDTRACK);
      }
      return 0;
    case WM_KEYDOWN: OnKeyDown((UINT)wParam); return 0;
    case WM_KEYUP:
      if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR ||
          wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
        NotifyParent(TB_ENDTRACK);
      return 0;
  }
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

}  // namespace pelko::commctrl
