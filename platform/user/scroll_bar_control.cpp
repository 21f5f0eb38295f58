// The ScrollBar class: arrows, track and thumb. It tells its parent what the
// user does (WM_HSCROLL / WM_VSCROLL); the parent moves the position.
#include <algorithm>

#include "gdi/gdi.h"
#include "user/control_paint.h"
#include "user/control_state.h"
#include "user/input.h"
#include "user/scroll_bar_control.h"
#include "user/scroll_values.h"
#include "user/user.h"

using namespace pelko::user;

namespace {

enum class Part { None, LessArrow, LessPage, Thumb, MorePage, MoreArrow };

// One per control. The position in values changes only through the SBM_ messages; a drag changes
// trackPos alone, so the thumb stays put until the parent sets a new position.
struct BarState {
  ScrollValues values;
  Part pressed = Part::None;
  int grabOffset = 0;  // where in the thumb the mouse took it
};

// Allocated on first use and never destroyed, so windows torn down during process exit still find
// their state.
ControlStates<BarState>& States() {
  static ControlStates<BarState>* states = new ControlStates<BarState>;
  return *states;
}

bool Vertical(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & SBS_VERT) != 0; }

// Along the bar: the arrow length, the track and the thumb.
struct Geometry {
  // In pixels from the bar's top or left end; thumbStart already includes the first arrow.
  int length, arrow, thumbStart, thumbLength;
};

// Painting, hit testing and dragging all take their layout from here, so they agree on where the
// thumb is. With length 100, across 16, min 0, max 99 and page 10, the arrows take 16 each and the
// track 68. The thumb would be 68 * 10 / 100 = 6 and is raised to 8, leaving room 60. If MaxPos()
// is 90, position 45 puts the thumb at 16 + 60 * 45 / 90 = 46.
Geometry Measure(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  const bool vertical = Vertical(h);
  const int length = vertical ? r.bottom : r.right;
  const int across = vertical ? r.right : r.bottom;
  // Arrows are square until the bar is too short for two of them, then each takes half: length 20
  // gives arrows of 10 and no track.
  Geometry g{length, std::min(across, length / 2), 0, 0};
  const int track = std::max(0, length - 2 * g.arrow);
  const ScrollValues& v = States().Of(h).values;
  // Widened before the subtraction, since a range may span more than an int holds.
  const long long span = (long long)v.max - v.min + 1;
  // Without a page size the thumb is a square.
  g.thumbLength = v.page ? (int)std::max<long long>(8, track * (long long)v.page / span) : std::min(across, track);
  // The minimum of 8 may exceed a very short track, so the thumb is cut back to it and room never
  // goes negative.
  g.thumbLength = std::min(g.thumbLength, track);
  const int room = track - g.thumbLength;
  const int range = v.MaxPos() - v.min;
  g.thumbStart = g.arrow + (range > 0 ? (int)((long long)room * (v.pos - v.min) / range) : 0);
  return g;
}

// The arrows are tested first, so a point before or past the bar's ends counts as the nearer
// arrow.
Part PartAt(HWND h, POINT p) {
  const Geometry g = Measure(h);
  const int at = Vertical(h) ? p.y : p.x;
  if (at < g.arrow) return Part::LessArrow;
  if (at >= g.length - g.arrow) return Part::MoreArrow;
  if (at < g.thumbStart) return Part::LessPage;
  if (at < g.thumbStart + g.thumbLength) return Part::Thumb;
  return Part::MorePage;
}

// Sent, not posted: the parent has handled the request, and may have set a new position, before
// this returns. The message carries only the low 16 bits of pos, so 70000 arrives as 4464;
// trackPos keeps the full number.
void Tell(HWND h, int code, int pos = 0) {
  HWND parent = GetParent(h);
  if (parent == nullptr) return;
  SendMessageW(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos), (LPARAM)h);
}

void DrawArrow(HDC dc, RECT r, bool vertical, bool less, bool pushed, bool enabled) {
  FillWithSysColor(dc, r, COLOR_BTNFACE);
  DrawControlEdge(dc, r, pushed ? Edge::Pushed : Edge::Raised);
  const int cx = (r.left + r.right) / 2 + (pushed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pushed ? 1 : 0);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  for (int i = 0; i < 4; ++i) {
    // Four lines of 1, 3, 5 and 7 pixels form the triangle. For a less arrow they run from offset
    // -2 to 1, tip first; for the other they run from 1 back to -2. LineTo leaves out its end
    // point, hence the + 1.
    const int offset = less ? i - 2 : 1 - i;
    if (vertical) {
      MoveToEx(dc, cx - i, cy + offset, nullptr);
      LineTo(dc, cx + i + 1, cy + offset);
    } else {
      MoveToEx(dc, cx + offset, cy - i, nullptr);
      LineTo(dc, cx + offset, cy + i + 1);
    }
  }
  // The pen must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Paint(HWND h, WPARAM wParam) {
  ControlPaint paint(h, wParam, nullptr);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const BarState& s = States().Of(h);
  const bool vertical = Vertical(h), enabled = IsWindowEnabled(h) != FALSE;
  const RECT r = paint.client();
  const Geometry g = Measure(h);
  auto span = [&](int from, int to) {
    return vertical ? RECT{r.left, from, r.right, to} : RECT{from, r.top, to, r.bottom};
  };
  HBRUSH track = ControlColors(h, dc, WM_CTLCOLORSCROLLBAR);
  RECT all = span(g.arrow, g.length - g.arrow);
  // The plain button-face brush gives way to the scroll bar colour; a different brush from
  // ControlColors is used as it is.
  FillRect(dc, &all, track == GetSysColorBrush(COLOR_BTNFACE) ? GetSysColorBrush(COLOR_SCROLLBAR) : track);
  // The pressed page area reaches from the arrow to the thumb as it stands now, so it shrinks when
  // the parent moves the thumb towards the pointer.
  RECT pressedPage = s.pressed == Part::LessPage ? span(g.arrow, g.thumbStart)
                     : s.pressed == Part::MorePage ? span(g.thumbStart + g.thumbLength, g.length - g.arrow)
                                                   : RECT{};
  if (!IsRectEmpty(&pressedPage)) FillWithSysColor(dc, pressedPage, COLOR_3DDKSHADOW);
  const UINT off = s.values.disabledArrows;
  DrawArrow(dc, span(0, g.arrow), vertical, true, s.pressed == Part::LessArrow, enabled && !(off & ESB_DISABLE_UP));
  DrawArrow(dc, span(g.length - g.arrow, g.length), vertical, false, s.pressed == Part::MoreArrow,
            enabled && !(off & ESB_DISABLE_DOWN));
  // No thumb is drawn when the bar is disabled or there is nowhere to scroll.
  if (enabled && g.thumbLength > 0 && s.values.MaxPos() > s.values.min) {
    RECT thumb = span(g.thumbStart, g.thumbStart + g.thumbLength);
    FillWithSysColor(dc, thumb, COLOR_BTNFACE);
    DrawControlEdge(dc, thumb, Edge::Raised);
  }
}

// The inverse of the thumbStart calculation in Measure, rounded to the nearest position. With room
// 60 and a position range of 0 to 90, a thumb 31 pixels past the arrow gives (31 * 90 + 30) / 60 =
// 47. A thumb that fills the track leaves no room and answers min, which also avoids dividing by
// zero.
int PosAtThumb(HWND h, int thumbStart) {
  const Geometry g = Measure(h);
  const ScrollValues& v = States().Of(h).values;
  const int room = g.length - 2 * g.arrow - g.thumbLength;
  if (room <= 0) return v.min;
  const int offset = std::clamp(thumbStart - g.arrow, 0, room);
  return v.min + (int)(((long long)offset * (v.MaxPos() - v.min) + room / 2) / room);
}

void Press(HWND h, POINT p) {
  BarState& s = States().Of(h);
  s.pressed = PartAt(h, p);
  // A disabled arrow does nothing.
  if ((s.pressed == Part::LessArrow && (s.values.disabledArrows & ESB_DISABLE_UP)) ||
      (s.pressed == Part::MoreArrow && (s.values.disabledArrows & ESB_DISABLE_DOWN))) {
    // With None stored and no capture taken, the later button-up finds nothing to release and
    // sends no SB_ENDSCROLL.
    s.pressed = Part::None;
    return;
  }
  // Capture keeps moves and the button-up coming here when the pointer leaves the bar.
  SetCapture(h);
  const Geometry g = Measure(h);
  switch (s.pressed) {
    case Part::LessArrow: Tell(h, SB_LINEUP); break;
    case Part::MoreArrow: Tell(h, SB_LINEDOWN); break;
    case Part::LessPage: Tell(h, SB_PAGEUP); break;
    case Part::MorePage: Tell(h, SB_PAGEDOWN); break;
    case Part::Thumb:
      // Keeping the distance from the thumb's start stops the thumb from jumping to the pointer on
      // the first move.
      s.grabOffset = (Vertical(h) ? p.y : p.x) - g.thumbStart;
      // A click without a move then reports the unchanged position on release.
      s.values.trackPos = s.values.pos;
      break;
    case Part::None: break;
  }
  InvalidateRect(h, nullptr, TRUE);
}

void Drag(HWND h, POINT p) {
  BarState& s = States().Of(h);
  if (s.pressed != Part::Thumb) return;
  const int pos = PosAtThumb(h, (Vertical(h) ? p.y : p.x) - s.grabOffset);
  // Several pixels may map to one position; the parent hears of it only when it changes.
  if (pos == s.values.trackPos) return;
  s.values.trackPos = pos;
  Tell(h, SB_THUMBTRACK, pos);
}

// Ends a press for both the button-up and a lost capture. A thumb drag reports its final position
// before SB_ENDSCROLL; the other parts send SB_ENDSCROLL alone.
void Release(HWND h) {
  BarState& s = States().Of(h);
  const Part was = s.pressed;
  if (was == Part::None) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this function; the
  // nested call then returns at once and the parent is not told twice.
  s.pressed = Part::None;
  if (GetCapture() == h) ReleaseCapture();
  if (was == Part::Thumb) Tell(h, SB_THUMBPOSITION, s.values.trackPos);
  Tell(h, SB_ENDSCROLL);
  InvalidateRect(h, nullptr, TRUE);
}

LRESULT CALLBACK ScrollBarProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_NCDESTROY: States().Forget(h); break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Claims the erase as done, because Paint covers the whole client area with arrows and track.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(h, wParam); return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click under CS_DBLCLKS and must act as
    // an ordinary press.
    case WM_LBUTTONDBLCLK: Press(h, point); return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == h) Drag(h, point);
      return 0;
    case WM_LBUTTONUP: Release(h); return 0;
    case WM_CAPTURECHANGED:
      // Capture taken by another window ends the press as a button-up would.
      if ((HWND)lParam != h) Release(h);
      return 0;
    case WM_KEYDOWN: {
      const bool vertical = Vertical(h);
      // SB_LINEUP is 0, so -1 marks a key that sends nothing, such as an arrow key across the
      // bar's direction.
      int code = -1;
      switch (wParam) {
        case VK_UP: code = vertical ? SB_LINEUP : -1; break;
        case VK_DOWN: code = vertical ? SB_LINEDOWN : -1; break;
        case VK_LEFT: code = vertical ? -1 : SB_LINELEFT; break;
        case VK_RIGHT: code = vertical ? -1 : SB_LINERIGHT; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
      }
      if (code >= 0) {
        Tell(h, code);
        Tell(h, SB_ENDSCROLL);
      }
      return 0;
    }
    case SBM_SETSCROLLINFO: {
      BarState& s = States().Of(h);
      if (lParam) s.values.Apply(*(LPCSCROLLINFO)lParam);
      if (wParam) InvalidateRect(h, nullptr, TRUE);
      // Answers the position after the change, whereas SBM_SETPOS answers the one before it.
      return s.values.pos;
    }
    case SBM_GETSCROLLINFO:
      if (lParam == 0) return FALSE;
      States().Of(h).values.Fill(*(LPSCROLLINFO)lParam);
      return TRUE;
    case SBM_SETPOS: {
      BarState& s = States().Of(h);
      // Read before Apply, which overwrites it.
      const int old = s.values.pos;
      SCROLLINFO info{sizeof info, SIF_POS};
      info.nPos = (int)wParam;
      s.values.Apply(info);
      if (lParam) InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS: return States().Of(h).values.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      SCROLLINFO info{sizeof info, SIF_RANGE};
      info.nMin = (int)wParam;
      info.nMax = (int)lParam;
      States().Of(h).values.Apply(info);
      if (message == SBM_SETRANGEREDRAW) InvalidateRect(h, nullptr, TRUE);
      return States().Of(h).values.pos;
    }
    case SBM_GETRANGE: {
      const ScrollValues& v = States().Of(h).values;
      if (wParam) *(LPINT)wParam = v.min;
      if (lParam) *(LPINT)lParam = v.max;
      return 0;
    }
    case SBM_ENABLE_ARROWS:
      // Replaces the whole mask, so 0 enables both arrows again.
      States().Of(h).values.disabledArrows = (UINT)wParam;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
  }
  return DefWindowProcW(h, message, wParam, lParam);
}

// Its initializer registers the class during static initialization; the value itself is not
// needed.
[[maybe_unused]] const bool g_registered =
    RegisterSystemClass(u"ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, 0, -1);

}  // namespace
