/*
 * Chooses the window's place when it is restored and the rectangle to save for it.
 * RestoredWindowRect relies on the order MonitorWorkAreas gives its list, since it takes the first
 * entry as the primary. GluedFrameRect works from the edges that TouchedWorkAreaEdges finds.
 */
#include "WindowFramePlacement.h"

#include "VideoLayout.h"

namespace {

bool Meets(long long left, long long top, SIZE size, const RECT& area) {
  // The sums are formed in 64 bits, so a huge saved position cannot overflow. Merely sharing an
  // edge with the area does not count as meeting it.
  return left < area.right && left + size.cx > area.left && top < area.bottom && top + size.cy > area.top;
}

RECT CentredIn(const RECT& area, SIZE size) {
  const int left = area.left + (area.right - area.left - size.cx) / 2;
  const int top = area.top + (area.bottom - area.top - size.cy) / 2;
  return RECT{left, top, left + size.cx, top + size.cy};
}

}  // namespace

RECT RestoredWindowRect(long long left, long long top, SIZE size, SIZE virtualScreen,
                        const std::vector<RECT>& workAreas) {
  const RECT primary = workAreas.empty() ? RECT{0, 0, virtualScreen.cx, virtualScreen.cy} : workAreas.front();
  // Only two unknown values lead straight to centring; a single -1 goes on as an ordinary
  // coordinate.
  if (left > virtualScreen.cx) left = -1;
  if (top > virtualScreen.cy) top = -1;
  if (left == -1 && top == -1) return CentredIn(primary, size);
  bool seen = false;
  for (const RECT& area : workAreas) seen = seen || Meets(left, top, size, area);
  // A position on a monitor that is gone: no screen would show the window.
  if (!seen) return CentredIn(primary, size);
  return RECT{int(left), int(top), int(left + size.cx), int(top + size.cy)};
}

RECT GluedFrameRect(const RECT& rect, const RECT& work, SIZE defaultSize) {
  const int edges = TouchedWorkAreaEdges(rect, work);
  RECT out = rect;
  if (edges & 1) {
    out.top = work.top;
    out.bottom = work.top + defaultSize.cy;
  }
  if (edges & 2) {
    out.left = work.left;
    out.right = work.left + defaultSize.cx;
  }
  // The bottom and right branches run last and override the top and left ones, so a rectangle
  // touching both top and bottom keeps its bottom edge.
  if (edges & 4) {
    out.bottom = rect.bottom;
    out.top = rect.bottom - defaultSize.cy;
  }
  if (edges & 8) {
    out.right = rect.right;
    out.left = rect.right - defaultSize.cx;
  }
  return out;
}

std::vector<RECT> MonitorWorkAreas() {
  std::vector<RECT> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // TRUE keeps the enumeration going, so one monitor that cannot be queried does not hide
        // the others.
        if (!GetMonitorInfoW(monitor, &info)) return TRUE;
        auto* list = reinterpret_cast<std::vector<RECT>*>(data);
        if (info.dwFlags & MONITORINFOF_PRIMARY)
          list->insert(list->begin(), info.rcWork);
        else
          list->push_back(info.rcWork);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  return areas;
}
