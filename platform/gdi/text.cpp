// Text output: glyph coverage blended into the surface in the text colour
// (alpha byte left 0), cells filled in the background colour when opaque.
#include "gdi/text.h"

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

uint32_t Blend(uint32_t dst, uint32_t color, unsigned coverage) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const unsigned d = (dst >> (8 * c)) & 0xFF, s = (color >> (8 * c)) & 0xFF;
    out |= ((d * (255 - coverage) + s * coverage + 127) / 255) << (8 * c);
  }
  return out;  // alpha byte 0 on every pixel text touches
}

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

// Draws text with its top-left cell corner at surface point (x, y).
void DrawRun(DeviceContext& dc, int x, int y, std::u16string_view text, const std::vector<int>& advances,
             const RegionData* limit) {
  Bitmap& out = *dc.Surface();
  SizedFace& face = *FaceOf(*dc.state.font);
  const TEXTMETRICW& m = face.Metrics();
  RegionData clip = dc.EffectiveClip();
  if (limit) clip.Intersect(*limit);
  const uint32_t color = ColorToPixel(dc.state.textColor);
  const int baseline = y + m.tmAscent;
  int pen = x;
  for (size_t i = 0; i < text.size(); ++i) {
    const GlyphCoverage glyph = face.Render(text[i]);
    for (int gy = 0; gy < glyph.height; ++gy) {
      const int py = baseline - glyph.top + gy;
      for (int gx = 0; gx < glyph.width; ++gx) {
        const unsigned coverage = glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx];
        const int px = pen + glyph.left + gx;
        if (coverage == 0 || !clip.Contains(px, py)) continue;
        if (out.bitsPerPixel == 1) {
          if (coverage >= 128) out.Write(px, py, ColorToMono(dc.state.textColor));
        } else {
          out.Write(px, py, Blend(out.Read(px, py), color, coverage));
        }
      }
    }
    pen += advances[i];
  }
  const LOGFONTW& log = dc.state.font->log;
  if (log.lfUnderline)
    FillSurfaceRect(dc, RECT{x, baseline + face.UnderlinePosition(), pen,
                             baseline + face.UnderlinePosition() + face.UnderlineThickness()},
                    dc.state.textColor, limit);
  if (log.lfStrikeOut) {
    const int strike = baseline - m.tmAscent / 3;
    FillSurfaceRect(dc, RECT{x, strike, pen, strike + face.UnderlineThickness()}, dc.state.textColor, limit);
  }
}

}  // namespace

namespace pelko::gdi {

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
  if (dc->Surface() == nullptr && path == nullptr) return TRUE;
  const std::u16string_view run(text ? text : u"", count);
  std::vector<int> advances = Advances(*dc, run);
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
  // The reference point becomes the top-left corner of the text's cells.
  int left = x;
  if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
  else if (align & TA_RIGHT) left = x - width;
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) top = y - m.tmAscent;
  else if (align & TA_BOTTOM) top = y - m.tmHeight;
  if (align & TA_UPDATECP) dc->state.position.x = (align & TA_RIGHT) ? left : left + width;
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
    FillSurfaceRect(*dc, RECT{sx, sy, sx + width, sy + m.tmHeight}, dc->state.bkColor, limit.get());
  DrawRun(*dc, sx, sy, run, advances, limit.get());
  return TRUE;
}

extern "C" BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

extern "C" BOOL WINAPI GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, LPSIZE size) {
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
    if (width <= maxExtent) fitting = i + 1;
  }
  if (fit) *fit = fitting;
  *size = SIZE{width, FaceOf(*dc->state.font)->Metrics().tmHeight};
  return TRUE;
}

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
