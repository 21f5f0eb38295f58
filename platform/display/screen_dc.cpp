#include "display/screen_dc.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "display/display_backend.h"
#include "display/window_surfaces.h"
#include "gdi/dc_object.h"
#include "gdi/gdi.h"
#include "user/window.h"

namespace pelko::display {
namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// The part of the screen one top-level window shows, and the composed
// pixels of its bounding box as they were when the DC was made.
struct ShownWindow {
  HWND window = nullptr;
  POINT at{0, 0};      // the window's top-left corner on the screen
  gdi::RegionData area;  // screen coordinates, not covered by windows above
  RECT box{};
  std::vector<uint32_t> before;  // box-sized, row by row
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// Top-level windows from the top down, with what each of them shows.
std::vector<ShownWindow> ShownWindows(const gdi::Bitmap& screen) {
  std::vector<HWND> order;
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&order));
  std::vector<ShownWindow> shown;
  gdi::RegionData covered;
  for (HWND window : order) {
    if (!IsWindowVisible(window) || IsIconic(window)) continue;
    auto framebuffer = State().framebuffers.find(window);
    if (framebuffer == State().framebuffers.end()) continue;  // never painted: nothing to show
    RECT r{};
    GetWindowRect(window, &r);
    const gdi::Bitmap& pixels = *framebuffer->second;
    gdi::RegionData area(0, 0, pixels.width, pixels.height);
    auto region = State().windowRegions.find(window);
    if (region != State().windowRegions.end()) area.Intersect(region->second);
    area.Translate(r.left, r.top);
    area.IntersectRect(0, 0, screen.width, screen.height);
    area.Subtract(covered);
    covered.Unite(area);
    if (area.Empty()) continue;
    shown.push_back(ShownWindow{window, POINT{r.left, r.top}, std::move(area), {}, {}});
  }
  return shown;
}

uint32_t* ScreenPixel(const gdi::Bitmap& screen, int x, int y) {
  return reinterpret_cast<uint32_t*>(screen.Row(y)) + x;
}

uint32_t* WindowPixel(const gdi::Bitmap& framebuffer, const ShownWindow& w, int x, int y) {
  return reinterpret_cast<uint32_t*>(framebuffer.Row(y - w.at.y)) + (x - w.at.x);
}

// Copies each window's pixels onto the screen and remembers them.
void Compose(const gdi::Bitmap& screen, std::vector<ShownWindow>& shown) {
  for (ShownWindow& w : shown) {
    const gdi::Bitmap& framebuffer = *State().framebuffers[w.window];
    w.box = w.area.Box();
    const int boxWidth = w.box.right - w.box.left;
    w.before.assign(static_cast<size_t>(boxWidth) * (w.box.bottom - w.box.top), 0);
    for (const RECT& r : w.area.Rects())
      for (int y = r.top; y < r.bottom; ++y) {
        const size_t count = static_cast<size_t>(r.right - r.left);
        std::memcpy(ScreenPixel(screen, r.left, y), WindowPixel(framebuffer, w, r.left, y), count * 4);
        std::memcpy(&w.before[static_cast<size_t>(y - w.box.top) * boxWidth + (r.left - w.box.left)],
                    ScreenPixel(screen, r.left, y), count * 4);
      }
  }
}

// Writes what was drawn over each window into its framebuffer. Only pixels
// the screen DC changed are written, so that a window painting itself in the
// meantime keeps its own newer pixels elsewhere.
std::vector<HWND> HandBack(const gdi::Bitmap& screen, const std::vector<ShownWindow>& shown) {
  std::vector<HWND> damaged;
  for (const ShownWindow& w : shown) {
    auto found = State().framebuffers.find(w.window);
    if (found == State().framebuffers.end() || !IsWindow(w.window)) continue;
    const gdi::Bitmap& framebuffer = *found->second;
    RECT now{};
    GetWindowRect(w.window, &now);
    if (now.left != w.at.x || now.top != w.at.y) continue;  // moved: the drawing no longer lies over it
    gdi::RegionData area = w.area;
    area.IntersectRect(w.at.x, w.at.y, w.at.x + framebuffer.width, w.at.y + framebuffer.height);
    const int boxWidth = w.box.right - w.box.left;
    bool changed = false;
    for (const RECT& r : area.Rects())
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          const uint32_t drawn = *ScreenPixel(screen, x, y);
          if (drawn == w.before[static_cast<size_t>(y - w.box.top) * boxWidth + (x - w.box.left)]) continue;
          *WindowPixel(framebuffer, w, x, y) = drawn;
          changed = true;
        }
    if (changed) damaged.push_back(w.window);
  }
  return damaged;
}

}  // namespace

namespace {

// The screen's size and format; its pixels come with the first look at them.
std::shared_ptr<gdi::Bitmap> Screen() {
  std::shared_ptr<gdi::Bitmap>& screen = State().screen;
  if (!screen) {
    screen = std::make_shared<gdi::Bitmap>();
    screen->width = kScreenWidth;
    screen->height = kScreenHeight;
    screen->stride = gdi::DdbStride(kScreenWidth, 32);
  }
  return screen;
}

}  // namespace

HDC CreateScreenDC() {
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  std::shared_ptr<gdi::Bitmap> screen = Screen();
  HDC handle = gdi::NewWindowDC(screen, POINT{0, 0}, gdi::RegionData(0, 0, screen->width, screen->height), nullptr);
  auto dc = gdi::FindDC(handle);
  if (!dc) return handle;
  // Most callers only measure text or make bitmaps of the screen's format:
  // the windows are composed the first time the DC's pixels are read or drawn.
  auto shown = std::make_shared<std::vector<ShownWindow>>();
  dc->preparePixels = [screen, shown] {
    std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
    if (screen->storage.empty()) {
      screen->storage = PelkoPopulatedMemory(static_cast<size_t>(screen->stride) * screen->height);
      screen->bits = screen->storage.data();
    }
    *shown = ShownWindows(*screen);
    Compose(*screen, *shown);
  };
  dc->onDelete = [screen, shown](gdi::DeviceContext&) {
    std::vector<HWND> damaged;
    {
      std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
      damaged = HandBack(*screen, *shown);
    }
    for (HWND window : damaged) PelkoDisplayNoteDamage(window);
  };
  return handle;
}

}  // namespace pelko::display
