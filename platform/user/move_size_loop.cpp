// The loop that moves or sizes a window while the left button is held: the
// window hears WM_ENTERSIZEMOVE, WM_GETMINMAXINFO, then WM_MOVING or WM_SIZING
// for each pointer move (the rectangle it leaves there is the one used), and
// WM_EXITSIZEMOVE at the end. Releasing the button (or Enter) keeps the new
// place, Esc puts the window back.
#include "user/move_size_loop.h"

#include <algorithm>
#include <atomic>

#include "gdi/rectangles.h"
#include "user/input.h"
#include "user/input_state.h"
#include "user/monitors.h"
#include "user/user_state.h"
#include "user/window.h"

namespace {

std::atomic<bool> g_dragFullWindows{true};

struct Loop {
  HWND window;
  bool moving;
  int edge;         // WMSZ_ code when sizing
  POINT start;      // screen point of the press
  RECT startRect;   // screen rectangle at the press
  MINMAXINFO limits;
};

bool Moves(int edge, int a, int b, int c) { return edge == a || edge == b || edge == c; }

// The rectangle for the pointer at `pt`: moved, or with the grabbed edges
// following the pointer within the tracking limits.
RECT Track(const Loop& loop, POINT pt) {
  const int dx = pt.x - loop.start.x, dy = pt.y - loop.start.y;
  RECT r = loop.startRect;
  if (loop.moving) {
    OffsetRect(&r, dx, dy);
    return r;
  }
  const int e = loop.edge;
  if (Moves(e, WMSZ_LEFT, WMSZ_TOPLEFT, WMSZ_BOTTOMLEFT)) r.left += dx;
  if (Moves(e, WMSZ_RIGHT, WMSZ_TOPRIGHT, WMSZ_BOTTOMRIGHT)) r.right += dx;
  if (Moves(e, WMSZ_TOP, WMSZ_TOPLEFT, WMSZ_TOPRIGHT)) r.top += dy;
  if (Moves(e, WMSZ_BOTTOM, WMSZ_BOTTOMLEFT, WMSZ_BOTTOMRIGHT)) r.bottom += dy;
  const POINT& least = loop.limits.ptMinTrackSize;
  const POINT& most = loop.limits.ptMaxTrackSize;
  const int width = std::clamp<int>(r.right - r.left, least.x, std::max(least.x, most.x));
  const int height = std::clamp<int>(r.bottom - r.top, least.y, std::max(least.y, most.y));
  if (Moves(e, WMSZ_LEFT, WMSZ_TOPLEFT, WMSZ_BOTTOMLEFT)) {
    r.left = r.right - width;
  } else {
    r.right = r.left + width;
  }
  if (Moves(e, WMSZ_TOP, WMSZ_TOPLEFT, WMSZ_TOPRIGHT)) {
    r.top = r.bottom - height;
  } else {
    r.bottom = r.top + height;
  }
  return r;
}

// Places the window at a screen rectangle (a child relative to its parent).
void Place(HWND window, const RECT& screen, bool moving) {
  POINT origin{0, 0};
  if (HWND parent = GetAncestor(window, GA_PARENT)) ClientToScreen(parent, &origin);
  SetWindowPos(window, nullptr, screen.left - origin.x, screen.top - origin.y, screen.right - screen.left,
               screen.bottom - screen.top, SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0));
}

// Whether the button is up with no mouse input left for this thread: its
// release went to another thread's window, under the pointer before the
// capture was taken (a picture on a thread of its own appearing there), and
// no WM_LBUTTONUP will come here. Moves still queued are the drag's last.
bool ReleasedElsewhere() {
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    if (PelkoSystemInputLocked().keys[VK_LBUTTON] & 0x80) return false;
  }
  return HIWORD(GetQueueStatus(QS_MOUSE)) == 0;
}

}  // namespace

bool PelkoDragFullWindows() { return g_dragFullWindows; }
void PelkoSetDragFullWindows(bool on) { g_dragFullWindows = on; }

void PelkoMoveSizeLoop(HWND window, WPARAM command, LPARAM point) {
  // The press may be over before the loop starts (a click, not a drag).
  if (!(GetKeyState(VK_LBUTTON) & 0x8000)) return;
  Loop loop{window, (command & 0xFFF0) == SC_MOVE, (int)(command & 0x0F), {}, {}, {}};
  loop.start = POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  if (!GetWindowRect(window, &loop.startRect)) return;
  const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN), screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  loop.limits.ptMaxSize = POINT{screenWidth, screenHeight};
  loop.limits.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  loop.limits.ptMaxTrackSize = POINT{screenWidth + 2 * GetSystemMetrics(SM_CXSIZEFRAME),
                                     screenHeight + 2 * GetSystemMetrics(SM_CYSIZEFRAME)};
  SetCapture(window);
  SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
  SendMessageW(window, WM_GETMINMAXINFO, 0, (LPARAM)&loop.limits);
  const bool followPointer = PelkoDragFullWindows();
  RECT current = loop.startRect;
  bool keep = true;
  MSG msg;
  for (;;) {
    if (GetCapture() != window || !IsWindow(window)) break;  // someone took the mouse
    if (ReleasedElsewhere()) break;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage((int)msg.wParam);  // for the loop further out
      break;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == window) {
      RECT next = Track(loop, msg.pt);
      SendMessageW(window, loop.moving ? WM_MOVING : WM_SIZING, loop.moving ? 0 : loop.edge, (LPARAM)&next);
      if (!EqualRect(&next, &current)) {
        current = next;
        if (followPointer) Place(window, current, loop.moving);
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP) break;
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
        (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) {
      keep = msg.wParam == VK_RETURN;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (IsWindow(window)) {
    if (GetCapture() == window) ReleaseCapture();
    if (!keep) {
      if (!EqualRect(&current, &loop.startRect)) Place(window, loop.startRect, false);
    } else if (!followPointer && !EqualRect(&current, &loop.startRect)) {
      Place(window, current, loop.moving);
    }
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
  }
}
