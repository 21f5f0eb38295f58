/*
 * Steps a number from two arrow buttons or the arrow keys and keeps it in step with the text of a
 * buddy window. Each user step goes through Press, which reads the buddy, asks the parent, moves
 * through SetPosition and then reports the result. SetPosition clamps and writes the number back
 * to the buddy. For the arrow keys the buddy's window procedure is replaced by BuddyProc, which
 * finds its up-down in the map shared by all these controls; ReleaseBuddy must put the old
 * procedure back before the control goes away.
 */
#include "commctrl/updown_control.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "commctrl/classic_look.h"
#include "commctrl/window_messages.h"
#include "display/paint.h"
#include "gdi/gdi.h"
#include "user/input.h"
#include "user/scroll_info.h"

namespace pelko::commctrl {

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 100;

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// Buddies whose arrow keys an up-down takes: the buddy's own procedure and its up-down.
struct BuddyHook {
  WNDPROC original;
  HWND upDown;
};

// Keyed by buddy, so a buddy has at most one up-down taking its keys. The map is created on first
// use and not freed, which keeps it valid for messages that arrive during static destruction.
std::map<HWND, BuddyHook>& BuddyHooks() {
  static auto* hooks = new std::map<HWND, BuddyHook>;
  return *hooks;
}

LRESULT CALLBACK BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = BuddyHooks().find(buddy);
  if (it == BuddyHooks().end()) return DefWindowProcW(buddy, message, wParam, lParam);
  // Copied because the messages sent from here can lead to SetBuddy or ReleaseBuddy, which erase
  // the map entry.
  const BuddyHook hook = it->second;
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    // When the up-down has no control object, the key falls through to the buddy's own procedure.
    if (auto* upDown = ControlOf<UpDownControl>(hook.upDown)) {
      upDown->Press(wParam == VK_UP ? 1 : -1);
      return 0;
    }
  }
  // Inside a dialog, arrow keys would otherwise move the focus and not reach the buddy; its own
  // answer is kept and the arrow flag added.
  if (message == WM_GETDLGCODE)
    return CallWindowProcW(hook.original, buddy, message, wParam, lParam) | DLGC_WANTARROWS;
  return CallWindowProcW(hook.original, buddy, message, wParam, lParam);
}

}  // namespace

UpDownControl::UpDownControl(HWND window, const CREATESTRUCTW&) : ControlBase(window) {}

UpDownControl::~UpDownControl() { ReleaseBuddy(); }

void UpDownControl::Register() {
  RegisterControlClass(UPDOWN_CLASSW, ControlWindowProc<UpDownControl>, 0);
}

// Undoes the hook only if it belongs to this up-down, as another one may have hooked the same
// buddy. The procedure is restored before the entry is erased, since BuddyProc without an entry
// falls back to DefWindowProcW. For a destroyed buddy only the entry goes.
void UpDownControl::ReleaseBuddy() {
  auto it = BuddyHooks().find(m_buddy);
  if (it != BuddyHooks().end() && it->second.upDown == m_hWnd) {
    if (IsWindow(m_buddy)) SetWindowLongPtrW(m_buddy, GWLP_WNDPROC, (LONG_PTR)it->second.original);
    BuddyHooks().erase(it);
  }
}

HWND UpDownControl::SetBuddy(HWND buddy) {
  HWND old = m_buddy;
  ReleaseBuddy();
  m_buddy = IsWindow(buddy) ? buddy : nullptr;
  // A buddy that is already hooked is left alone: its current procedure is BuddyProc, and storing
  // that as the original would make BuddyProc call itself without end.
  if (m_buddy && (Style() & UDS_ARROWKEYS) && !BuddyHooks().count(m_buddy)) {
    const auto original = (WNDPROC)GetWindowLongPtrW(m_buddy, GWLP_WNDPROC);
    // The entry goes in before the procedure is swapped, so that BuddyProc finds it from its first
    // message on.
    BuddyHooks()[m_buddy] = BuddyHook{original, m_hWnd};
    SetWindowLongPtrW(m_buddy, GWLP_WNDPROC, (LONG_PTR)BuddyProc);
  }
  PlaceBesideBuddy();
  WriteBuddy();
  return old;
}

// Both rectangles are read before either window moves. The two overlap by 2 pixels: with a buddy
// from 10 to 110 and arrows 17 wide, right alignment leaves the buddy 85 wide, from 10 to 95, and
// puts the arrows at 93 to 110.
void UpDownControl::PlaceBesideBuddy() {
  if (m_buddy == nullptr || !(Style() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  RECT buddy, self;
  PelkoGetWindowRectInParent(m_buddy, &buddy);
  PelkoGetWindowRectInParent(m_hWnd, &self);
  const int width = (int)(self.right - self.left);
  const int height = (int)(buddy.bottom - buddy.top);
  // The buddy gives up the room the arrows take.
  if (Style() & UDS_ALIGNRIGHT) {
    MoveWindow(m_buddy, buddy.left, buddy.top, std::max(0, (int)(buddy.right - buddy.left) - width + 2), height, TRUE);
    MoveWindow(m_hWnd, buddy.right - width, buddy.top, width, height, TRUE);
  } else {
    MoveWindow(m_hWnd, buddy.left, buddy.top, width, height, TRUE);
    MoveWindow(m_buddy, buddy.left + width - 2, buddy.top, std::max(0, (int)(buddy.right - buddy.left) - width + 2),
               height, TRUE);
  }
}

void UpDownControl::WriteBuddy() const {
  if (m_buddy == nullptr || !(Style() & UDS_SETBUDDYINT)) return;
  std::u16string digits;
  // Widened before std::abs because the lowest int has no positive counterpart in 32 bits.
  for (char c : std::to_string(std::abs((long long)m_position))) digits += (char16_t)c;
  if (!(Style() & UDS_NOTHOUSANDS))
    for (int at = (int)digits.size() - 3; at > 0; at -= 3) digits.insert((size_t)at, u",");
  // Added after the separators, or -123 would be grouped as -,123.
  if (m_position < 0) digits.insert(0, u"-");
  SetWindowTextW(m_buddy, digits.c_str());
}

// Takes over what the user typed, so that a step starts from the visible number. Commas are
// skipped and one minus is accepted before the first digit: -1,250 gives -1250. Empty text or a
// lone minus has no digit and changes nothing.
void UpDownControl::ReadBuddy() {
  if (m_buddy == nullptr || !(Style() & UDS_SETBUDDYINT)) return;
  WCHAR text[32] = {};
  GetWindowTextW(m_buddy, text, 32);
  // A buddy text that is not a whole number leaves the position as it is.
  long long value = 0;
  bool negative = false, any = false;
  for (const WCHAR* c = text; *c; ++c) {
    if (*c == u',') continue;
    if (*c == u'-' && !any && !negative) {
      negative = true;
    } else if (*c >= u'0' && *c <= u'9' && value < 1000000000) {
      value = value * 10 + (*c - u'0');
      any = true;
    } else {
      return;
    }
  }
  if (any) m_position = (int)(negative ? -value : value);
}

void UpDownControl::SetPosition(int position) {
  // The range may run either way, so the bounds are sorted before the clamp.
  const int low = std::min(m_lower, m_upper), high = std::max(m_lower, m_upper);
  m_position = std::clamp(position, low, high);
  WriteBuddy();
}

void UpDownControl::Press(int direction) {
  ReadBuddy();
  NMUPDOWN nm{};
  nm.iPos = m_position;
  // The up arrow moves towards m_upper, whichever end is larger. In the default range, with lower
  // 100 and upper 0, pressing up gives a delta of -1.
  nm.iDelta = m_upper >= m_lower ? direction : -direction;
  if (Notify(UDN_DELTAPOS, &nm.hdr)) return;  // the parent refused the step
  // The parent may have moved the position it was shown; the step applies to that.
  int next = nm.iPos + nm.iDelta;
  const int low = std::min(m_lower, m_upper), high = std::max(m_lower, m_upper);
  // Must come before SetPosition, whose clamp would hold the value at the end. An overshoot lands
  // on the opposite end and the excess is dropped: in 0 to 10, a step of 5 from 8 gives 13 and
  // then 0.
  if (Style() & UDS_WRAP) {
    if (next > high) next = low;
    else if (next < low) next = high;
  }
  // Also rewrites the buddy when the position is unchanged, which replaces typed text with the
  // formatted number.
  SetPosition(next);
  HWND parent = NotifyWindow();
  if (parent)
    SendMessageW(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_position),
                 (LPARAM)m_hWnd);
}

// The middle pixel belongs to the second half: in a client 20 high, y = 9 is up and y = 10 is
// down. Paint splits the buttons at the same middle, so the two must change together.
int UpDownControl::ArrowAt(POINT point) const {
  RECT client;
  GetClientRect(m_hWnd, &client);
  if (!PtInRect(&client, point)) return 0;
  if (Horizontal()) return point.x >= (client.left + client.right) / 2 ? 1 : -1;
  return point.y < (client.top + client.bottom) / 2 ? 1 : -1;
}

void UpDownControl::Paint(HDC dc) {
  RECT client;
  GetClientRect(m_hWnd, &client);
  const bool enabled = IsWindowEnabled(m_hWnd) != FALSE;
  if (Horizontal()) {
    const LONG middle = (client.left + client.right) / 2;
    DrawArrowButton(dc, RECT{client.left, client.top, middle, client.bottom}, Arrow::Left, m_pressed == -1, enabled);
    DrawArrowButton(dc, RECT{middle, client.top, client.right, client.bottom}, Arrow::Right, m_pressed == 1, enabled);
  } else {
    const LONG middle = (client.top + client.bottom) / 2;
    DrawArrowButton(dc, RECT{client.left, client.top, client.right, middle}, Arrow::Up, m_pressed == 1, enabled);
    DrawArrowButton(dc, RECT{client.left, middle, client.right, client.bottom}, Arrow::Down, m_pressed == -1, enabled);
  }
}

LRESULT UpDownControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Takes the sibling just before this window in the Z order, which therefore has to exist by
      // now.
      if (Style() & UDS_AUTOBUDDY) SetBuddy(GetWindow(m_hWnd, GW_HWNDPREV));
      return 0;
    case WM_DESTROY:
      ReleaseBuddy();
      // With no buddy left, the destructor's own ReleaseBuddy finds nothing to undo.
      m_buddy = nullptr;
      return 0;
    case UDM_SETRANGE:
      // The upper bound is in the low word and the lower bound in the high word, both signed. The
      // position is not clamped here but at the next SetPosition.
      m_upper = (short)LOWORD(lParam);
      m_lower = (short)HIWORD(lParam);
      return 0;
    case UDM_GETRANGE: return MAKELONG(m_upper, m_lower);
    case UDM_SETRANGE32:
      m_lower = (int)wParam;
      m_upper = (int)lParam;
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = m_lower;
      if (lParam) *reinterpret_cast<int*>(lParam) = m_upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = m_position;
      SetPosition(message == UDM_SETPOS ? (short)LOWORD(lParam) : (int)lParam);
      return message == UDM_SETPOS ? (LRESULT)(WORD)old : old;
    }
    case UDM_GETPOS:
      ReadBuddy();
      // The zero high word tells the caller that there was no error.
      return MAKELONG(m_position, 0);
    case UDM_GETPOS32:
      ReadBuddy();
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = FALSE;
      return m_position;
    case UDM_SETBUDDY: return (LRESULT)SetBuddy((HWND)wParam);
    case UDM_GETBUDDY: return (LRESULT)m_buddy;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = wParam ? (HDC)wParam : BeginPaint(m_hWnd, &ps);
      Paint(dc);
      if (!wParam) EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return TRUE;
    case WM_LBUTTONDOWN:
    // A quick second press can arrive as a double-click and has to step as well.
    case WM_LBUTTONDBLCLK: {
      const int arrow = ArrowAt(PointOf(lParam));
      if (arrow == 0) return 0;
      if (m_buddy && GetFocus() != m_buddy) SetFocus(m_buddy);
      m_pressed = arrow;
      SetCapture(m_hWnd);
      InvalidateRect(m_hWnd, nullptr, TRUE);
      Press(arrow);
      // Started after the first step, so the longer first delay does not include the time the
      // parent takes to handle it.
      SetTimer(m_hWnd, kRepeatTimer, kFirstRepeatMs, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kRepeatTimer && m_pressed) {
        // Setting the same timer id again replaces the first delay of 400 ms with the 100 ms
        // repeat.
        SetTimer(m_hWnd, kRepeatTimer, kRepeatMs, nullptr);
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(m_hWnd, &cursor);
        // Off the held arrow the steps pause, but the timer runs on, so they resume when the
        // pointer comes back.
        if (ArrowAt(cursor) == m_pressed) Press(m_pressed);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      // ReleaseCapture below sends WM_CAPTURECHANGED, which enters this case again. m_pressed is
      // already 0 then, so the parent gets a single SB_ENDSCROLL.
      if (m_pressed == 0) return 0;
      m_pressed = 0;
      KillTimer(m_hWnd, kRepeatTimer);
      if (GetCapture() == m_hWnd) ReleaseCapture();
      InvalidateRect(m_hWnd, nullptr, TRUE);
      if (HWND parent = NotifyWindow())
        SendMessageW(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, m_position),
                     (LPARAM)m_hWnd);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if ((Style() & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) Press(wParam == VK_UP ? 1 : -1);
      return 0;
  }
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

}  // namespace pelko::commctrl
