// Finding the window under the pointer and the part of it that is hit.
#include "user/hit_test.h"

#include <algorithm>

#include "display/paint.h"
#include "gdi/rectangles.h"
#include "kernel/threads.h"
#include "user/input.h"
#include "user/menu_bar.h"
#include "user/monitors.h"
#include "user/non_client.h"
#include "user/window.h"

namespace {

// Right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10. Adjoining
// rectangles therefore never share a point, and an empty one holds none.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool Skipped(HWND window, const std::vector<HWND>& skip) {
  return std::find(skip.begin(), skip.end(), window) != skip.end();
}

// The window's rectangle and region hold the point.
bool Holds(HWND window, POINT screen) {
  RECT r{};
  if (!IsWindowVisible(window) || !GetWindowRect(window, &r) || !Inside(r, screen)) return false;
  return PelkoWindowRegionContains(window, POINT{screen.x - r.left, screen.y - r.top});
}

// Children lie in their parent's client area, inside its frame.
bool InClientArea(HWND window, POINT screen) {
  // The client rectangle starts at 0,0, so its right and bottom serve as width and height once the
  // origin is converted to screen coordinates.
  RECT client{};
  POINT origin{0, 0};
  GetClientRect(window, &client);
  ClientToScreen(window, &origin);
  return Inside(RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom}, screen);
}

// Goes down one level per call. The first child in sibling order that holds the point decides, and
// siblings after it are not tried, even when that child is disabled and the point falls back to
// its parent.
HWND DeepestAt(HWND window, POINT screen, const std::vector<HWND>& skip) {
  if (!InClientArea(window, screen)) return window;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (Skipped(child, skip) || !Holds(child, screen)) continue;
    if (!IsWindowEnabled(child)) return window;
    return DeepestAt(child, screen, skip);
  }
  return window;
}

// Carries the arguments and the result through the LPARAM of EnumWindows. It keeps only a pointer
// to the skip list, which must outlive the enumeration.
struct Search {
  POINT screen;
  const std::vector<HWND>* skip;
  HWND found = nullptr;
};

// TRUE moves on to the next top-level window; FALSE ends the enumeration at the first one that
// holds the point.
BOOL CALLBACK TryTopLevel(HWND window, LPARAM lParam) {
  Search& search = *reinterpret_cast<Search*>(lParam);
  if (Skipped(window, *search.skip) || !Holds(window, search.screen)) return TRUE;
  search.found = DeepestAt(window, search.screen, *search.skip);
  return FALSE;
}

}  // namespace

HWND PelkoWindowAtPoint(POINT screen, const std::vector<HWND>& skip) {
  Search search{screen, &skip};
  EnumWindows(TryTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Each transparent window joins the skip list before the search starts over, so no window is asked
// twice and the loop ends. If a child answers HTTRANSPARENT, the next round can yield the sibling
// beneath it or its parent; if a top-level window does, its children are passed over with it.
PelkoPointTaker PelkoWindowTakingPoint(POINT screen, const std::function<int(HWND)>& ask) {
  PelkoPointTaker taker{nullptr, HTCLIENT};
  std::vector<HWND> skip;
  for (;;) {
    taker.window = PelkoWindowAtPoint(screen, skip);
    if (taker.window == nullptr) return taker;
    taker.hit = ask(taker.window);
    if (taker.hit != HTTRANSPARENT) return taker;
    skip.push_back(taker.window);
  }
}

extern "C" HWND WINAPI WindowFromPoint(POINT point) {
  return PelkoWindowTakingPoint(point, [point](HWND found) -> int {
           // Windows of other threads are taken as they lie: they are not asked.
           if (GetWindowThreadProcessId(found, nullptr) != GetCurrentThreadId()) return HTCLIENT;
           // Each coordinate travels as 16 bits, so an x of -1 arrives as 0xFFFF and the receiver
           // has to read it as signed.
           return (int)SendMessageW(found, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
         }).window;
}

// The client test comes before the frame tests, so the codes below it are given only to points
// between the two rectangles.
int PelkoFrameHitTest(const RECT& window, const RECT& client, DWORD style, POINT p) {
  if (!Inside(window, p)) return HTNOWHERE;
  if (Inside(client, p)) return HTCLIENT;
  if (style & WS_THICKFRAME) {
    const int frame = GetSystemMetrics(SM_CXSIZEFRAME);
    // With a frame of 8 and a caption of 22, corner is 30. In a window whose top left is 100,100,
    // the point 120,103 is in the top edge and within 30 of the left, giving HTTOPLEFT; 140,103
    // gives HTTOP.
    const int corner = frame + GetSystemMetrics(SM_CYCAPTION);
    const bool left = p.x < window.left + frame, right = p.x >= window.right - frame;
    const bool top = p.y < window.top + frame, bottom = p.y >= window.bottom - frame;
    // Corners reach along both edges, so that they are easy to grab.
    const bool nearLeft = p.x < window.left + corner, nearRight = p.x >= window.right - corner;
    const bool nearTop = p.y < window.top + corner, nearBottom = p.y >= window.bottom - corner;
    // Corners must be tested before the plain edges, which would otherwise claim their points.
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }
  // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a window
  // with just a border has no caption.
  if ((style & WS_CAPTION) == WS_CAPTION && p.y < client.top) return HTCAPTION;
  return HTBORDER;
}

int PelkoDefaultHitTest(HWND window, POINT screen) {
  RECT r{}, client{};
  if (!GetWindowRect(window, &r) || !Inside(r, screen)) return HTNOWHERE;
  if (!PelkoWindowRegionContains(window, POINT{screen.x - r.left, screen.y - r.top})) return HTNOWHERE;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // Brings the client rectangle to screen coordinates, as PelkoFrameHitTest compares it with the
  // window rectangle and the point.
  OffsetRect(&client, origin.x, origin.y);
  const DWORD style = (DWORD)GetWindowLongW(window, GWL_STYLE);
  const int hit = PelkoFrameHitTest(r, client, style, screen);
  if (hit == HTCLIENT || hit == HTNOWHERE) return hit;
  const PelkoFrameParts parts =
      PelkoFramePartsFor(style, (DWORD)GetWindowLongW(window, GWL_EXSTYLE), r.right - r.left, r.bottom - r.top,
                         GetMenu(window) != nullptr, PelkoCaptionIcon(window) != nullptr);
  // The frame parts are laid out from the window's own corner, so the point is made relative to
  // it.
  const POINT at{screen.x - r.left, screen.y - r.top};
  // The menu bar lies above the client area, where the frame test answers HTCAPTION or HTBORDER,
  // so it is checked before either is accepted.
  if (Inside(parts.menuBar, at)) return HTMENU;
  // The close box and icon count only where the frame test gave the caption; on a sizable window
  // the resize edges win over them.
  if (hit == HTCAPTION) {
    if (Inside(parts.closeBox, at)) return HTCLOSE;
    if (Inside(parts.icon, at)) return HTSYSMENU;
    // The caption is the bar and the line under it; the ring around is frame.
    if (parts.caption && !Inside(parts.captionArea, at)) return HTBORDER;
  }
  return hit;
}
