// Window regions: a window shows, paints and is hit only inside its region.
#include "base/errors.h"
#include "display/display_backend.h"
#include "display/paint.h"
#include "display/window_surfaces.h"
#include "gdi/gdi.h"
#include "gdi/region_object.h"
#include "user/window.h"

using namespace pelko;
using namespace pelko::display;

extern "C" int WINAPI SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  {
    std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
    if (region == nullptr) {
      State().windowRegions.erase(window);
    } else {
      auto found = gdi::FindRegion(region);
      if (!found) return 0;
      State().windowRegions[window] = found->data;
      // The system owns the region now: the caller's handle goes away.
      DeleteObject(region);
    }
  }
  PelkoDisplayNoteChange();  // the desktop window takes the new shape
  if (redraw) InvalidateRect(window, nullptr, TRUE);
  return 1;
}

extern "C" int WINAPI GetWindowRgn(HWND window, HRGN region) {
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  auto out = gdi::FindRegion(region);
  auto found = State().windowRegions.find(window);
  if (!out || found == State().windowRegions.end()) return ERROR;
  out->data = found->second;
  return out->data.Complexity();
}

namespace {

// The deepest visible window under a point given relative to the window;
// children lie in its client area, inside its frame.
HWND DeepestAt(HWND window, POINT point) {
  RECT frame{}, client{};
  POINT origin{0, 0};
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  ClientToScreen(window, &origin);
  const POINT inClient{point.x - (origin.x - frame.left), point.y - (origin.y - frame.top)};
  if (!PtInRect(&client, inClient)) return window;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r{};
    PelkoGetWindowRectInParent(child, &r);
    const POINT inner{inClient.x - r.left, inClient.y - r.top};
    if (inner.x < 0 || inner.y < 0 || inner.x >= r.right - r.left || inner.y >= r.bottom - r.top) continue;
    bool inside = true;
    {
      std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
      auto region = State().windowRegions.find(child);
      if (region != State().windowRegions.end()) inside = region->second.Contains(inner.x, inner.y);
    }
    if (inside) return DeepestAt(child, inner);
  }
  return window;
}

struct Search {
  POINT point;
  HWND found = nullptr;
};

BOOL CALLBACK TryTopLevel(HWND window, LPARAM lParam) {
  Search& search = *reinterpret_cast<Search*>(lParam);
  if (!IsWindowVisible(window)) return TRUE;
  RECT r{};
  GetWindowRect(window, &r);
  const POINT inner{search.point.x - r.left, search.point.y - r.top};
  if (inner.x < 0 || inner.y < 0 || inner.x >= r.right - r.left || inner.y >= r.bottom - r.top) return TRUE;
  {
    std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
    auto region = State().windowRegions.find(window);
    if (region != State().windowRegions.end() && !region->second.Contains(inner.x, inner.y)) return TRUE;
  }
  search.found = DeepestAt(window, inner);
  return FALSE;
}

}  // namespace

extern "C" HWND WINAPI WindowFromPoint(POINT point) {
  // Top-level windows in the order EnumWindows gives them, topmost first.
  Search search{point};
  EnumWindows(TryTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool PelkoWindowRegionContains(HWND window, POINT point) {
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  auto region = State().windowRegions.find(window);
  return region == State().windowRegions.end() || region->second.Contains(point.x, point.y);
}
