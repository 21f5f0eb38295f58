// Creating and deleting DCs, their saved states, and their drawing state.
#include "gdi/dc.h"

#include <utility>

#include "base/errors.h"
#include "gdi/dc_object.h"
#include "gdi/font_object.h"
#include "gdi/gdiobj.h"

using namespace pelko::gdi;

namespace pelko::gdi {

HGDIOBJ DefaultBitmapHandle();

// The type check is what makes the static cast valid. The returned pointer shares ownership, so
// the DC outlives its removal from the handle table for as long as the caller holds it; DeleteDC
// depends on that.
std::shared_ptr<DeviceContext> FindDC(HDC handle) {
  std::shared_ptr<Object> object = FindObject(handle);
  if (!object || (object->type != OBJ_DC && object->type != OBJ_MEMDC)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<DeviceContext>(object);
}

// Works on copies, in surface coordinates, so neither visible nor the stored clip changes. Without
// a bitmap the visible region is not cut to any size.
RegionData DeviceContext::EffectiveClip() const {
  RegionData area = visible;
  if (state.bitmap) area.IntersectRect(0, 0, state.bitmap->width, state.bitmap->height);
  if (state.hasClip) {
    RegionData clip = state.clip;
    // The clip is kept relative to the DC's origin, while visible is in surface coordinates. With
    // origin (100, 50), a clip of (0, 0, 10, 10) becomes (100, 50, 110, 60). The viewport origin
    // plays no part here.
    clip.Translate(origin.x, origin.y);
    area.Intersect(clip);
  }
  return area;
}

// Puts the default objects into a new DC.
void InitDefaultObjects(DeviceContext& dc) {
  // Handle and object pointer are set in pairs and must stay in step. The bitmap is left to the
  // caller, since window and memory DCs get theirs differently.
  DcState& s = dc.state;
  s.brushHandle = GetStockObject(WHITE_BRUSH);
  s.brush = std::static_pointer_cast<Brush>(FindObject(s.brushHandle));
  s.penHandle = GetStockObject(BLACK_PEN);
  s.pen = std::static_pointer_cast<Pen>(FindObject(s.penHandle));
  s.fontHandle = GetStockObject(SYSTEM_FONT);
  s.font = std::static_pointer_cast<Font>(FindObject(s.fontHandle));
}

HDC NewWindowDC(std::shared_ptr<Bitmap> surface, POINT origin, RegionData visible, HWND window) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto dc = std::make_shared<DeviceContext>(OBJ_DC);
  InitDefaultObjects(*dc);
  // The surface comes as an object, not through a handle, so bitmapHandle keeps its initial value.
  dc->state.bitmap = std::move(surface);
  dc->origin = origin;
  dc->visible = std::move(visible);
  dc->windowDC = true;
  dc->window = window;
  return static_cast<HDC>(RegisterObject(dc));
}

}  // namespace pelko::gdi

extern "C" HDC WINAPI CreateCompatibleDC(HDC) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto dc = std::make_shared<DeviceContext>(OBJ_MEMDC);
  InitDefaultObjects(*dc);
  dc->state.bitmapHandle = DefaultBitmapHandle();
  dc->state.bitmap = std::static_pointer_cast<Bitmap>(FindObject(dc->state.bitmapHandle));
  // Limits drawing to one pixel until the visible region is replaced; it does not follow the
  // bitmap by itself.
  dc->visible = RegionData(0, 0, 1, 1);
  return static_cast<HDC>(RegisterObject(dc));
}

extern "C" BOOL WINAPI DeleteDC(HDC handle) {
  // Declared outside the locked block so that the DC is still alive for the hook after its handle
  // is gone. The mutex is recursive: a caller that already holds it would still hold it while the
  // hook runs.
  std::shared_ptr<DeviceContext> dc;
  {
    std::lock_guard<std::recursive_mutex> hold(GdiLock());
    dc = FindDC(handle);
    if (!dc) return FALSE;
    if (dc->state.bitmap) --dc->state.bitmap->selectedCount;
    // Each saved state holds its own count on its bitmap, taken in SaveDC, apart from the count of
    // the current state.
    for (DcState& s : dc->saved)
      if (s.bitmap) --s.bitmap->selectedCount;
    RemoveObject(handle);
  }
  // Outside the lock: the hook may tell the display, whose thread takes the
  // GDI lock under its own.
  if (dc->onDelete) std::exchange(dc->onDelete, nullptr)(*dc);
  return TRUE;
}

extern "C" int WINAPI SaveDC(HDC handle) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return 0;
  // Saves only DcState; origin, visible and the hook belong to the DC itself and are not restored
  // later.
  dc->saved.push_back(dc->state);
  // The saved copy refers to the bitmap too, so it takes a count that RestoreDC or DeleteDC
  // settles.
  if (dc->state.bitmap) ++dc->state.bitmap->selectedCount;
  // The new depth doubles as the level to pass to RestoreDC: the first save returns 1, which
  // leaves 0 free to mean failure.
  return static_cast<int>(dc->saved.size());
}

extern "C" BOOL WINAPI RestoreDC(HDC handle, int savedDC) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  // Negative: relative to the latest save; positive: an absolute level.
  const int level = savedDC < 0 ? depth + savedDC + 1 : savedDC;
  // With three saves, -1 gives level 3 and -3 gives level 1, while -4 gives 0 and is refused, as
  // is a savedDC of 0. Nothing has been changed at this point.
  if (level < 1 || level > depth) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Must come before the assignment, which replaces the pointer to the outgoing bitmap. The
  // restored state needs no increment: it takes over the count of the saved entry it came from.
  if (dc->state.bitmap) --dc->state.bitmap->selectedCount;
  dc->state = dc->saved[level - 1];
  // Levels above the restored one are dropped unused, so their counts are given back here.
  for (int i = level; i < depth; ++i)
    if (dc->saved[i].bitmap) --dc->saved[i].bitmap->selectedCount;
  // The restored level goes as well: restoring level 2 of 3 leaves one save.
  dc->saved.resize(level - 1);
  // The visible region is not in the saved state, so a memory DC has to rebuild it for the bitmap
  // that came back. A window DC keeps the region it was given.
  if (dc->state.bitmap && dc->type == OBJ_MEMDC)
    dc->visible = RegionData(0, 0, dc->state.bitmap->width, dc->state.bitmap->height);
  return TRUE;
}

extern "C" int WINAPI GetDeviceCaps(HDC handle, int index) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return 0;
  switch (index) {
    case BITSPIXEL: return dc->state.bitmap ? dc->state.bitmap->bitsPerPixel : 32;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    // The size is that of the DC's bitmap, so a memory DC reports its selected bitmap and not the
    // screen.
    case HORZRES: return dc->state.bitmap ? dc->state.bitmap->width : 0;
    case VERTRES: return dc->state.bitmap ? dc->state.bitmap->height : 0;
    default: return 0;
  }
}

namespace {

// Runs fn on the state of a DC; answers fallback for an invalid handle.
template <typename T, typename Fn>
T WithState(HDC handle, T fallback, Fn fn) {
  // The lock is held while fn runs, so reading the old value and storing the new one cannot be
  // split by another thread that takes the lock.
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return fallback;
  return fn(dc->state);
}

template <typename T>
T Exchange(T& slot, T value) {
  T previous = slot;
  slot = value;
  return previous;
}

}  // namespace

// The colour is stored as given, without a range check. CLR_INVALID as the result means a bad
// handle.
extern "C" COLORREF WINAPI SetTextColor(HDC dc, COLORREF c) {
  return WithState(dc, COLORREF(CLR_INVALID), [&](DcState& s) { return Exchange(s.textColor, c); });
}
extern "C" COLORREF WINAPI GetTextColor(HDC dc) {
  return WithState(dc, COLORREF(CLR_INVALID), [](DcState& s) { return s.textColor; });
}
extern "C" COLORREF WINAPI SetBkColor(HDC dc, COLORREF c) {
  return WithState(dc, COLORREF(CLR_INVALID), [&](DcState& s) { return Exchange(s.bkColor, c); });
}
extern "C" COLORREF WINAPI GetBkColor(HDC dc) {
  return WithState(dc, COLORREF(CLR_INVALID), [](DcState& s) { return s.bkColor; });
}
extern "C" COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF c) {
  return WithState(dc, COLORREF(CLR_INVALID), [&](DcState& s) { return Exchange(s.dcBrushColor, c); });
}
extern "C" COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF c) {
  return WithState(dc, COLORREF(CLR_INVALID), [&](DcState& s) { return Exchange(s.dcPenColor, c); });
}

namespace {
// Setters of a mode that Windows refuses outside [low, high].
int SetMode(HDC dc, int value, int low, int high, int DcState::*slot) {
  // The range is checked before the handle. The ranges passed in start at 1, so a result of 0 can
  // be told from a previous mode.
  if (value < low || value > high) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WithState(dc, 0, [&](DcState& s) { return Exchange(s.*slot, value); });
}
int GetMode(HDC dc, int DcState::*slot) {
  return WithState(dc, 0, [&](DcState& s) { return s.*slot; });
}
}  // namespace

extern "C" int WINAPI SetBkMode(HDC dc, int mode) { return SetMode(dc, mode, TRANSPARENT, OPAQUE, &DcState::bkMode); }
extern "C" int WINAPI GetBkMode(HDC dc) { return GetMode(dc, &DcState::bkMode); }
extern "C" int WINAPI SetROP2(HDC dc, int mode) { return SetMode(dc, mode, R2_BLACK, R2_WHITE, &DcState::rop2); }
extern "C" int WINAPI GetROP2(HDC dc) { return GetMode(dc, &DcState::rop2); }
// Transfer smooths only under HALFTONE; modes 1 to 3 all take the nearest source pixel.
extern "C" int WINAPI SetStretchBltMode(HDC dc, int mode) {
  return SetMode(dc, mode, BLACKONWHITE, HALFTONE, &DcState::stretchMode);
}
extern "C" int WINAPI GetStretchBltMode(HDC dc) { return GetMode(dc, &DcState::stretchMode); }
extern "C" int WINAPI SetPolyFillMode(HDC dc, int mode) {
  return SetMode(dc, mode, ALTERNATE, WINDING, &DcState::polyFillMode);
}
extern "C" int WINAPI GetPolyFillMode(HDC dc) { return GetMode(dc, &DcState::polyFillMode); }

extern "C" int WINAPI SetMapMode(HDC dc, int mode) {
  // Only the pixel mapping exists; the system uses no other.
  if (mode != MM_TEXT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  // Still goes through WithState so that an invalid handle yields 0.
  return WithState(dc, 0, [](DcState&) { return MM_TEXT; });
}
extern "C" int WINAPI GetMapMode(HDC dc) { return WithState(dc, 0, [](DcState&) { return MM_TEXT; }); }

// The origin is absolute and part of DcState, so SaveDC and RestoreDC carry it along.
extern "C" BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  return WithState(dc, FALSE, [&](DcState& s) {
    if (previous) *previous = s.viewportOrigin;
    s.viewportOrigin = POINT{x, y};
    return TRUE;
  });
}
// The caller must pass a valid pointer; it is not written when the handle is invalid.
extern "C" BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT origin) {
  return WithState(dc, FALSE, [&](DcState& s) {
    *origin = s.viewportOrigin;
    return TRUE;
  });
}
// Relative to the current origin: (10, 20) moved by (5, -5) becomes (15, 15).
extern "C" BOOL WINAPI OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
  return WithState(dc, FALSE, [&](DcState& s) {
    if (previous) *previous = s.viewportOrigin;
    s.viewportOrigin.x += dx;
    s.viewportOrigin.y += dy;
    return TRUE;
  });
}
extern "C" BOOL WINAPI SetBrushOrgEx(HDC dc, int, int, LPPOINT previous) {
  // Only solid brushes exist, so the brush origin changes nothing.
  return WithState(dc, FALSE, [&](DcState&) {
    if (previous) *previous = POINT{0, 0};
    return TRUE;
  });
}
extern "C" BOOL WINAPI GdiFlush(void) { return TRUE; }
