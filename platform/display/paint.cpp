// The paint cycle: update areas, BeginPaint/EndPaint, window DCs and the
// background erase with the class brush.
#include "display/paint.h"

#include "base/errors.h"
#include "display/display_backend.h"
#include "display/screen_dc.h"
#include "display/taskbar_tabs.h"
#include "display/window_update_lock.h"
#include "display/window_surfaces.h"
#include "gdi/dc_object.h"
#include "gdi/gdi.h"
#include "gdi/region_object.h"
#include "user/messages.h"
#include "user/user_state.h"
#include "user/window.h"

using namespace pelko;
using namespace pelko::display;

namespace {

gdi::RegionData ClientArea(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return gdi::RegionData(client.left, client.top, client.right, client.bottom);
}

// A DC on the window's framebuffer, limited to what the window may paint
// and, when given, to an area in client coordinates; `whole` places it on the
// window's top-left corner with the frame included (GetWindowDC).
HDC MakeWindowDC(HWND window, const gdi::RegionData* within, bool whole = false) {
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  std::shared_ptr<gdi::Bitmap> framebuffer = FramebufferOf(window);
  if (!framebuffer) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const POINT origin = whole ? OffsetOnFramebuffer(window) : ClientOffsetOnFramebuffer(window);
  // While the window's updates are locked the visible area is empty: the caller still gets a DC,
  // but one with nothing to paint on.
  gdi::RegionData visible = PelkoWindowUpdateLocked(window) ? gdi::RegionData() : VisibleArea(window, !whole);
  if (within) {
    gdi::RegionData limit = *within;
    // The limit comes in client coordinates and the visible area in framebuffer ones. With an
    // origin of (4, 23), a limit of (0, 0, 100, 50) becomes (4, 23, 104, 73) before the two are
    // intersected.
    limit.Translate(origin.x, origin.y);
    visible.Intersect(limit);
  }
  return gdi::NewWindowDC(framebuffer, origin, visible, window);
}

}  // namespace

// Adds to what the next BeginPaint will paint; a null rectangle stands for the whole client area.
void PelkoNoteInvalidated(HWND window, const RECT* rect, BOOL erase) {
  gdi::RegionData added = rect ? gdi::RegionData(rect->left, rect->top, rect->right, rect->bottom) : ClientArea(window);
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  UpdateArea& update = State().updates[window];
  update.area.Unite(added);
  // Once asked for, the erase stays asked for: a later call without it does not cancel it.
  update.erase = update.erase || erase;
}

void PelkoNoteValidated(HWND window, const RECT* rect) {
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  auto found = State().updates.find(window);
  if (found == State().updates.end()) return;
  // Null drops the entry together with its erase flag. A rectangle only cuts the area and leaves
  // the entry, perhaps empty, which differs from having none: BeginPaint paints the whole client
  // area when it finds no entry.
  if (rect == nullptr) {
    State().updates.erase(found);
    return;
  }
  found->second.area.Subtract(gdi::RegionData(rect->left, rect->top, rect->right, rect->bottom));
}

// Drops the drawing state kept under this handle, so that a later window given the same handle
// would not inherit it.
void PelkoForgetWindowDrawing(HWND window) {
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  State().framebuffers.erase(window);
  State().windowRegions.erase(window);
  State().updates.erase(window);
  PelkoForgetTaskbarTab(window);
}

LRESULT PelkoEraseBackground(HWND window, HDC dc) {
  HBRUSH brush = nullptr;
  {
    // The brush is copied out under the user lock, which is released before GetClientRect and
    // FillRect run. The result is 0 when nothing was erased.
    std::lock_guard<std::mutex> hold(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(window);
    if (w && w->windowClass) brush = w->windowClass->info.hbrBackground;
  }
  if (brush == nullptr || dc == nullptr) return 0;
  RECT client{};
  GetClientRect(window, &client);
  return FillRect(dc, &client, brush) ? 1 : 0;
}

// Takes the pending update area, hands its rectangles to the children, then has the background
// erased through a DC limited to that area. EndPaint must follow, as it deletes the DC.
extern "C" HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  if (paint == nullptr || !IsWindow(window)) {
    SetLastError(paint == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A window the window side marked itself (shown, resized) paints whole.
  UpdateArea update{ClientArea(window), true};
  {
    std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
    auto found = State().updates.find(window);
    if (found != State().updates.end()) update = found->second;
    // The entry is removed before the erase message goes out, so whatever the handler invalidates
    // starts a new entry and is kept for the next paint.
    State().updates.erase(window);
  }
  ValidateRect(window, nullptr);
  gdi::RegionData area = update.area;
  // The client area may have shrunk since the area was noted.
  area.Intersect(ClientArea(window));
  // Goes by single rectangles, not by the box, so children lying between two distant dirty spots
  // are not repainted.
  for (const RECT& r : area.Rects()) PelkoInvalidateChildrenUnder(window, r, update.erase);
  HDC dc = MakeWindowDC(window, &area);
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  // The box may be larger than the area: (0, 0, 10, 10) and (90, 90, 100, 100) give (0, 0, 100,
  // 100), while the DC still lets only the two rectangles through.
  paint->rcPaint = area.Box();
  // fErase tells the window it still has to erase: the erase message was not handled.
  paint->fErase = update.erase ? (SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0) : FALSE;
  return dc;
}

extern "C" BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (paint->hdc) DeleteDC(paint->hdc);
  // Drawing is complete at this point, so the display is told now that there are new pixels to
  // show.
  PelkoDisplayNoteDamage(window);
  return TRUE;
}

extern "C" HDC WINAPI GetDC(HWND window) {
  if (window == nullptr) return CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const gdi::RegionData client = ClientArea(window);
  return MakeWindowDC(window, &client);
}

extern "C" HDC WINAPI GetWindowDC(HWND window) {
  if (window == nullptr) return GetDC(nullptr);
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return MakeWindowDC(window, nullptr, true);
}

extern "C" int WINAPI ReleaseDC(HWND window, HDC dc) {
  const bool released = DeleteDC(dc);
  // A window DC may have been drawn on, so its release counts as damage; a screen DC, released
  // with a null window, reports none.
  if (released && window != nullptr) PelkoDisplayNoteDamage(window);
  return released ? 1 : 0;
}

extern "C" BOOL WINAPI InvalidateRgn(HWND window, HRGN region, BOOL erase) {
  if (region == nullptr) return InvalidateRect(window, nullptr, erase);
  std::vector<RECT> rects;
  {
    // The rectangles are copied so that InvalidateRect runs without the GDI lock. An empty region
    // invalidates nothing and still succeeds; if one rectangle fails, those before it stay
    // invalidated.
    std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
    auto found = gdi::FindRegion(region);
    if (!found) return FALSE;
    rects = found->data.Rects();
  }
  for (const RECT& r : rects)
    if (!InvalidateRect(window, &r, erase)) return FALSE;
  return TRUE;
}

extern "C" BOOL WINAPI ValidateRgn(HWND window, HRGN region) {
  if (region == nullptr) return ValidateRect(window, nullptr);
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  auto found = gdi::FindRegion(region);
  if (!found) return FALSE;
  auto update = State().updates.find(window);
  // A window with nothing pending has nothing to subtract from, and the call still succeeds.
  if (update != State().updates.end()) update->second.area.Subtract(found->data);
  return TRUE;
}

extern "C" int WINAPI GetUpdateRgn(HWND window, HRGN region, BOOL) {
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  auto out = gdi::FindRegion(region);
  if (!out) return ERROR;
  auto update = State().updates.find(window);
  // Overwrites the caller's region with a copy and leaves the update area pending; with no entry
  // the region becomes empty.
  out->data = update == State().updates.end() ? gdi::RegionData() : update->second.area;
  return out->data.Complexity();
}

extern "C" HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*) {
  if (driver == nullptr || std::u16string_view(driver) != u"DISPLAY") {
    SetLastError(ERROR_NOT_SUPPORTED);  // printers and other devices do not exist here
    return nullptr;
  }
  return CreateScreenDC();
}
