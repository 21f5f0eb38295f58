// Brushes, pens and shapes.
#include "gdi/shapes.h"

#include <cstdlib>

#include "base/errors.h"
#include "gdi/dc.h"
#include "gdi/dc_object.h"
#include "gdi/gdiobj.h"
#include "gdi/path_state.h"

using namespace pelko::gdi;

namespace {

// Indexed by system colour number. The length 31 is repeated as a literal in ResolveBrush,
// GetSysColor and GetSysColorBrush, so a change in size has to reach them too.
const COLORREF kSysColors[31] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240)};

// Writes one value through the pen's mixing mode; drawing leaves alpha 0.
void MixPixel(Bitmap& out, int x, int y, int rop2, uint32_t value) {
  uint32_t v = ApplyRop2(rop2, value, out.Read(x, y)) & 0xFFFFFF;
  // On a one-bit surface the lowest bit of the mixed value decides, and it is widened to full
  // white or black before the write.
  if (out.bitsPerPixel == 1) v = v & 1 ? 0xFFFFFF : 0;
  out.Write(x, y, v);
}

uint32_t DeviceValue(const Bitmap& out, COLORREF color) {
  return out.bitsPerPixel == 1 ? ColorToMono(color) : ColorToPixel(color);
}

// Paints a region (surface coordinates) in one colour through a mixing mode.
void PaintArea(DeviceContext& dc, const RegionData& area, COLORREF color, int rop2) {
  Bitmap* out = dc.Surface();
  if (out == nullptr) return;
  // This is where area drawing gets clipped, so callers may pass shapes that reach past the
  // visible area. Both regions must be in surface coordinates.
  RegionData clipped = dc.EffectiveClip();
  clipped.Intersect(area);
  const uint32_t value = DeviceValue(*out, color);
  for (const RECT& r : clipped.Rects())
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) MixPixel(*out, x, y, rop2, value);
}

bool HasPen(const DeviceContext& dc) { return dc.state.pen && (dc.state.pen->style & PS_STYLE_MASK) != PS_NULL; }
bool HasBrush(const DeviceContext& dc) { return dc.state.brush && dc.state.brush->style != BS_NULL; }
// Dereferences the pen, so call it only after HasPen has returned true. Widths below 1 count as 1.
int PenWidth(const DeviceContext& dc) { return dc.state.pen->width < 1 ? 1 : dc.state.pen->width; }

// The brush a FillRect-style call names: a handle, or a system colour index + 1.
std::shared_ptr<Brush> ResolveBrush(HBRUSH handle) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  // Handle value 14 means system colour 13, RGB(0, 120, 215). The offset of one keeps colour 0
  // apart from a null handle. The brush made here is never registered and goes away with its last
  // shared_ptr.
  if (value >= 1 && value <= 31) {
    auto brush = std::make_shared<Brush>();
    brush->color = kSysColors[value - 1];
    return brush;
  }
  return FindAs<Brush>(handle, OBJ_BRUSH);
}

// A line in surface coordinates with the current pen, end point excluded.
void DrawLine(DeviceContext& dc, int x0, int y0, int x1, int y1) {
  if (!HasPen(dc) || dc.Surface() == nullptr) return;
  Bitmap& out = *dc.Surface();
  const RegionData clip = dc.EffectiveClip();
  const uint32_t value = DeviceValue(out, dc.PenColor(*dc.state.pen));
  const int width = PenWidth(dc);
  const int rop2 = dc.state.rop2;
  // Bresenham's line with dy held negative, so one error term serves all directions. From 0,0 to
  // 4,2 the error starts at 4 - 2 = 2 and the pixels are 0,0, then 1,1, then 2,1, then 3,2. The
  // loop stops on reaching 4,2 without drawing it, and a line whose ends coincide draws nothing.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  int x = x0, y = y0;
  while (x != x1 || y != y1) {
    // A wide pen stamps a square around the point: width 3 covers offsets -1 to 1, while width 2
    // covers 0 to 1 and so leans right and down.
    for (int oy = -(width - 1) / 2; oy <= width / 2; ++oy)
      for (int ox = -(width - 1) / 2; ox <= width / 2; ++ox)
        if (clip.Contains(x + ox, y + oy)) MixPixel(out, x + ox, y + oy, rop2, value);
    const int e2 = 2 * error;
    if (e2 >= dy) { error += dy; x += stepX; }
    if (e2 <= dx) { error += dx; y += stepY; }
  }
}

// Fills a shape with the brush and rings it with the pen: the outline is the
// shape minus the same shape shrunk by the pen width.
template <typename MakeShape>
void DrawClosedShape(DeviceContext& dc, int left, int top, int right, int bottom, MakeShape make) {
  // Corners may come in any order. They are sorted before conversion because the inset below
  // relies on left and top being the smaller edges.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const int sl = dc.SurfaceX(left), st = dc.SurfaceY(top), sr = dc.SurfaceX(right), sb = dc.SurfaceY(bottom);
  if (!HasPen(dc)) {
    // Without a pen the interior is one pixel smaller on the right and bottom.
    if (HasBrush(dc)) PaintArea(dc, make(sl, st, sr - 1, sb - 1), dc.BrushColor(*dc.state.brush), dc.state.rop2);
    return;
  }
  const int w = PenWidth(dc);
  RegionData outer = make(sl, st, sr, sb);
  // With w = 2, a rectangle from 0 to 10 has its interior at 2 to 8. When the pen is too wide for
  // the box, the inset edges cross and the rectangle and ellipse makers return an empty region, so
  // the outline takes up the entire shape.
  RegionData inner = make(sl + w, st + w, sr - w, sb - w);
  if (HasBrush(dc)) PaintArea(dc, inner, dc.BrushColor(*dc.state.brush), dc.state.rop2);
  // Removing the interior from the outline means no pixel is painted by both brush and pen, which
  // matters for mixing modes that depend on the old pixel.
  outer.Subtract(inner);
  PaintArea(dc, outer, dc.PenColor(*dc.state.pen), dc.state.rop2);
}

template <typename Fn>
BOOL WithDC(HDC handle, Fn fn) {
  // The lock is held for the whole callback, and the shared_ptr keeps the DC alive until it
  // returns. A bad handle gives FALSE without running the callback.
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return FALSE;
  return fn(*dc);
}

// Logical to device coordinates, as paths keep them.
POINT DevicePoint(const DeviceContext& dc, int x, int y) {
  // The viewport origin is added but dc.origin is not, unlike the surface coordinates used for
  // painting.
  return POINT{x + dc.state.viewportOrigin.x, y + dc.state.viewportOrigin.y};
}

void AddPolyline(const DeviceContext& dc, PathState& path, const POINT* points, int count) {
  // Reads points[0] unchecked, so callers must pass at least one point; Polygon and Polyline
  // insist on two.
  path.MoveTo(DevicePoint(dc, points[0].x, points[0].y));
  for (int i = 1; i < count; ++i) path.LineTo(DevicePoint(dc, points[i].x, points[i].y));
}

}  // namespace

extern "C" HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  auto brush = std::make_shared<Brush>();
  // Keeps the three colour bytes and drops the top byte of the COLORREF.
  brush->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(RegisterObject(brush));
}

extern "C" HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* log) {
  if (log == nullptr || (log->lbStyle != BS_SOLID && log->lbStyle != BS_NULL)) {
    // Hatched and pattern brushes are not used by the system.
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto brush = std::make_shared<Brush>();
  brush->style = log->lbStyle;
  brush->color = log->lbColor & 0xFFFFFF;
  return static_cast<HBRUSH>(RegisterObject(brush));
}

extern "C" HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  // Only the style bits are checked, but the full value is stored, which is why HasPen masks it
  // again.
  const int kind = style & PS_STYLE_MASK;
  if (kind > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_shared<Pen>();
  // Styled pens wider than one pixel are drawn solid, as in Windows.
  pen->style = static_cast<UINT>(style);
  pen->width = width < 1 ? 1 : width;
  pen->color = color & 0xFFFFFF;
  return static_cast<HPEN>(RegisterObject(pen));
}

extern "C" HPEN WINAPI CreatePenIndirect(const LOGPEN* log) {
  if (log == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The pen width is taken from lopnWidth.x; the y member is not used.
  return CreatePen(static_cast<int>(log->lopnStyle), log->lopnWidth.x, log->lopnColor);
}

extern "C" DWORD WINAPI GetSysColor(int index) {
  // An index out of range gives 0, which cannot be told from a black entry in the table.
  return index >= 0 && index < 31 ? kSysColors[index] : 0;
}

extern "C" HBRUSH WINAPI GetSysColorBrush(int index) {
  static HBRUSH brushes[31] = {};
  if (index < 0 || index >= 31) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  // Brushes are made on first use and their handles kept in the static array, so repeated calls
  // return the same handle. The check and the store both happen under the lock, so two threads
  // cannot register two brushes for one index.
  if (brushes[index] == nullptr) {
    auto brush = std::make_shared<Brush>();
    brush->color = kSysColors[index];
    brush->stock = true;
    brushes[index] = static_cast<HBRUSH>(RegisterObject(brush));
  }
  return brushes[index];
}

extern "C" int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  return WithDC(handle, [&](DeviceContext& dc) {
    std::shared_ptr<Brush> brush = ResolveBrush(brushHandle);
    if (!brush || rect == nullptr) return FALSE;
    // A null brush is a valid request to paint nothing, so it counts as success, unlike a handle
    // that does not resolve.
    if (brush->style == BS_NULL) return TRUE;
    // FillRect paints with the brush as it is, whatever the mixing mode.
    PaintArea(dc, RegionData(dc.SurfaceX(rect->left), dc.SurfaceY(rect->top), dc.SurfaceX(rect->right),
                             dc.SurfaceY(rect->bottom)),
              dc.BrushColor(*brush), R2_COPYPEN);
    return TRUE;
  });
}

extern "C" int WINAPI FrameRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  return WithDC(handle, [&](DeviceContext& dc) {
    std::shared_ptr<Brush> brush = ResolveBrush(brushHandle);
    if (!brush || rect == nullptr) return FALSE;
    const int l = dc.SurfaceX(rect->left), t = dc.SurfaceY(rect->top);
    const int r = dc.SurfaceX(rect->right), b = dc.SurfaceY(rect->bottom);
    RegionData ring(l, t, r, b);
    // The ring is one pixel wide. A rectangle two pixels wide or high, or less, has no interior
    // left to subtract and is painted solid.
    ring.Subtract(RegionData(l + 1, t + 1, r - 1, b - 1));
    PaintArea(dc, ring, dc.BrushColor(*brush), R2_COPYPEN);
    return TRUE;
  });
}

extern "C" BOOL WINAPI InvertRect(HDC handle, const RECT* rect) {
  return WithDC(handle, [&](DeviceContext& dc) {
    if (rect == nullptr) return FALSE;
    // R2_NOT works from the destination alone, so the colour passed is irrelevant, and inverting
    // the same rectangle twice brings the colours back.
    PaintArea(dc, RegionData(dc.SurfaceX(rect->left), dc.SurfaceY(rect->top), dc.SurfaceX(rect->right),
                             dc.SurfaceY(rect->bottom)),
              0, R2_NOT);
    return TRUE;
  });
}

extern "C" BOOL WINAPI DrawFocusRect(HDC handle, const RECT* rect) {
  return WithDC(handle, [&](DeviceContext& dc) {
    if (rect == nullptr || dc.Surface() == nullptr) return FALSE;
    Bitmap& out = *dc.Surface();
    const RegionData clip = dc.EffectiveClip();
    const int l = dc.SurfaceX(rect->left), t = dc.SurfaceY(rect->top);
    const int r = dc.SurfaceX(rect->right), b = dc.SurfaceY(rect->bottom);
    // Every other pixel of the frame is inverted, so a second call undoes it.
    auto flip = [&](int x, int y) {
      // The pattern is anchored at the rectangle's own corner rather than the surface, so the same
      // rectangle picks the same pixels each time: on the top row those at l, l + 2, l + 4.
      if (((x - l) + (y - t)) % 2 == 0 && clip.Contains(x, y)) MixPixel(out, x, y, R2_NOT, 0);
    };
    for (int x = l; x < r; ++x) {
      flip(x, t);
      // In a rectangle one pixel high, top and bottom are the same row; flipping it twice would
      // erase the mark.
      if (b - 1 > t) flip(x, b - 1);
    }
    // The corners belong to the horizontal runs above, so the sides start one row in and stop one
    // row short. The check on r - 1 guards a one-pixel-wide rectangle in the same way.
    for (int y = t + 1; y < b - 1; ++y) {
      flip(l, y);
      if (r - 1 > l) flip(r - 1, y);
    }
    return TRUE;
  });
}

extern "C" BOOL WINAPI Rectangle(HDC handle, int left, int top, int right, int bottom) {
  return WithDC(handle, [&](DeviceContext& dc) {
    DrawClosedShape(dc, left, top, right, bottom, [](int l, int t, int r, int b) { return RegionData(l, t, r, b); });
    return TRUE;
  });
}

extern "C" BOOL WINAPI Ellipse(HDC handle, int left, int top, int right, int bottom) {
  return WithDC(handle, [&](DeviceContext& dc) {
    DrawClosedShape(dc, left, top, right, bottom, EllipseToRegion);
    return TRUE;
  });
}

extern "C" BOOL WINAPI RoundRect(HDC handle, int left, int top, int right, int bottom, int width, int height) {
  return WithDC(handle, [&](DeviceContext& dc) {
    DrawClosedShape(dc, left, top, right, bottom, [&](int l, int t, int r, int b) {
      // The corner ellipses are capped at the size of the box. A 20 x 10 box with 6 x 4 corners
      // becomes a full-height bar from x 3 to 17, a full-width bar from y 2 to 8, and four 6 x 4
      // ellipses that round off the corners.
      const int ew = std::min(width, r - l), eh = std::min(height, b - t);
      RegionData shape(l + ew / 2, t, r - ew / 2, b);
      shape.Unite(RegionData(l, t + eh / 2, r, b - eh / 2));
      shape.Unite(EllipseToRegion(l, t, l + ew, t + eh));
      shape.Unite(EllipseToRegion(r - ew, t, r, t + eh));
      shape.Unite(EllipseToRegion(l, b - eh, l + ew, b));
      shape.Unite(EllipseToRegion(r - ew, b - eh, r, b));
      return shape;
    });
    return TRUE;
  });
}

extern "C" BOOL WINAPI Polygon(HDC handle, const POINT* points, int count) {
  if (points == nullptr || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(handle, [&](DeviceContext& dc) {
    // While a path is being recorded, the points are stored in device coordinates and nothing is
    // painted.
    if (PathState* path = RecordingPath(dc)) {
      AddPolyline(dc, *path, points, count);
      path->CloseFigure();
      return TRUE;
    }
    std::vector<POINT> surface(points, points + count);
    for (POINT& p : surface) p = POINT{dc.SurfaceX(p.x), dc.SurfaceY(p.y)};
    if (HasBrush(dc))
      PaintArea(dc, PolygonToRegion(surface.data(), &count, 1, dc.state.polyFillMode),
                dc.BrushColor(*dc.state.brush), dc.state.rop2);
    // The modulo adds the closing edge. As DrawLine leaves out its end point, each vertex is drawn
    // by the edge that starts there.
    for (int i = 0; i < count; ++i) {
      const POINT& a = surface[i];
      const POINT& b = surface[(i + 1) % count];
      DrawLine(dc, a.x, a.y, b.x, b.y);
    }
    return TRUE;
  });
}

extern "C" BOOL WINAPI Polyline(HDC handle, const POINT* points, int count) {
  if (points == nullptr || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(handle, [&](DeviceContext& dc) {
    if (PathState* path = RecordingPath(dc)) {
      AddPolyline(dc, *path, points, count);
      return TRUE;
    }
    // The last point stays unpainted because DrawLine excludes it. The current position is neither
    // used nor moved.
    for (int i = 0; i + 1 < count; ++i)
      DrawLine(dc, dc.SurfaceX(points[i].x), dc.SurfaceY(points[i].y), dc.SurfaceX(points[i + 1].x),
               dc.SurfaceY(points[i + 1].y));
    return TRUE;
  });
}

extern "C" BOOL WINAPI MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
  return WithDC(handle, [&](DeviceContext& dc) {
    // The old position is handed back before it is overwritten. Positions are kept in logical
    // coordinates and converted when a line is drawn.
    if (previous) *previous = dc.state.position;
    dc.state.position = POINT{x, y};
    if (PathState* path = RecordingPath(dc)) path->MoveTo(DevicePoint(dc, x, y));
    return TRUE;
  });
}

extern "C" BOOL WINAPI LineTo(HDC handle, int x, int y) {
  return WithDC(handle, [&](DeviceContext& dc) {
    if (PathState* path = RecordingPath(dc)) {
      // A line in a path starts a figure at the current position when none is open.
      if (!path->figureOpen) path->MoveTo(DevicePoint(dc, dc.state.position.x, dc.state.position.y));
      path->LineTo(DevicePoint(dc, x, y));
    } else {
      DrawLine(dc, dc.SurfaceX(dc.state.position.x), dc.SurfaceY(dc.state.position.y), dc.SurfaceX(x),
               dc.SurfaceY(y));
    }
    // The position moves on in both branches, so calls can be chained whether the lines are
    // painted or recorded.
    dc.state.position = POINT{x, y};
    return TRUE;
  });
}

extern "C" BOOL WINAPI GetCurrentPositionEx(HDC handle, LPPOINT position) {
  return WithDC(handle, [&](DeviceContext& dc) {
    if (position == nullptr) return FALSE;
    *position = dc.state.position;
    return TRUE;
  });
}

extern "C" COLORREF WINAPI GetPixel(HDC handle, int x, int y) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc || dc->Surface() == nullptr) return CLR_INVALID;
  const int sx = dc->SurfaceX(x), sy = dc->SurfaceY(y);
  // A point outside the effective clip is reported as CLR_INVALID, just like a bad handle or a DC
  // without a surface.
  if (!dc->EffectiveClip().Contains(sx, sy)) return CLR_INVALID;
  const Bitmap& b = *dc->Surface();
  uint32_t v = b.Read(sx, sy);
  if (b.bitsPerPixel == 1) return v ? RGB(255, 255, 255) : RGB(0, 0, 0);
  return PixelToColor(v);
}

extern "C" COLORREF WINAPI SetPixel(HDC handle, int x, int y, COLORREF color) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc || dc->Surface() == nullptr) return CLR_INVALID;
  const int sx = dc->SurfaceX(x), sy = dc->SurfaceY(y);
  if (!dc->EffectiveClip().Contains(sx, sy)) return CLR_INVALID;
  Bitmap& b = *dc->Surface();
  const uint32_t value = DeviceValue(b, color);
  // Writes directly rather than through MixPixel, so the DC's mixing mode has no effect here.
  b.Write(sx, sy, value);
  // Returns the colour as stored, which can differ from the one asked for: a one-bit surface
  // answers with pure white or black.
  return b.bitsPerPixel == 1 ? (value ? RGB(255, 255, 255) : 0) : PixelToColor(value);
}
