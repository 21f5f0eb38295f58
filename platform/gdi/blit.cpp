// Block transfers between DCs: raster operations with colour and monochrome
// conversion, nearest and smoothed stretching, transparency and alpha.
#include "gdi/blit.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "gdi/dc.h"
#include "gdi/dc_object.h"
#include "gdi/bitmaps.h"
#include "gdi/gdiobj.h"
#include "gdi/shapes.h"

using namespace pelko::gdi;

namespace {

// Where source pixels come from: a bitmap, and the background colour that
// decides which of its colours turn white on the way to monochrome.
struct Source {
  const Bitmap* bitmap = nullptr;
  COLORREF bkColor = 0xFFFFFF;
  int x = 0, y = 0, width = 0, height = 0;  // bitmap coordinates
};

// A source pixel in the destination's format (see surface.h). Monochrome
// sources take the destination's text colour for 0 and background for 1;
// colour sources become white where they equal the source's background.
uint32_t ConvertPixel(uint32_t v, const Source& src, const DeviceContext& dst) {
  const int from = src.bitmap->bitsPerPixel;
  const int to = dst.Surface()->bitsPerPixel;
  if (from == 1 && to != 1) return v ? ColorToPixel(dst.state.bkColor) : ColorToPixel(dst.state.textColor);
  if (from != 1 && to == 1) return (v & 0xFFFFFF) == ColorToPixel(src.bkColor) ? 0xFFFFFFu : 0u;
  if (to == 24) return v & 0xFFFFFF;
  return v;
}

uint32_t PatternPixel(const DeviceContext& dc) {
  const Brush* brush = dc.state.brush.get();
  if (brush == nullptr || brush->style == BS_NULL) return 0;
  const COLORREF color = dc.BrushColor(*brush);
  return dc.Surface()->bitsPerPixel == 1 ? ColorToMono(color) : ColorToPixel(color);
}

// Which source index each destination index reads (nearest), or -1 outside.
// The map is the caller's, kept from call to call: a blit per picture
// allocates nothing.
void FillNearestMap(std::vector<int>& map, int dstLength, int srcStart, int srcLength, int limit) {
  map.resize(static_cast<size_t>(dstLength));
  const bool mirror = srcLength < 0;
  const int n = mirror ? -srcLength : srcLength;
  for (int i = 0; i < dstLength; ++i) {
    int k = static_cast<int>(static_cast<int64_t>(i) * n / dstLength);
    int s = mirror ? srcStart - 1 - k : srcStart + k;
    map[i] = (s >= 0 && s < limit) ? s : -1;
  }
}

struct Tap { int index; float weight; };

// Smoothing weights along one axis: bilinear when enlarging, box average
// when reducing. The map is the caller's, kept from call to call.
void FillSmoothMap(std::vector<std::vector<Tap>>& map, int dstLength, int srcStart, int srcLength, int limit) {
  map.resize(static_cast<size_t>(dstLength));
  const double scale = static_cast<double>(srcLength) / dstLength;
  auto clamp = [&](int s) { return s < srcStart ? srcStart : s >= srcStart + srcLength ? srcStart + srcLength - 1 : s; };
  for (int i = 0; i < dstLength; ++i) {
    std::vector<Tap>& taps = map[i];
    taps.clear();
    if (scale <= 1.0) {
      const double c = srcStart + (i + 0.5) * scale - 0.5;
      const int i0 = static_cast<int>(std::floor(c));
      const float f = static_cast<float>(c - i0);
      taps.push_back({clamp(i0), 1 - f});
      taps.push_back({clamp(i0 + 1), f});
    } else {
      const double a = srcStart + i * scale, b = srcStart + (i + 1) * scale;
      for (int s = static_cast<int>(std::floor(a)); s < b; ++s) {
        const double w = std::min<double>(b, s + 1) - std::max<double>(a, s);
        if (w > 0) taps.push_back({clamp(s), static_cast<float>(w / scale)});
      }
    }
    for (Tap& t : taps)
      if (t.index < 0 || t.index >= limit) t.index = t.index < 0 ? 0 : limit - 1;
  }
}

uint32_t SmoothSample(const Bitmap& b, const std::vector<Tap>& xs, const std::vector<Tap>& ys) {
  float acc[4] = {0, 0, 0, 0};
  for (const Tap& ty : ys)
    for (const Tap& tx : xs) {
      const uint32_t v = b.Read(tx.index, ty.index);
      const float w = tx.weight * ty.weight;
      for (int c = 0; c < 4; ++c) acc[c] += w * ((v >> (8 * c)) & 0xFF);
    }
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    int value = static_cast<int>(acc[c] + 0.5f);
    out |= static_cast<uint32_t>(value > 255 ? 255 : value) << (8 * c);
  }
  return out;
}

// A 32 bpp bitmap (or a part of it) as a pixman image; bottom-up bitmaps
// are described from their top row with a negative stride.
pixman_image_t* PixmanView(const Bitmap& b, int x, int y, int width, int height) {
  uint8_t* first = b.Row(y) + x * 4;
  const int stride = b.topDown ? b.stride : -b.stride;
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, reinterpret_cast<uint32_t*>(first), stride);
}

// Smoothed stretching of 32 bpp pixels by pixman (bilinear, edges padded),
// clipped to the area; false when pixman cannot take the surfaces.
bool SmoothStretch32(const Bitmap& in, int sx, int sy, int sw, int sh, Bitmap& out, const RECT& target,
                     RegionData area) {
  pixman_image_t* src = PixmanView(in, sx, sy, sw, sh);
  pixman_image_t* dst = PixmanView(out, 0, 0, out.width, out.height);
  if (src == nullptr || dst == nullptr) {
    if (src) pixman_image_unref(src);
    if (dst) pixman_image_unref(dst);
    return false;
  }
  const int dw = target.right - target.left, dh = target.bottom - target.top;
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(static_cast<double>(sw) / dw),
                              pixman_double_to_fixed(static_cast<double>(sh) / dh));
  pixman_image_set_transform(src, &scale);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  // A bottom-up destination was described from its top row: same coordinates.
  pixman_image_set_clip_region32(dst, area.get());
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, target.left, target.top, dw, dh);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  return true;
}

// The destination rectangle in surface coordinates, normalised, and whether
// it was given mirrored.
struct Target {
  RECT rect;
  bool mirrored;
};

Target MakeTarget(const DeviceContext& dc, int x, int y, int width, int height) {
  Target t{};
  int left = dc.SurfaceX(x), top = dc.SurfaceY(y);
  t.mirrored = width < 0;
  // A negative extent runs leftwards (upwards) from the pixel at x (y).
  if (width < 0) { left += width + 1; width = -width; }
  if (height < 0) { top += height + 1; height = -height; }
  t.rect = RECT{left, top, left + width, top + height};
  return t;
}

// The heart of BitBlt, StretchBlt, StretchDIBits and PatBlt.
BOOL Transfer(DeviceContext& dst, int x, int y, int width, int height, const Source* src, DWORD rop) {
  if (dst.Surface() == nullptr) return TRUE;
  Bitmap& out = *dst.Surface();
  rop &= ~(NOMIRRORBITMAP | CAPTUREBLT);
  const bool usesSource = RopUsesSource(rop);
  if (usesSource && (src == nullptr || src->bitmap == nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (width == 0 || height == 0) return TRUE;
  const Target target = MakeTarget(dst, x, y, width, height);
  const int dw = target.rect.right - target.rect.left, dh = target.rect.bottom - target.rect.top;
  const uint32_t pattern = PatternPixel(dst);
  const bool toMono = out.bitsPerPixel == 1;

  if (!usesSource) {
    ForEachSpan(dst, target.rect, [&](int py, int x0, int x1) {
      for (int px = x0; px < x1; ++px) {
        // Fills leave the alpha byte 0.
        const uint32_t v = ApplyRop3(rop, pattern, 0, out.Read(px, py)) & 0xFFFFFF;
        out.Write(px, py, toMono ? (v & 1 ? 0xFFFFFF : 0) : v);
      }
    });
    return TRUE;
  }

  const Bitmap& in = *src->bitmap;
  // Mirroring the destination is the same as mirroring the source.
  int sx = src->x, sw = src->width, sy = src->y, sh = src->height;
  if (target.mirrored) { sx += sw; sw = -sw; }
  if (height < 0) { sy += sh; sh = -sh; }
  const bool smooth = dst.state.stretchMode == HALFTONE && (dw != std::abs(sw) || dh != std::abs(sh)) &&
                      in.bitsPerPixel != 1 && !toMono && sw > 0 && sh > 0;
  const bool keepAlpha = in.bitsPerPixel == 32 && out.bitsPerPixel == 32;
  const bool inside = sx >= 0 && sy >= 0 && sx + sw <= in.width && sy + sh <= in.height;
  if (smooth && rop == SRCCOPY && keepAlpha && inside) {
    RegionData area = dst.EffectiveClip();
    area.IntersectRect(target.rect.left, target.rect.top, target.rect.right, target.rect.bottom);
    if (SmoothStretch32(in, sx, sy, sw, sh, out, target.rect, area)) return TRUE;
  }
  // The maps only for the pixel-by-pixel way: a video frame stretched by
  // pixman would build them for nothing, every frame.
  thread_local std::vector<int> xmap, ymap;
  thread_local std::vector<std::vector<Tap>> xs, ys;
  FillNearestMap(xmap, dw, sx, sw, in.width);
  FillNearestMap(ymap, dh, sy, sh, in.height);
  if (smooth) {
    FillSmoothMap(xs, dw, sx, sw, in.width);
    FillSmoothMap(ys, dh, sy, sh, in.height);
  }
  const bool plainCopy = rop == SRCCOPY && keepAlpha && !smooth;
  const bool unscaled = plainCopy && sw == dw && sh == dh;

  ForEachSpan(dst, target.rect, [&](int py, int x0, int x1) {
    const int srcRow = ymap[py - target.rect.top];
    if (srcRow < 0) return;
    if (unscaled) {
      // Same size: whole runs of the row, minus what lies outside the source.
      int from = x0, to = x1;
      while (from < to && xmap[from - target.rect.left] < 0) ++from;
      while (to > from && xmap[to - 1 - target.rect.left] < 0) --to;
      if (to > from)
        std::memcpy(out.Row(py) + from * 4, in.Row(srcRow) + xmap[from - target.rect.left] * 4, (to - from) * 4u);
      return;
    }
    if (plainCopy) {
      const uint32_t* from = reinterpret_cast<const uint32_t*>(in.Row(srcRow));
      uint32_t* to = reinterpret_cast<uint32_t*>(out.Row(py));
      for (int px = x0; px < x1; ++px) {
        const int s = xmap[px - target.rect.left];
        if (s >= 0) to[px] = from[s];
      }
      return;
    }
    for (int px = x0; px < x1; ++px) {
      const int col = xmap[px - target.rect.left];
      if (col < 0) continue;
      uint32_t s = smooth ? SmoothSample(in, xs[px - target.rect.left], ys[py - target.rect.top]) : in.Read(col, srcRow);
      s = ConvertPixel(s, *src, dst);
      uint32_t v = ApplyRop3(rop, pattern, s, out.Read(px, py));
      if (!keepAlpha) v &= 0xFFFFFF;
      out.Write(px, py, toMono ? (v & 1 ? 0xFFFFFF : 0) : v);
    }
  });
  return TRUE;
}

// A source DC's bitmap as a transfer source.
bool SourceOf(HDC handle, Source& source, std::shared_ptr<DeviceContext>& keep) {
  keep = FindDC(handle);
  if (!keep || keep->Surface() == nullptr) return false;
  source.bitmap = keep->Surface();
  source.bkColor = keep->state.bkColor;
  return true;
}

// A view of caller-supplied DIB bits (no copy).
bool DibView(const void* bits, const BITMAPINFO* info, Bitmap& view) {
  if (bits == nullptr || info == nullptr) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biCompression != BI_RGB || (h.biBitCount != 1 && h.biBitCount != 24 && h.biBitCount != 32) ||
      h.biWidth <= 0 || h.biHeight == 0)
    return false;
  view.width = h.biWidth;
  view.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  view.bitsPerPixel = h.biBitCount;
  view.stride = DibStride(view.width, view.bitsPerPixel);
  view.topDown = h.biHeight < 0;
  view.bits = static_cast<uint8_t*>(const_cast<void*>(bits));
  return true;
}

}  // namespace

extern "C" BOOL WINAPI StretchBlt(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int srcX,
                                  int srcY, int srcWidth, int srcHeight, DWORD rop) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dst = FindDC(dstHandle);
  if (!dst) return FALSE;
  Source source;
  std::shared_ptr<DeviceContext> keep;
  if (RopUsesSource(rop & 0x00FFFFFF)) {
    if (!SourceOf(srcHandle, source, keep)) return FALSE;
    source.x = keep->SurfaceX(srcX);
    source.y = keep->SurfaceY(srcY);
    source.width = srcWidth;
    source.height = srcHeight;
  }
  return Transfer(*dst, x, y, width, height, &source, rop);
}

extern "C" BOOL WINAPI BitBlt(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int srcX, int srcY,
                              DWORD rop) {
  return StretchBlt(dstHandle, x, y, width, height, srcHandle, srcX, srcY, width, height, rop);
}

extern "C" BOOL WINAPI PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return FALSE;
  if (RopUsesSource(rop & 0x00FFFFFF)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Transfer(*dc, x, y, width, height, nullptr, rop);
}

extern "C" int WINAPI StretchDIBits(HDC handle, int x, int y, int width, int height, int srcX, int srcY,
                                   int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                                   DWORD rop) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return 0;
  Bitmap view;
  if (usage != DIB_RGB_COLORS || !DibView(bits, info, view)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The source rectangle counts its y from the bottom of a bottom-up DIB.
  const int top = view.topDown ? srcY : view.height - srcY - srcHeight;
  Source source{&view, dc->state.bkColor, srcX, top, srcWidth, srcHeight};
  return Transfer(*dc, x, y, width, height, &source, rop) ? srcHeight : 0;
}

extern "C" int WINAPI SetDIBitsToDevice(HDC handle, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                                       UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                                       UINT usage) {
  if (startScan != 0 || info == nullptr || lines != static_cast<UINT>(std::abs(info->bmiHeader.biHeight))) {
    // Banded transfers are not used by the system.
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  return StretchDIBits(handle, x, y, static_cast<int>(width), static_cast<int>(height), srcX, srcY,
                       static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY)
             ? static_cast<int>(lines)
             : 0;
}

extern "C" BOOL WINAPI TransparentBlt(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int srcX,
                                      int srcY, int srcWidth, int srcHeight, UINT transparent) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dst = FindDC(dstHandle);
  Source source;
  std::shared_ptr<DeviceContext> keep;
  if (!dst || !SourceOf(srcHandle, source, keep)) return FALSE;
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dst->Surface() == nullptr) return TRUE;
  Bitmap& out = *dst->Surface();
  const Bitmap& in = *source.bitmap;
  const int sx = keep->SurfaceX(srcX), sy = keep->SurfaceY(srcY);
  const Target target = MakeTarget(*dst, x, y, width, height);
  std::vector<int> xmap, ymap;
  FillNearestMap(xmap, width, sx, srcWidth, in.width);
  FillNearestMap(ymap, height, sy, srcHeight, in.height);
  // The transparent colour is compared in the source's own terms.
  const uint32_t key = in.bitsPerPixel == 1 ? ColorToMono(transparent) : ColorToPixel(transparent);
  const bool keepAlpha = in.bitsPerPixel == 32 && out.bitsPerPixel == 32;
  ForEachSpan(*dst, target.rect, [&](int py, int x0, int x1) {
    const int row = ymap[py - target.rect.top];
    if (row < 0) return;
    for (int px = x0; px < x1; ++px) {
      const int col = xmap[px - target.rect.left];
      if (col < 0) continue;
      const uint32_t v = in.Read(col, row);
      if ((v & 0xFFFFFF) == key) continue;
      uint32_t c = ConvertPixel(v, source, *dst);
      if (!keepAlpha) c &= 0xFFFFFF;
      out.Write(px, py, c);
    }
  });
  return TRUE;
}

extern "C" BOOL WINAPI AlphaBlend(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int srcX,
                                  int srcY, int srcWidth, int srcHeight, BLENDFUNCTION blend) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dst = FindDC(dstHandle);
  Source source;
  std::shared_ptr<DeviceContext> keep;
  if (!dst || !SourceOf(srcHandle, source, keep)) return FALSE;
  const Bitmap& in = *source.bitmap;
  const int sx = keep->SurfaceX(srcX), sy = keep->SurfaceY(srcY);
  // The source rectangle must lie inside the source bitmap.
  if (blend.BlendOp != AC_SRC_OVER || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0 || sx < 0 ||
      sy < 0 || sx + srcWidth > in.width || sy + srcHeight > in.height || in.bitsPerPixel == 1 ||
      ((blend.AlphaFormat & AC_SRC_ALPHA) && in.bitsPerPixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dst->Surface() == nullptr) return TRUE;
  Bitmap& out = *dst->Surface();
  if (out.bitsPerPixel == 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const Target target = MakeTarget(*dst, x, y, width, height);
  std::vector<int> xmap, ymap;
  FillNearestMap(xmap, width, sx, srcWidth, in.width);
  FillNearestMap(ymap, height, sy, srcHeight, in.height);
  const unsigned constant = blend.SourceConstantAlpha;
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  ForEachSpan(*dst, target.rect, [&](int py, int x0, int x1) {
    const int row = ymap[py - target.rect.top];
    for (int px = x0; px < x1; ++px) {
      const uint32_t s = in.Read(xmap[px - target.rect.left], row);
      const uint32_t d = out.Read(px, py);
      // Premultiplied source: dst = src * k + dst * (1 - srcAlpha * k).
      const unsigned srcAlpha = perPixel ? (s >> 24) * constant / 255 : constant;
      uint32_t result = 0;
      for (int c = 0; c < 4; ++c) {
        const unsigned sc = (s >> (8 * c)) & 0xFF, dc = (d >> (8 * c)) & 0xFF;
        unsigned v = (sc * constant + dc * (255 - srcAlpha) + 127) / 255;
        if (c == 3 && !perPixel && in.bitsPerPixel != 32) v = (dc * (255 - srcAlpha) + 127) / 255;
        result |= (v > 255 ? 255 : v) << (8 * c);
      }
      out.Write(px, py, result);
    }
  });
  return TRUE;
}
