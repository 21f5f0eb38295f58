#include "display/window_surfaces.h"

#include <cstring>

#include "gdi/object_table.h"
#include "user/window.h"

namespace pelko::display {

DisplayState& State() {
  static DisplayState* state = new DisplayState;
  return *state;
}

namespace {

HWND TopLevelOf(HWND window) {
  HWND root = GetAncestor(window, GA_ROOT);
  return root ? root : window;
}

bool IsChildWindow(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0; }

// The window's rectangle on the framebuffer, cut to its window region.
gdi::RegionData OwnArea(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const POINT at = OffsetOnFramebuffer(window);
  gdi::RegionData area(at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top));
  auto region = State().windowRegions.find(window);
  if (region != State().windowRegions.end()) {
    gdi::RegionData shape = region->second;
    shape.Translate(at.x, at.y);
    area.Intersect(shape);
  }
  return area;
}

}  // namespace

std::shared_ptr<gdi::Bitmap> FramebufferOf(HWND window) {
  const HWND top = TopLevelOf(window);
  RECT r{};
  if (!GetWindowRect(top, &r)) return nullptr;
  const int width = std::max<LONG>(1, r.right - r.left), height = std::max<LONG>(1, r.bottom - r.top);
  std::shared_ptr<gdi::Bitmap>& fb = State().framebuffers[top];
  if (!fb || fb->width != width || fb->height != height) {
    auto made = gdi::MakeBitmap(width, height, 32, false, true);
    if (fb) {
      // Keep what was painted where the new size still covers it.
      const int rows = std::min(fb->height, height), bytes = std::min(fb->width, width) * 4;
      for (int y = 0; y < rows; ++y) std::memcpy(made->Row(y), fb->Row(y), bytes);
    }
    fb = made;
  }
  return fb;
}

POINT OffsetOnFramebuffer(HWND window) {
  // Child rectangles are kept relative to their parent's client area, which
  // is the whole parent window here.
  POINT at{0, 0};
  for (HWND w = window; w && IsChildWindow(w); w = GetAncestor(w, GA_PARENT)) {
    RECT r{};
    PelkoGetWindowRectInParent(w, &r);
    at.x += r.left;
    at.y += r.top;
  }
  return at;
}

gdi::RegionData VisibleArea(HWND window) {
  gdi::RegionData area = OwnArea(window);
  for (HWND w = window;; w = GetAncestor(w, GA_PARENT)) {
    if (!IsWindowVisible(w)) return gdi::RegionData();
    if (w != window) area.Intersect(OwnArea(w));
    if (!IsChildWindow(w)) break;
  }
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  if (style & WS_CLIPCHILDREN)
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (IsWindowVisible(child)) area.Subtract(OwnArea(child));
  if ((style & WS_CLIPSIBLINGS) && IsChildWindow(window)) {
    // Siblings earlier in the list lie above this window.
    for (HWND sibling = GetWindow(window, GW_HWNDFIRST); sibling && sibling != window;
         sibling = GetWindow(sibling, GW_HWNDNEXT))
      if (IsWindowVisible(sibling)) area.Subtract(OwnArea(sibling));
  }
  return area;
}

}  // namespace pelko::display
