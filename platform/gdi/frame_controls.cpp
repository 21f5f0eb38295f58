// Menu marks drawn into a rectangle, scaled to its size.
#include "gdi/frame_controls.h"

#include <algorithm>

#include "base/errors.h"
#include "gdi/dc_object.h"

using namespace pelko::gdi;

namespace {

void Fill(DeviceContext& dc, RegionData area, uint32_t value) {
  area.Intersect(dc.EffectiveClip());
  Bitmap& out = *dc.Surface();
  for (const RECT& span : area.Rects())
    for (int y = span.top; y < span.bottom; ++y)
      for (int x = span.left; x < span.right; ++x) out.Write(x, y, value);
}

// The mark's shape in surface coordinates within the box (l, t, w, h).
RegionData Mark(UINT state, int l, int t, int w, int h) {
  const int side = std::min(w, h);
  const int cx = l + w / 2, cy = t + h / 2;
  switch (state & 0x7) {
    case DFCS_MENUCHECK: {
      // A tick: down from the left third, then up to the right, a stroke
      // about a sixth of the side thick.
      const int s = std::max(2, side / 6);
      const POINT tick[] = {{cx - side * 3 / 10, cy - s / 2},     {cx - side / 10, cy + side / 5 - s},
                            {cx + side * 3 / 10, cy - side / 5 - s}, {cx + side * 3 / 10, cy - side / 5},
                            {cx - side / 10, cy + side / 5},       {cx - side * 3 / 10, cy + s / 2}};
      int count = 6;
      return PolygonToRegion(tick, &count, 1, 1);
    }
    case DFCS_MENUBULLET: {
      const int r = std::max(1, side / 6);
      return EllipseToRegion(cx - r, cy - r, cx + r + 1, cy + r + 1);
    }
    default: {  // DFCS_MENUARROW: a filled triangle pointing right
      const int half = std::max(1, side * 3 / 10);
      const POINT arrow[] = {{cx - half / 2, cy - half}, {cx + half / 2 + 1, cy}, {cx - half / 2, cy + half + 1}};
      int count = 3;
      return PolygonToRegion(arrow, &count, 1, 1);
    }
  }
}

}  // namespace

extern "C" BOOL WINAPI DrawFrameControl(HDC handle, LPRECT rect, UINT type, UINT state) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return FALSE;
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (type != DFC_MENU) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (dc->Surface() == nullptr) return TRUE;
  const int l = dc->SurfaceX(rect->left), t = dc->SurfaceY(rect->top);
  const int w = rect->right - rect->left, h = rect->bottom - rect->top;
  if (w <= 0 || h <= 0) return TRUE;
  Fill(*dc, RegionData(l, t, l + w, t + h), 0xFFFFFF);
  RegionData mark = Mark(state, l, t, w, h);
  mark.IntersectRect(l, t, l + w, t + h);
  Fill(*dc, mark, 0);
  return TRUE;
}
