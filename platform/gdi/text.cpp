// Text output: glyph coverage blended into the surface in the text colour
// (alpha byte left 0), cells filled in the background colour when opaque.
#include "gdi/text.h"

#include <cmath>
#include <vector>

#include "base/errors.h"
#include "gdi/dc.h"
#include "gdi/dc_object.h"
#include "gdi/font_object.h"
#include "gdi/path_state.h"
#include "gdi/sized_face.h"
#include "gdi/text_layout.h"

using namespace pelko::gdi;

namespace pelko::gdi {

// Measures and draws runs of text on a device context. A run is first turned into one pixel
// advance per UTF-16 unit, and these numbers drive its width, its alignment, the pen steps and the
// length of underlines. ExtTextOutW is the full route: it settles position and alignment, hands
// over to outlines when a path is being recorded, and otherwise paints the opaque rectangle, then
// the text cells, then the glyphs. DrawTextAt goes straight to the glyphs. The exported functions
// look up the device context under GdiLock, either themselves or through the function they forward
// to.
std::vector<int> Advances(DeviceContext& dc, std::u16string_view text) {
  SizedFace& face = *FaceOf(*dc.state.font);
  std::vector<int> advances;
  advances.reserve(text.size());
  for (char16_t c : text) advances.push_back(face.Advance(c) + dc.state.charExtra);
  return advances;
}

int TextWidth(DeviceContext& dc, std::u16string_view text) {
  int width = 0;
  for (int advance : Advances(dc, text)) width += advance;
  return width;
}

}  // namespace pelko::gdi

namespace {

// Mixes each channel by coverage with rounding: 0 returns dst's colour, 255 the text colour
// exactly, and white over black at 128 gives (255 * 128 + 127) / 255 = 128.
uint32_t Blend(uint32_t dst, uint32_t color, unsigned coverage) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const unsigned d = (dst >> (8 * c)) & 0xFF, s = (color >> (8 * c)) & 0xFF;
    out |= ((d * (255 - coverage) + s * coverage + 127) / 255) << (8 * c);
  }
  return out;  // alpha byte 0 on every pixel text touches
}

// Bitmap::Write has no bounds check, so it is the clip, not r, that has to keep the writes on the
// surface. A null limit narrows nothing further.
void FillSurfaceRect(DeviceContext& dc, const RECT& r, COLORREF color, const RegionData* limit) {
  Bitmap& out = *dc.Surface();
  const uint32_t value = out.bitsPerPixel == 1 ? ColorToMono(color) : ColorToPixel(color);
  RegionData area = dc.EffectiveClip();
  area.IntersectRect(r.left, r.top, r.right, r.bottom);
  if (limit) area.Intersect(*limit);
  for (const RECT& span : area.Rects())
    for (int y = span.top; y < span.bottom; ++y)
      for (int x = span.left; x < span.right; ++x) out.Write(x, y, value);
}

// Fills a rectangle given in the text's own frame (offsets along and across
// the line from the surface point origin), turned with the text.
void FillTextRect(DeviceContext& dc, const TextDirection& dir, double ox, double oy, int left, int top, int right,
                  int bottom, COLORREF color, const RegionData* limit) {
  if (!dir.Rotated()) {
    const int x = static_cast<int>(ox), y = static_cast<int>(oy);
    FillSurfaceRect(dc, RECT{x + left, y + top, x + right, y + bottom}, color, limit);
    return;
  }
  POINT corners[4];
  // The corners go round the edge: top-left, top-right, bottom-right, bottom-left in the text's
  // frame. Swapping two neighbours would make a crossed polygon.
  const int along[4] = {left, right, right, left}, down[4] = {top, top, bottom, bottom};
  for (int i = 0; i < 4; ++i)
    corners[i] = POINT{static_cast<LONG>(std::lround(ox + dir.X(along[i], down[i]))),
                       static_cast<LONG>(std::lround(oy + dir.Y(along[i], down[i])))};
  int count = 4;
  RegionData area = PolygonToRegion(corners, &count, 1, 1 /* ALTERNATE */);
  area.Intersect(dc.EffectiveClip());
  if (limit) area.Intersect(*limit);
  Bitmap& out = *dc.Surface();
  const uint32_t value = out.bitsPerPixel == 1 ? ColorToMono(color) : ColorToPixel(color);
  for (const RECT& span : area.Rects())
    for (int y = span.top; y < span.bottom; ++y)
      for (int x = span.left; x < span.right; ++x) out.Write(x, y, value);
}

// Draws text with its top-left cell corner at surface point (x, y); a
// rotated font turns the whole run about that point.
void DrawRun(DeviceContext& dc, int x, int y, std::u16string_view text, const std::vector<int>& advances,
             const RegionData* limit) {
  Bitmap& out = *dc.Surface();
  SizedFace& face = *FaceOf(*dc.state.font);
  const TEXTMETRICW& m = face.Metrics();
  const LOGFONTW& log = dc.state.font->log;
  const TextDirection dir(log.lfEscapement);
  RegionData clip = dc.EffectiveClip();
  if (limit) clip.Intersect(*limit);
  const uint32_t color = ColorToPixel(dc.state.textColor);
  int along = 0;  // pen offset along the line
  for (size_t i = 0; i < text.size(); ++i) {
    const GlyphCoverage glyph = face.Render(text[i]);
    // The pen sits on the baseline, tmAscent below the cell top. It is computed from the run's
    // start for each glyph, so rounding on a turned line doesn't add up.
    const int penX = static_cast<int>(std::lround(x + dir.X(along, m.tmAscent)));
    const int penY = static_cast<int>(std::lround(y + dir.Y(along, m.tmAscent)));
    for (int gy = 0; gy < glyph.height; ++gy) {
      // glyph.top counts upwards: on a level line with y = 100, tmAscent 15 and glyph.top 11, the
      // first row lands at 104.
      const int py = penY - glyph.top + gy;
      for (int gx = 0; gx < glyph.width; ++gx) {
        const unsigned coverage = glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx];
        const int px = penX + glyph.left + gx;
        if (coverage == 0 || !clip.Contains(px, py)) continue;
        if (out.bitsPerPixel == 1) {
          // One bit can't hold a blend, so a pixel is set from half coverage up and otherwise left
          // as it was.
          if (coverage >= 128) out.Write(px, py, ColorToMono(dc.state.textColor));
        } else {
          out.Write(px, py, Blend(out.Read(px, py), color, coverage));
        }
      }
    }
    // Steps by the caller's advances, not the glyph's own, so dx spacing is followed; advances
    // needs an entry for each character of text.
    along += advances[i];
  }
  if (log.lfUnderline) {
    const int top = m.tmAscent + face.UnderlinePosition();
    FillTextRect(dc, dir, x, y, 0, top, along, top + face.UnderlineThickness(), dc.state.textColor, limit);
  }
  if (log.lfStrikeOut) {
    // An ascent of 15 puts the strike-out 10 pixels below the cell top, 5 above the baseline.
    const int top = m.tmAscent - m.tmAscent / 3;
    FillTextRect(dc, dir, x, y, 0, top, along, top + face.UnderlineThickness(), dc.state.textColor, limit);
  }
}

}  // namespace

namespace pelko::gdi {

// x and y are the top-left corner of the cells in the DC's coordinates. Text alignment, background
// mode and path recording are not looked at here, and GdiLock isn't taken.
void DrawTextAt(DeviceContext& dc, int x, int y, std::u16string_view text, const RegionData* limit) {
  if (dc.Surface() == nullptr) return;
  const std::vector<int> advances = Advances(dc, text);
  DrawRun(dc, dc.SurfaceX(x), dc.SurfaceY(y), text, advances, limit);
}

}  // namespace pelko::gdi

extern "C" BOOL WINAPI ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                   const INT* dx) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return FALSE;
  if (text == nullptr && count > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PathState* path = RecordingPath(*dc);
  // With neither pixels nor a path to receive the text, the call succeeds at once. Past the path
  // branch further down a surface is therefore certain to exist, and the fills and DrawRun
  // dereference it unchecked.
  if (dc->Surface() == nullptr && path == nullptr) return TRUE;
  const std::u16string_view run(text ? text : u"", count);
  std::vector<int> advances = Advances(*dc, run);
  // Given spacing replaces the measured advances, character extra included, and dx has to hold
  // count entries.
  if (dx)
    for (UINT i = 0; i < count; ++i) advances[i] = dx[i];
  int width = 0;
  for (int a : advances) width += a;
  const TEXTMETRICW& m = FaceOf(*dc->state.font)->Metrics();
  const UINT align = dc->state.textAlign;
  if (align & TA_UPDATECP) {
    x = dc->state.position.x;
    y = dc->state.position.y;
  }
  // The reference point becomes the top-left corner of the text's cells,
  // offset along and across the (possibly turned) line.
  int along = 0;
  // TA_CENTER (6) contains the TA_RIGHT bit (2), so all its bits are tested first; a centred run
  // 51 wide starts at -25.
  if ((align & TA_CENTER) == TA_CENTER) along = -(width / 2);
  else if (align & TA_RIGHT) along = -width;
  int down = 0;
  // TA_BASELINE (24) contains the TA_BOTTOM bit (8), so the order matters here as well.
  if ((align & TA_BASELINE) == TA_BASELINE) down = -m.tmAscent;
  else if (align & TA_BOTTOM) down = -m.tmHeight;
  const TextDirection dir(dc->state.font->log.lfEscapement);
  const int left = x + static_cast<int>(std::lround(dir.X(along, down)));
  const int top = y + static_cast<int>(std::lround(dir.Y(along, down)));
  // On a level line, a left-aligned run 50 wide at x = 100 leaves the position at 150, and the
  // next call carries on from there. The 0 across the line means vertical alignment doesn't shift
  // it. This comes before the path branch, so recorded text moves the position too.
  if (align & TA_UPDATECP) {
    const int moved = (align & TA_RIGHT) ? along : along + width;
    dc->state.position = POINT{x + static_cast<LONG>(std::lround(dir.X(moved, 0))),
                               y + static_cast<LONG>(std::lround(dir.Y(moved, 0)))};
  }
  // In a path bracket text adds its outlines and draws nothing.
  if (path) {
    AddTextOutlines(*dc, *path, left + dc->state.viewportOrigin.x, top + dc->state.viewportOrigin.y, run, advances);
    return TRUE;
  }

  std::unique_ptr<RegionData> limit;
  if (rect && (options & ETO_CLIPPED))
    limit = std::make_unique<RegionData>(dc->SurfaceX(rect->left), dc->SurfaceY(rect->top), dc->SurfaceX(rect->right),
                                         dc->SurfaceY(rect->bottom));
  if (rect && (options & ETO_OPAQUE))
    FillSurfaceRect(*dc, RECT{dc->SurfaceX(rect->left), dc->SurfaceY(rect->top), dc->SurfaceX(rect->right),
                              dc->SurfaceY(rect->bottom)},
                    dc->state.bkColor, nullptr);
  const int sx = dc->SurfaceX(left), sy = dc->SurfaceY(top);
  if (dc->state.bkMode == OPAQUE && count > 0)
    FillTextRect(*dc, dir, sx, sy, 0, 0, width, m.tmHeight, dc->state.bkColor, limit.get());
  DrawRun(*dc, sx, sy, run, advances, limit.get());
  return TRUE;
}

extern "C" BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // Caught before the cast, which would turn -1 into 4294967295.
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

extern "C" BOOL WINAPI GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, LPSIZE size) {
  // With fit null, the maxExtent of 0 has no effect on the result.
  return GetTextExtentExPointW(handle, text, count, 0, nullptr, nullptr, size);
}

extern "C" BOOL WINAPI GetTextExtentExPointW(HDC handle, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx,
                                             LPSIZE size) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return FALSE;
  if (size == nullptr || count < 0 || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<int> advances = Advances(*dc, std::u16string_view(text ? text : u"", count));
  int width = 0, fitting = 0;
  for (int i = 0; i < count; ++i) {
    width += advances[i];
    if (dx) dx[i] = width;
    // With advances 8, 8, 8 and maxExtent 20, dx becomes 8, 16, 24 and fit 2. The loop doesn't
    // stop there, since size reports the whole string.
    if (width <= maxExtent) fitting = i + 1;
  }
  if (fit) *fit = fitting;
  *size = SIZE{width, FaceOf(*dc->state.font)->Metrics().tmHeight};
  return TRUE;
}

// The bits are stored as given; ExtTextOutW interprets them on each call.
extern "C" UINT WINAPI SetTextAlign(HDC handle, UINT align) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return 0xFFFFFFFF;  // GDI_ERROR
  const UINT previous = dc->state.textAlign;
  dc->state.textAlign = align;
  return previous;
}

extern "C" UINT WINAPI GetTextAlign(HDC handle) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  return dc ? dc->state.textAlign : 0xFFFFFFFF;
}

// Advances adds the extra to every character, the last included, so it changes measured widths and
// drawing alike.
extern "C" int WINAPI SetTextCharacterExtra(HDC handle, int extra) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return static_cast<int>(0x80000000);
  const int previous = dc->state.charExtra;
  dc->state.charExtra = extra;
  return previous;
}

extern "C" int WINAPI GetTextCharacterExtra(HDC handle) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  return dc ? dc->state.charExtra : static_cast<int>(0x80000000);
}
