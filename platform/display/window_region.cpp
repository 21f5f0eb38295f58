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

bool PelkoWindowRegionContains(HWND window, POINT point) {
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  auto region = State().windowRegions.find(window);
  return region == State().windowRegions.end() || region->second.Contains(point.x, point.y);
}
