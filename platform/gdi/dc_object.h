// What a device context holds (layer-internal): its surface, where on it the
// DC's origin lies, what part of it may be painted, and the drawing state.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "gdi/object_table.h"
#include "gdi/region_data.h"
#include "gdi/surface.h"

namespace pelko::gdi {

struct Brush : Object {
  Brush() : Object(2) {}
  UINT style = 0;  // BS_SOLID or BS_NULL
  COLORREF color = 0;
  bool followsDcColor = false;  // the DC_BRUSH stock object
};

struct Pen : Object {
  Pen() : Object(1) {}
  UINT style = 0;
  int width = 1;
  COLORREF color = 0;
  bool followsDcColor = false;  // the DC_PEN stock object
};

struct Font;
struct PathState;

struct DcState {
  HGDIOBJ bitmapHandle = nullptr;
  std::shared_ptr<Bitmap> bitmap;
  HGDIOBJ brushHandle = nullptr;
  std::shared_ptr<Brush> brush;
  HGDIOBJ penHandle = nullptr;
  std::shared_ptr<Pen> pen;
  HGDIOBJ fontHandle = nullptr;
  std::shared_ptr<Font> font;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0;
  int bkMode = 2;       // OPAQUE
  int rop2 = 13;        // R2_COPYPEN
  int stretchMode = 1;  // BLACKONWHITE
  int polyFillMode = 1; // ALTERNATE
  UINT textAlign = 0;
  int charExtra = 0;
  POINT viewportOrigin{0, 0};
  POINT position{0, 0};
  bool hasClip = false;
  RegionData clip;  // device coordinates of the DC, when hasClip
};

struct DeviceContext : Object {
  explicit DeviceContext(DWORD type) : Object(type) {}
  DcState state;
  std::vector<DcState> saved;
  // Where device (0,0) lies on the surface, and the part of the surface the
  // DC may paint; a memory DC paints all of its bitmap.
  POINT origin{0, 0};
  bool windowDC = false;
  RegionData visible;
  HWND window = nullptr;
  std::shared_ptr<PathState> path;
  // Runs once when the DC is deleted, after its handle is gone and without
  // the GDI lock held (the screen DC hands what was drawn on it to the windows).
  std::function<void(DeviceContext&)> onDelete;

  // Runs once, before the first call that reads or draws the surface's
  // pixels: the screen DC shows the windows only when someone looks.
  mutable std::function<void()> preparePixels;

  // The surface, its pixels ready to read and draw; its size and format
  // alone are read from state.bitmap.
  Bitmap* Surface() const {
    if (preparePixels) {
      std::function<void()> prepare = std::move(preparePixels);
      preparePixels = nullptr;
      prepare();
    }
    return state.bitmap.get();
  }
  int SurfaceX(int x) const { return x + state.viewportOrigin.x + origin.x; }
  int SurfaceY(int y) const { return y + state.viewportOrigin.y + origin.y; }
  // The pixels of the surface a drawing call may touch.
  RegionData EffectiveClip() const;
  COLORREF BrushColor(const Brush& brush) const { return brush.followsDcColor ? state.dcBrushColor : brush.color; }
  COLORREF PenColor(const Pen& pen) const { return pen.followsDcColor ? state.dcPenColor : pen.color; }
};

// A DC that paints on a window's framebuffer: device (0,0) at origin on the
// surface, limited to the visible area (surface coordinates).
HDC NewWindowDC(std::shared_ptr<Bitmap> surface, POINT origin, RegionData visible, HWND window);

// The DC of a handle (screen, window or memory DC); null with ERROR_INVALID_HANDLE.
std::shared_ptr<DeviceContext> FindDC(HDC handle);

// Calls fn(y, x0, x1) for every run of surface pixels inside both the clip
// of the DC and the rectangle (surface coordinates).
template <typename Fn>
void ForEachSpan(const DeviceContext& dc, const RECT& rect, Fn fn) {
  RegionData area = dc.EffectiveClip();
  area.IntersectRect(rect.left, rect.top, rect.right, rect.bottom);
  for (const RECT& r : area.Rects())
    for (int y = r.top; y < r.bottom; ++y) fn(y, static_cast<int>(r.left), static_cast<int>(r.right));
}

// Applies a mixing mode (R2_*) to pen value p and destination value d.
inline uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d) {
  const int code = (rop2 - 1) & 15;
  uint32_t result = 0;
  // Bit (P*2 + D) of the code tells the result for those input bits.
  if (code & 1) result |= ~p & ~d;
  if (code & 2) result |= ~p & d;
  if (code & 4) result |= p & ~d;
  if (code & 8) result |= p & d;
  return result;
}

// Applies a ternary raster operation (the index in bits 16..23 of the ROP
// code) to pattern p, source s and destination d.
inline uint32_t ApplyRop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
  switch (rop) {
    case 0x00CC0020: return s;
    case 0x00F00021: return p;
    case 0x008800C6: return s & d;
    case 0x00EE0086: return s | d;
    case 0x00660046: return s ^ d;
    default: break;
  }
  const unsigned code = (rop >> 16) & 0xFF;
  uint32_t result = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(code & (1u << i))) continue;
    result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return result;
}

inline bool RopUsesSource(DWORD rop) {
  const unsigned code = (rop >> 16) & 0xFF;
  return ((code >> 2) & 0x33) != (code & 0x33);
}

}  // namespace pelko::gdi
