// Region objects and the clip region of a DC.
#include "gdi/dc.h"
#include "gdi/regions.h"

#include <cstring>

#include "base/errors.h"
#include "gdi/dc_object.h"
#include "gdi/gdiobj.h"
#include "gdi/region_object.h"
#include "gdi/shapes.h"

using namespace pelko::gdi;

namespace pelko::gdi {
HRGN NewRegion(RegionData data) {
  auto region = std::make_shared<Region>();
  // RegionData declares its own copy operations and so has no move; this assignment still copies
  // the pixman region.
  region->data = std::move(data);
  return static_cast<HRGN>(RegisterObject(region));
}
}  // namespace pelko::gdi

extern "C" HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  // Swapping makes corners in either order describe the same rectangle. Equal edges stay equal and
  // yield an empty region, which still gets a handle.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return NewRegion(RegionData(left, top, right, bottom));
}

extern "C" HRGN WINAPI CreateRectRgnIndirect(const RECT* rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

extern "C" HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom) {
  return NewRegion(EllipseToRegion(left, top, right, bottom));
}

extern "C" HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  // Two points are accepted, but their outline runs out and back along one line, so the region
  // comes out empty.
  if (points == nullptr || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return NewRegion(PolygonToRegion(points, &count, 1, fillMode));
}

extern "C" HRGN WINAPI ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data) {
  // The header's count must fit in the size the caller gave.
  if (transform != nullptr || data == nullptr || size < sizeof(RGNDATAHEADER) ||
      data->rdh.iType != RDH_RECTANGLES ||
      sizeof(RGNDATAHEADER) + static_cast<uint64_t>(data->rdh.nCount) * sizeof(RECT) > size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The rectangles may overlap or come in any order, since FromRects normalises them. The caller's
  // rcBound is not consulted; the bounds follow from the rectangles themselves.
  std::vector<RECT> rects(data->rdh.nCount);
  if (!rects.empty()) std::memcpy(rects.data(), data->Buffer, rects.size() * sizeof(RECT));
  return NewRegion(RegionData::FromRects(rects));
}

extern "C" DWORD WINAPI GetRegionData(HRGN handle, DWORD size, LPRGNDATA data) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto region = FindRegion(handle);
  if (!region) return 0;
  const std::vector<RECT> rects = region->data.Rects();
  // An empty region still needs room for the header. Callers can pass null data first to learn the
  // size, then call again with a buffer; 0 means failure.
  const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  if (data == nullptr) return needed;
  if (size < needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(rects.size());
  data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  data->rdh.rcBound = region->data.Box();
  if (!rects.empty()) std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return needed;
}

extern "C" int WINAPI CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto out = FindRegion(destination);
  auto a = FindRegion(source1);
  if (!out || !a) return ERROR;
  // A copy needs just the first source, so source2 is not looked up and may be null in this mode.
  if (mode == RGN_COPY) {
    out->data = a->data;
    return out->data.Complexity();
  }
  auto b = FindRegion(source2);
  if (!b) return ERROR;
  // The result is built in a separate copy, because destination may be the same region as either
  // source. It also leaves the destination untouched when the mode is rejected.
  RegionData result = a->data;
  switch (mode) {
    case RGN_AND: result.Intersect(b->data); break;
    case RGN_OR: result.Unite(b->data); break;
    case RGN_DIFF: result.Subtract(b->data); break;
    case RGN_XOR: {
      // XOR is the union minus the overlap: spans 0 to 10 and 5 to 15 unite to 0 to 15, and
      // removing 5 to 10 leaves 0 to 5 and 10 to 15. The overlap is taken before result changes.
      RegionData both = a->data;
      both.Intersect(b->data);
      result.Unite(b->data);
      result.Subtract(both);
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
  }
  out->data = result;
  return out->data.Complexity();
}

extern "C" BOOL WINAPI SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto region = FindRegion(handle);
  if (!region) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  region->data = RegionData(left, top, right, bottom);
  return TRUE;
}

extern "C" BOOL WINAPI EqualRgn(HRGN first, HRGN second) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto a = FindRegion(first);
  auto b = FindRegion(second);
  // ERROR is 0, so a bad handle reads as FALSE to the caller, the same as two regions that differ.
  if (!a || !b) return ERROR;
  return pixman_region32_equal(a->data.get(), b->data.get()) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI PtInRegion(HRGN handle, int x, int y) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto region = FindRegion(handle);
  return region && region->data.Contains(x, y) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI RectInRegion(HRGN handle, const RECT* rect) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto region = FindRegion(handle);
  if (!region || rect == nullptr) return FALSE;
  // The test cuts down a copy, so the caller's region keeps its shape.
  RegionData overlap = region->data;
  overlap.IntersectRect(rect->left, rect->top, rect->right, rect->bottom);
  return overlap.Empty() ? FALSE : TRUE;
}

extern "C" int WINAPI OffsetRgn(HRGN handle, int dx, int dy) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto region = FindRegion(handle);
  if (!region) return ERROR;
  region->data.Translate(dx, dy);
  return region->data.Complexity();
}

extern "C" int WINAPI GetRgnBox(HRGN handle, LPRECT rect) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto region = FindRegion(handle);
  if (!region || rect == nullptr) return ERROR;
  *rect = region->data.Box();
  return region->data.Complexity();
}

namespace {

// A region in DC coordinates moved onto the DC's surface.
RegionData OnSurface(const DeviceContext& dc, RegionData data) {
  // The region arrives by value, so the shift does not reach the region object it came from.
  data.Translate(dc.state.viewportOrigin.x + dc.origin.x, dc.state.viewportOrigin.y + dc.origin.y);
  return data;
}

}  // namespace

extern "C" BOOL WINAPI FillRgn(HDC dcHandle, HRGN regionHandle, HBRUSH brushHandle) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(dcHandle);
  auto region = FindRegion(regionHandle);
  if (!dc || !region) return FALSE;
  const RegionData area = OnSurface(*dc, region->data);
  for (const RECT& r : area.Rects()) {
    // FillRect takes logical coordinates and adds the SurfaceX and SurfaceY offsets itself, so
    // they are taken off here. It also locks again, which works because the GDI mutex is
    // recursive.
    RECT local{r.left - dc->SurfaceX(0), r.top - dc->SurfaceY(0), r.right - dc->SurfaceX(0),
               r.bottom - dc->SurfaceY(0)};
    if (!FillRect(dcHandle, &local, brushHandle)) return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI PaintRgn(HDC dcHandle, HRGN region) {
  return FillRgn(dcHandle, region, static_cast<HBRUSH>(GetCurrentObject(dcHandle, OBJ_BRUSH)));
}

extern "C" BOOL WINAPI FrameRgn(HDC dcHandle, HRGN regionHandle, HBRUSH brushHandle, int width, int height) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto region = FindRegion(regionHandle);
  if (!region) return FALSE;
  // The frame is the region minus the region eroded by width x height.
  RegionData inner = region->data;
  // Intersecting the region with copies shifted by -width, 0 and width, and likewise by height,
  // keeps the interior. A span from 0 to 10 with width 2 leaves 2 to 8, so the frame is 0 to 2 and
  // 8 to 10. A width or height of 0 uses step 1, so that loop runs once instead of forever.
  for (int dx = -width; dx <= width; dx += width ? width : 1)
    for (int dy = -height; dy <= height; dy += height ? height : 1) {
      RegionData moved = region->data;
      moved.Translate(dx, dy);
      inner.Intersect(moved);
    }
  RegionData frame = region->data;
  frame.Subtract(inner);
  // FillRgn works from a handle, so the frame is registered for the length of the call and deleted
  // whether or not the fill succeeds.
  HRGN temporary = NewRegion(frame);
  const BOOL done = FillRgn(dcHandle, temporary, brushHandle);
  DeleteObject(temporary);
  return done;
}

extern "C" int WINAPI ExtSelectClipRgn(HDC dcHandle, HRGN regionHandle, int mode) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(dcHandle);
  if (!dc) return ERROR;
  DcState& s = dc->state;
  if (regionHandle == nullptr) {
    // A null region means "no clip", which makes sense just as a replacement; there is nothing to
    // combine in the other modes.
    if (mode != RGN_COPY) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
    }
    s.hasClip = false;  // back to the whole DC
  } else {
    auto region = FindRegion(regionHandle);
    if (!region) return ERROR;
    // The clip is kept in device coordinates (the region's own are device ones).
    RegionData current = s.hasClip ? s.clip : RegionData(INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX);
    // Without a clip, the combining modes start from a rectangle spanning the 16-bit coordinate
    // range, so RGN_DIFF on a fresh DC leaves that range minus the region. The work happens in
    // current, and the DC's clip changes only after the mode proves valid.
    switch (mode) {
      case RGN_COPY: current = region->data; break;
      case RGN_AND: current.Intersect(region->data); break;
      case RGN_OR: current.Unite(region->data); break;
      case RGN_DIFF: current.Subtract(region->data); break;
      case RGN_XOR: {
        RegionData both = current;
        both.Intersect(region->data);
        current.Unite(region->data);
        current.Subtract(both);
        break;
      }
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // The DC keeps its own copy, so the caller may change or delete the region afterwards without
    // moving the clip.
    s.clip = current;
    s.hasClip = true;
  }
  RegionData visible = dc->EffectiveClip();
  // The result describes what can really be drawn, not the region just stored: a simple clip lying
  // wholly outside the visible area reports NULLREGION.
  return visible.Complexity();
}

extern "C" int WINAPI SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

extern "C" int WINAPI GetClipBox(HDC dcHandle, LPRECT rect) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(dcHandle);
  if (!dc || rect == nullptr) return ERROR;
  const RegionData visible = dc->EffectiveClip();
  RECT box = visible.Box();
  // EffectiveClip is in surface coordinates; taking off the surface position of logical 0,0 turns
  // the box into logical ones.
  const int ox = dc->SurfaceX(0), oy = dc->SurfaceY(0);
  *rect = RECT{box.left - ox, box.top - oy, box.right - ox, box.bottom - oy};
  return visible.Complexity();
}

extern "C" int WINAPI GetClipRgn(HDC dcHandle, HRGN regionHandle) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(dcHandle);
  auto region = FindRegion(regionHandle);
  // Three results must be told apart: -1 for a bad handle, 0 when no clip is set, which leaves the
  // region as it was, and 1 when the clip was copied into it.
  if (!dc || !region) return -1;
  if (!dc->state.hasClip) return 0;
  region->data = dc->state.clip;
  return 1;
}

namespace {
int ClipWithRect(HDC dcHandle, int left, int top, int right, int bottom, int mode) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(dcHandle);
  if (!dc) return ERROR;
  // Logical coordinates become device ones through the viewport origin.
  const POINT v = dc->state.viewportOrigin;
  // With a viewport origin of 10, a left edge of 5 becomes device 15. The temporary region can be
  // deleted right after selection because the DC holds a copy, and the lock is held across all
  // three steps.
  HRGN rect = NewRegion(RegionData(left + v.x, top + v.y, right + v.x, bottom + v.y));
  const int result = ExtSelectClipRgn(dcHandle, rect, mode);
  DeleteObject(rect);
  return result;
}
}  // namespace

extern "C" int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ClipWithRect(dc, left, top, right, bottom, RGN_AND);
}

extern "C" int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  // On a DC without a clip this cuts a hole in the wide default rectangle, so drawing elsewhere
  // goes on as before.
  return ClipWithRect(dc, left, top, right, bottom, RGN_DIFF);
}

extern "C" BOOL WINAPI PtVisible(HDC dcHandle, int x, int y) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(dcHandle);
  if (!dc) return FALSE;
  // The effective clip is in surface coordinates, so the logical point has to be converted before
  // the test.
  return dc->EffectiveClip().Contains(dc->SurfaceX(x), dc->SurfaceY(y));
}
