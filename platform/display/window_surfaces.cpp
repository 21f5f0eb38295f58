/*
 * Keeps the per-window display state and works out where a window lies on its top-level window's
 * framebuffer and which part of it may be painted. Offsets are built by walking up the parents,
 * adding each child's position and each frame's inset. VisibleArea uses those offsets to place
 * rectangles and window regions in framebuffer coordinates, then cuts them against ancestors,
 * children and siblings. The shared state is looked up without taking a lock here, so callers must
 * hold the GDI lock.
 */
#include "display/window_surfaces.h"

#include <cstring>

#include "gdi/object_table.h"
#include "user/non_client.h"
#include "user/window.h"

namespace pelko::display {

DisplayState& State() {
  // Allocated once and not freed, so it stays usable while other static objects are destroyed at
  // exit.
  static DisplayState* state = new DisplayState;
  return *state;
}

namespace {

HWND TopLevelOf(HWND window) {
  HWND root = GetAncestor(window, GA_ROOT);
  return root ? root : window;
}

bool IsChildWindow(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0; }

// The window's client area on the framebuffer.
gdi::RegionData ClientAreaOnFramebuffer(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const POINT at = ClientOffsetOnFramebuffer(window);
  return gdi::RegionData(at.x, at.y, at.x + client.right, at.y + client.bottom);
}

// The window's rectangle on the framebuffer, cut to its window region.
gdi::RegionData OwnArea(HWND window) {
  RECT r{};  // only its size is wanted: no walk up to the screen
  PelkoGetWindowRectInParent(window, &r);
  const POINT at = OffsetOnFramebuffer(window);
  gdi::RegionData area(at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top));
  auto region = State().windowRegions.find(window);
  if (region != State().windowRegions.end()) {
    // A copy is moved, because the stored region must stay in window coordinates.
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
  // An empty window still gets a bitmap of at least 1 by 1.
  const int width = std::max<LONG>(1, r.right - r.left), height = std::max<LONG>(1, r.bottom - r.top);
  // A reference into the map: assigning fb below stores the new bitmap for later calls.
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
  // Child rectangles are kept relative to their parent's client area.
  if (!IsChildWindow(window)) return POINT{0, 0};
  RECT r{};
  PelkoGetWindowRectInParent(window, &r);
  // The two offset functions call each other up to the top-level window at (0, 0). A child at (10,
  // 20) in a top-level window with inset (4, 24) lands at (14, 44).
  const POINT parent = ClientOffsetOnFramebuffer(GetAncestor(window, GA_PARENT));
  return POINT{parent.x + r.left, parent.y + r.top};
}

POINT ClientOffsetOnFramebuffer(HWND window) {
  const POINT at = OffsetOnFramebuffer(window), inset = PelkoClientInset(window);
  return POINT{at.x + inset.x, at.y + inset.y};
}

gdi::RegionData VisibleArea(HWND window, bool clientOnly) {
  gdi::RegionData area = OwnArea(window);
  if (clientOnly) area.Intersect(ClientAreaOnFramebuffer(window));
  for (HWND w = window;; w = GetAncestor(w, GA_PARENT)) {
    // One hidden ancestor hides everything below it.
    if (!IsWindowVisible(w)) return gdi::RegionData();
    if (w != window) {
      area.Intersect(OwnArea(w));
      area.Intersect(ClientAreaOnFramebuffer(w));
    }
    // The walk ends at the first window without WS_CHILD.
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
