/*
 * Works out where a top-level dialog goes: a rectangle clamp that touches no window, two look-ups
 * of a monitor's work area, and the move that applies the clamp to a live window.
 */
#include "user/dialog_placement.h"

#include <algorithm>

#include "user/monitors.h"
#include "user/user.h"

namespace pelko::user {

RECT MovedIntoWorkArea(const RECT& rect, const RECT& work) {
  const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
  // The work area's own edge is applied last, so it wins for an oversized dialog: width 2000, left
  // 100 and a work area of 0 to 1920 give min(100, -80) = -80, then max(0, -80) = 0.
  const LONG left = std::max(work.left, std::min(rect.left, work.right - width));
  const LONG top = std::max(work.top, std::min(rect.top, work.bottom - height));
  return RECT{left, top, left + width, top + height};
}

RECT WorkAreaOf(const RECT& rect) {
  MONITORINFO info{sizeof info};
  if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
  return rect;
}

RECT OwnerWorkArea(HWND owner) {
  MONITORINFO info{sizeof info};
  const HMONITOR monitor = owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY)
                                 : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (GetMonitorInfoW(monitor, &info)) return info.rcWork;
  return RECT{0, 0, 1920, 1080};
}

void RepositionIntoWorkArea(HWND dialog) {
  if (GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD) return;
  RECT now{};
  if (!GetWindowRect(dialog, &now)) return;
  const RECT moved = MovedIntoWorkArea(now, WorkAreaOf(now));
  if (moved.left != now.left || moved.top != now.top)
    SetWindowPos(dialog, nullptr, moved.left, moved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace pelko::user
