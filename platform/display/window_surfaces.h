// What the display keeps per window (layer-internal): framebuffers of
// top-level windows, window regions, update areas; and where a window lies
// on its top-level window's framebuffer.
#pragma once

#include <map>
#include <memory>

#include "gdi/region_data.h"
#include "gdi/surface.h"

namespace pelko::display {

struct UpdateArea {
  gdi::RegionData area;  // client coordinates
  bool erase = false;
};

struct DisplayState {
  std::map<HWND, std::shared_ptr<gdi::Bitmap>> framebuffers;
  std::map<HWND, gdi::RegionData> windowRegions;  // window coordinates
  std::map<HWND, UpdateArea> updates;
  std::shared_ptr<gdi::Bitmap> screen;
};

// Guarded by the GDI lock.
DisplayState& State();

// The framebuffer of the top-level window that holds this window, made or
// resized to the top-level window's size.
std::shared_ptr<gdi::Bitmap> FramebufferOf(HWND window);
// The window's top-left corner on that framebuffer.
POINT OffsetOnFramebuffer(HWND window);
// Where its client area starts on that framebuffer (inside its frame).
POINT ClientOffsetOnFramebuffer(HWND window);
// The part of the framebuffer the window may paint: its rectangle (or only
// its client area) within its ancestors' client areas, its and their window
// regions, less clipped children and siblings.
gdi::RegionData VisibleArea(HWND window, bool clientOnly);

}  // namespace pelko::display
