/*
 * Selects a conversion for a pair of colour spaces and carries it out row by row. choose fills a
 * small descriptor with the kind, byte orders, RGB layouts and chroma row ratio; run then switches
 * on the kind and reads only those fields, so a descriptor is valid only as choose left it. Plain
 * row copies and the planar conversions to packed YUV and RGB go through the HotKernels functions,
 * while the other pixel loops are written out here. Several loops work in whole blocks of pixels
 * or rows and leave a remainder of the destination unwritten. The only shared state is the atomic
 * capability override that probe consults.
 */
#include "ConversionKernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "ColorSpace.h"
#include "CpuCaps.h"

using namespace colormath;

namespace {

constexpr int kCapSse = 13;
constexpr int kCapMmx = 11;

// -1 no override, else bit 0 SSE, bit 1 MMX.
std::atomic<int> g_forcedCaps{-1};

// The default also answers for destinations that are not packed, such as CSP_420P from RGB, where
// the order is stored but not used.
PackedOrder orderOf(uint32_t csp) {
  switch (csp) {
    case CSP_UYVY: return kUyvyOrder;
    case CSP_YVYU: return kYvyuOrder;
    default: return kYuy2Order;
  }
}

bool isRgbDestination(uint32_t csp) { return csp == CSP_RGB24 || csp == CSP_BGR24 || csp == CSP_RGB32; }

// The 24-bit names cross over: CSP_RGB24 has blue in its lowest byte, hence Bgr24, and CSP_BGR24
// has red there.
RgbLayout layoutOf(uint32_t csp) {
  switch (csp) {
    case CSP_RGB24: return RgbLayout::Bgr24;
    case CSP_BGR24: return RgbLayout::Rgb24;
    case CSP_RGB555: return RgbLayout::Rgb555;
    case CSP_RGB565: return RgbLayout::Rgb565;
    default: return RgbLayout::Bgrx32;
  }
}

// Only CSP_RGB32 and CSP_RGB24 sources get here, and both store blue first; they differ just in
// the 4 or 3 bytes per pixel. Any other layout would be read as blue-first 24-bit data.
Rgb loadRgb(const uint8_t* row, int pixel, RgbLayout layout) {
  if (layout == RgbLayout::Bgrx32) {
    const uint8_t* p = row + 4 * pixel;
    return {p[2], p[1], p[0]};
  }
  const uint8_t* p = row + 3 * pixel;
  return {p[2], p[1], p[0]};
}

// Y of both pixels and the pair's chroma, adjusted.
struct YuvPair {
  uint8_t y0, y1, u, v;
};

// The first pixel alone supplies U and V; the second adds only its Y. The adjustment comes last,
// on finished YUV values.
YuvPair rgbPairToYuv(Rgb a, Rgb b, const AdjustValues& adj) {
  return {adjustLuma(rgbToY(a.r, a.g, a.b), adj), adjustLuma(rgbToY(b.r, b.g, b.b), adj),
          adjustChroma(rgbToU(a.r, a.g, a.b), adj), adjustChroma(rgbToV(a.r, a.g, a.b), adj)};
}

// The pairs of an RGB24 row behind its vector step go through floating point.
YuvPair rgbPairToYuvFloat(Rgb a, Rgb b, const AdjustValues& adj) {
  const double ya = 0.299 * a.r + 0.587 * a.g + 0.114 * a.b;
  const double yb = 0.299 * b.r + 0.587 * b.g + 0.114 * b.b;
  const int u = limit(int(0.492 * (a.b - ya) + 128));
  const int v = limit(int(0.877 * (b.r - yb) + 128));
  return {adjustLuma(limit(int(ya)), adj), adjustLuma(limit(int(yb)), adj), adjustChroma(u, adj),
          adjustChroma(v, adj)};
}

// Counterpart of yuvToRgb for pairs that came through floating point. The two round differently:
// neutral Y 235 gives int(254.9) = 254 here but (219 * 74) >> 6 = 253 in the integer version.
Rgb yuvToRgbFloat(int y, int u, int v) {
  return {limit(int(1.164 * (y - 16) + 1.596 * (v - 128))),
          limit(int(1.164 * (y - 16) - 0.813 * (v - 128) - 0.392 * (u - 128))),
          limit(int(1.164 * (y - 16) + 2.017 * (u - 128)))};
}

// Pixels of an RGB24 row that the vector step covers; the rest go pairwise
// through floating point. RGB32 rows are all vector pairs.
int vectorPixels(int dx, RgbLayout layout) {
  if (layout == RgbLayout::Bgrx32) return dx & ~1;
  // For dx = 16 this gives 3 * (14 / 3) = 12, so pixels 12 to 15 take the floating-point path; for
  // dx = 5 it gives 3, rounded down to the even 2.
  return dx >= 2 ? (3 * ((dx - 2) / 3)) & ~1 : 0;
}

// Calls emit with the index of the pair's first pixel, the adjusted YUV and whether floating point
// produced it. Only whole pairs are emitted, so the last pixel of an odd width is never passed on.
template <typename Emit>
void forEachRgbPair(const uint8_t* row, int dx, RgbLayout layout, const AdjustValues& a, Emit emit) {
  const int vector = vectorPixels(dx, layout);
  int p = 0;
  for (; p < vector; p += 2) emit(p, rgbPairToYuv(loadRgb(row, p, layout), loadRgb(row, p + 1, layout), a), false);
  if (layout == RgbLayout::Bgrx32) return;
  for (; p + 1 < dx; p += 2)
    emit(p, rgbPairToYuvFloat(loadRgb(row, p, layout), loadRgb(row, p + 1, layout), a), true);
}

// Rows into 4:2:0 write chroma where the rows still to do are even, and move
// to the next chroma row after each row where they are odd.
template <typename Row>
void into420(const DstPlanes& dst, int rows, Row row) {
  uint8_t* u = dst.p[1];
  uint8_t* v = dst.p[2];
  for (int r = 0; r < rows; ++r) {
    // With rows = 4, rows 0 and 2 have 4 and 2 rows to do and write chroma, while rows 1 and 3
    // receive null pointers and then advance u and v. Row callbacks must therefore test for null
    // before writing chroma.
    const bool writeChroma = (rows - r) % 2 == 0;
    row(r, dst.p[0] + dst.s[0] * r, writeChroma ? u : nullptr, writeChroma ? v : nullptr);
    if ((rows - r) % 2 == 1) u += dst.s[1], v += dst.s[2];
  }
}

void adjustedPlaneCopy(const HotKernels& hot, const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst,
                       ptrdiff_t dstStride, int width, int height, int srcRowStep, bool luma, const AdjustValues& a) {
  // The adjustment applies only when width, destination address and both strides suit; otherwise
  // the plane is copied unchanged. The test is made per plane, so the planes of one picture can
  // differ: at dx = 48 the luma can pass, while the 24-byte chroma rows fall short of 32.
  const bool adjust = width >= 32 && reinterpret_cast<uintptr_t>(dst) % 8 == 0 && (srcStride * srcRowStep) % 8 == 0 &&
                      dstStride % 8 == 0 && width % 8 == 0;
  for (int r = height - 1; r >= 0; --r) {
    // srcRowStep = 2 takes every second source row, which is how 4:2:2 chroma becomes 4:2:0:
    // destination row 3 comes from source row 6.
    const uint8_t* s = src + srcStride * srcRowStep * r;
    uint8_t* d = dst + dstStride * r;
    if (!adjust) {
      hot.copyRow(d, s, size_t(width));
      continue;
    }
    for (int i = 0; i < width; ++i) d[i] = luma ? adjustLuma(s[i], a) : adjustChroma(s[i], a);
  }
}

void planeCopy(const HotKernels& hot, const SrcPlanes& src, const DstPlanes& dst, int dx, int rows, uint32_t csp) {
  // Planar formats count one byte per pixel, so shifting this value yields the chroma row size:
  // 4:2:0 at dx = 16 copies 16, 8 and 8 bytes. Packed formats have one plane and no shift.
  const int rowBytes = cspBytesPerPixel(csp) * dx;
  for (int i = 0; i < cspPlaneCount(csp); ++i) {
    const PlaneShift s = cspPlaneShifts(csp, i);
    for (int r = 0; r < rows >> s.y; ++r)
      hot.copyRow(dst.p[i] + dst.s[i] * r, src.p[i] + src.s[i] * r, size_t(rowBytes >> s.x));
  }
}

// Chroma of the same field nearest to a luma row, and the next one away.
void fieldChromaRows(int r, int chromaRows, int* nearer, int* farther) {
  // field is the row's parity and j its index within that field. Luma row 5 has field 1 and j = 2,
  // giving nearer row 3 and farther row 1; row 6 has j = 3, giving rows 2 and 4. Both results keep
  // the parity of r, so the fields never mix.
  const int field = r & 1, j = r >> 1;
  *nearer = 2 * (j >> 1) + field;
  *farther = (j & 1) ? 2 * ((j >> 1) + 1) + field : 2 * ((j >> 1) - 1) + field;
  // At the top and bottom the neighbour falls outside the plane; using the nearer row twice keeps
  // the pointers computed from it in range.
  if (*farther < 0 || *farther >= chromaRows) *farther = *nearer;
}

void fields420ToYuy2(const SrcPlanes& src, const DstPlanes& dst, int dx, int rows) {
  const int chromaRows = rows >> 1;
  for (int r = 0; r < rows; ++r) {
    int nearer, farther;
    fieldChromaRows(r, chromaRows, &nearer, &farther);
    // The first and last four rows take the nearer chroma unblended. Elsewhere it weighs 3 to 1
    // with rounding: nearer 100 and farther 120 give (300 + 120 + 2) >> 2 = 105.
    const bool edge = r < 4 || r >= rows - 4;
    const uint8_t* y = src.p[0] + src.s[0] * r;
    const uint8_t* un = src.p[1] + src.s[1] * nearer;
    const uint8_t* vn = src.p[2] + src.s[2] * nearer;
    const uint8_t* uf = src.p[1] + src.s[1] * farther;
    const uint8_t* vf = src.p[2] + src.s[2] * farther;
    uint8_t* d = dst.p[0] + dst.s[0] * r;
    // Whole blocks of eight pixels only: dx = 20 converts 16 pixels and leaves the rest of the row
    // untouched.
    for (int pair = 0; pair < (dx >> 3) * 4; ++pair, d += 4) {
      d[0] = y[2 * pair];
      d[2] = y[2 * pair + 1];
      d[1] = edge ? un[pair] : uint8_t((3 * un[pair] + uf[pair] + 2) >> 2);
      d[3] = edge ? vn[pair] : uint8_t((3 * vn[pair] + vf[pair] + 2) >> 2);
    }
  }
}

void fieldsYuy2To420(const SrcPlanes& src, const DstPlanes& dst, int dx, int rows) {
  // Four rows hold two rows of each field and yield two chroma rows. Rows beyond the last multiple
  // of four are not written, neither luma nor chroma.
  for (int r = 0; r + 4 <= rows; r += 4) {
    const uint8_t* c[4];
    for (int k = 0; k < 4; ++k) {
      c[k] = src.p[0] + src.s[0] * (r + k);
      uint8_t* y = dst.p[0] + dst.s[0] * (r + k);
      for (int i = 0; i < dx; ++i) y[i] = c[k][2 * i];
    }
    for (int half = 0; half < 2; ++half) {
      uint8_t* u = dst.p[1] + dst.s[1] * (r / 2 + half);
      uint8_t* v = dst.p[2] + dst.s[2] * (r / 2 + half);
      // Rows half and half + 2 have the same parity, so each chroma row is blended within a single
      // field.
      const uint8_t* a = c[half];
      const uint8_t* b = c[half + 2];
      for (int pair = 0; pair < dx / 2; ++pair) {
        u[pair] = uint8_t((a[4 * pair + 1] + 3 * b[4 * pair + 1] + 2) >> 2);
        v[pair] = uint8_t((a[4 * pair + 3] + 3 * b[4 * pair + 3] + 2) >> 2);
      }
    }
  }
}

}  // namespace

ConverterCaps ConverterCaps::probe() {
  // An override replaces the processor query entirely. Relaxed order is enough because this one
  // integer carries the whole state and guards no other data.
  const int forced = g_forcedCaps.load(std::memory_order_relaxed);
  if (forced >= 0) return {(forced & 1) != 0, (forced & 2) != 0};
  return {GetCPUCaps(kCapSse) != 0, GetCPUCaps(kCapMmx) != 0};
}

void forceConverterCaps(ConverterCaps caps) {
  // Switching both columns off stores 0, which still counts as an override; only -1 hands the
  // decision back to GetCPUCaps.
  g_forcedCaps.store((caps.sse ? 1 : 0) | (caps.mmx ? 2 : 0), std::memory_order_relaxed);
}
void clearConverterCapsOverride() { g_forcedCaps.store(-1, std::memory_order_relaxed); }

// The first matching branch wins, and a pair that matches none keeps KernelKind::None, for which
// run writes nothing. The codes must arrive without flag bits, since most tests compare for
// equality.
ConversionKernel ConversionKernel::choose(uint32_t src, uint32_t dst, bool interlaced, ConverterCaps caps) {
  ConversionKernel k;
  // The field-aware kernels belong to the MMX column: when SSE is present, interlaced pictures
  // take the same path as progressive ones.
  const bool fieldAware = !caps.sse && caps.mmx && interlaced;
  auto is = [](uint32_t c, uint32_t set) { return (c & set) != 0; };
  if (src == CSP_420P && dst == CSP_420P) {
    k.kind = caps.sse || fieldAware ? KernelKind::PlaneCopy : KernelKind::Planar420Copy;
  } else if ((src == CSP_420P || src == CSP_422P) && is(dst, CSP_PACKED_YUV)) {
    k.kind = fieldAware && src == CSP_420P && dst == CSP_YUY2 ? KernelKind::Fields420ToYuy2 : KernelKind::PlanarToPacked;
    // run divides by this value and, for PlanarToRgb, also steps its row loop by it. Both kinds
    // need it nonzero, so it must be set wherever one of them is chosen.
    k.chromaRowsPerLumaRow = src == CSP_420P ? 2 : 1;
    k.dstOrder = orderOf(dst);
  } else if ((src == CSP_420P && (isRgbDestination(dst) || dst == CSP_RGB555 || dst == CSP_RGB565)) ||
             (src == CSP_422P && isRgbDestination(dst))) {
    k.kind = KernelKind::PlanarToRgb;
    k.chromaRowsPerLumaRow = src == CSP_420P ? 2 : 1;
    k.dstRgb = layoutOf(dst);
  } else if (src == CSP_422P && dst == CSP_420P) {
    k.kind = KernelKind::Planar422To420;
  } else if (src == CSP_410P && dst == CSP_YUY2) {
    k.kind = KernelKind::Planar410ToYuy2;
  } else if (is(src, CSP_PACKED_YUV) && dst == CSP_420P) {
    k.kind = fieldAware && src == CSP_YUY2 ? KernelKind::FieldsYuy2To420 : KernelKind::PackedTo420;
    k.srcOrder = orderOf(src);
  } else if (is(src, CSP_PACKED_YUV) && is(dst, CSP_PACKED_YUV)) {
    k.kind = KernelKind::PackedToPacked;
    k.srcOrder = orderOf(src);
    k.dstOrder = orderOf(dst);
  } else if (is(src, CSP_PACKED_YUV) && isRgbDestination(dst)) {
    k.kind = KernelKind::PackedToRgb;
    k.srcOrder = orderOf(src);
    k.dstRgb = layoutOf(dst);
  } else if ((src == CSP_RGB32 || src == CSP_RGB24) && (is(dst, CSP_PACKED_YUV) || dst == CSP_420P)) {
    k.kind = dst == CSP_420P ? KernelKind::RgbTo420 : KernelKind::RgbToPacked;
    k.srcRgb = layoutOf(src);
    k.dstOrder = orderOf(dst);
  } else if ((src == CSP_RGB32 || src == CSP_RGB24) && (dst == CSP_RGB32 || dst == CSP_RGB24)) {
    // This branch precedes the same-format copy, so CSP_RGB24 to CSP_RGB24 also makes the round
    // trip through YUV, and thereby receives the picture adjustment.
    k.kind = KernelKind::RgbToRgb;
    k.srcRgb = layoutOf(src);
    k.dstRgb = layoutOf(dst);
  } else if ((src == CSP_RGB555 || src == CSP_RGB565) && (dst == CSP_RGB24 || dst == CSP_RGB32)) {
    k.kind = KernelKind::Rgb16ToRgb;
    k.srcRgb = layoutOf(src);
    k.dstRgb = layoutOf(dst);
  } else if (src == dst && is(src, CSP_444P | CSP_411P | CSP_RGB32_ALT1 | CSP_RGB32_ALT2 | CSP_RGB32_ALT3 | CSP_BGR24 |
                                       CSP_RGB16_ALT1 | CSP_RGB16_ALT2 | CSP_RGB555 | CSP_RGB565)) {
    k.kind = KernelKind::PlaneCopy;
  }
  return k;
}

// csp matters only to PlaneCopy, which derives plane count and row sizes from it; the other kinds
// take their formats from the descriptor. Strides are signed, so bottom-up planes work once their
// pointers address the row to be read or written first.
void ConversionKernel::run(const HotKernels& hot, const SrcPlanes& src, const DstPlanes& dst, int dx, int rows,
                           uint32_t csp, const AdjustValues& a) const {
  switch (kind) {
    case KernelKind::None:
      return;
    case KernelKind::PlaneCopy:
      planeCopy(hot, src, dst, dx, rows, csp);
      return;
    case KernelKind::Planar420Copy:
      adjustedPlaneCopy(hot, src.p[0], src.s[0], dst.p[0], dst.s[0], dx, rows, 1, true, a);
      for (int i = 1; i < 3; ++i)
        adjustedPlaneCopy(hot, src.p[i], src.s[i], dst.p[i], dst.s[i], dx >> 1, rows >> 1, 1, false, a);
      return;
    case KernelKind::Planar422To420:
      adjustedPlaneCopy(hot, src.p[0], src.s[0], dst.p[0], dst.s[0], dx, rows, 1, true, a);
      for (int i = 1; i < 3; ++i)
        adjustedPlaneCopy(hot, src.p[i], src.s[i], dst.p[i], dst.s[i], dx >> 1, rows >> 1, 2, false, a);
      return;
    case KernelKind::PlanarToPacked:
      for (int r = 0; r < rows; ++r) {
        // For 4:2:0, rows 4 and 5 both use chroma row 2; for 4:2:2 the divisor is 1 and each row
        // has its own.
        const int c = r / chromaRowsPerLumaRow;
        hot.row420ToPacked(src.p[0] + src.s[0] * r, src.p[1] + src.s[1] * c, src.p[2] + src.s[2] * c,
                           dst.p[0] + dst.s[0] * r, dx >> 3, dstOrder, a);
      }
      return;
    case KernelKind::PlanarToRgb:
      // 4:2:0 rows go in pairs that share their chroma row.
      for (int r = 0; r < rows; r += chromaRowsPerLumaRow) {
        const int c = r / chromaRowsPerLumaRow;
        // An odd last 4:2:0 row has no partner, and 4:2:2 rows never do; a null second row tells
        // the kernel to do one row only.
        const bool pair = chromaRowsPerLumaRow == 2 && r + 1 < rows;
        hot.rows420ToRgb(src.p[0] + src.s[0] * r, pair ? src.p[0] + src.s[0] * (r + 1) : nullptr,
                         src.p[1] + src.s[1] * c, src.p[2] + src.s[2] * c, dst.p[0] + dst.s[0] * r,
                         pair ? dst.p[0] + dst.s[0] * (r + 1) : nullptr, dx >> 3, dstRgb, a);
      }
      return;
    case KernelKind::Planar410ToYuy2:
      for (int r = 0; r < rows; ++r) {
        // Chroma row 0 serves rows 0 and 1, each further one the next four:
        // the last rows would reach past the plane, so they keep its last row.
        const int c = std::min(r < 2 ? 0 : (r - 2) / 4 + 1, std::max((rows >> 2) - 1, 0));
        const uint8_t* y = src.p[0] + src.s[0] * r;
        const uint8_t* u = src.p[1] + src.s[1] * c;
        const uint8_t* v = src.p[2] + src.s[2] * c;
        uint8_t* d = dst.p[0] + dst.s[0] * r;
        for (int pair = 0; pair < (dx >> 3) * 4; ++pair, d += 4) {
          d[0] = adjustLuma(y[2 * pair], a);
          d[2] = adjustLuma(y[2 * pair + 1], a);
          // One 4:1:0 chroma sample spans four pixels, hence two output pairs: pairs 4 and 5,
          // pixels 8 to 11, both read u[2].
          d[1] = adjustChroma(u[pair >> 1], a);
          d[3] = adjustChroma(v[pair >> 1], a);
        }
      }
      return;
    case KernelKind::PackedTo420: {
      const PackedOrder o = srcOrder;
      into420(dst, rows, [&](int r, uint8_t* y, uint8_t* u, uint8_t* v) {
        const uint8_t* s = src.p[0] + src.s[0] * r;
        // The pair of pixel i starts at byte 4 * (i / 2). For odd i, 2 * i is already 2 past that
        // start, so 2 comes off the offset: with UYVY, pixel 3 reads byte 6 + 3 - 2 = 7.
        for (int i = 0; i < dx; ++i) y[i] = adjustLuma(s[2 * i + ((i & 1) ? o.y1 - 2 : o.y0)], a);
        if (!u) return;
        for (int pair = 0; pair < dx / 2; ++pair) {
          u[pair] = adjustChroma(s[4 * pair + o.u], a);
          v[pair] = adjustChroma(s[4 * pair + o.v], a);
        }
      });
      return;
    }
    case KernelKind::PackedToPacked:
      for (int r = 0; r < rows; ++r) {
        const uint8_t* s = src.p[0] + src.s[0] * r;
        uint8_t* d = dst.p[0] + dst.s[0] * r;
        // Converts whole groups of four pixels, so dx = 10 handles 8. Bytes are written before the
        // pair is fully read; source and destination must not be the same row when their orders
        // differ.
        for (int pair = 0; pair < (dx >> 2) * 2; ++pair, s += 4, d += 4) {
          d[dstOrder.y0] = adjustLuma(s[srcOrder.y0], a);
          d[dstOrder.y1] = adjustLuma(s[srcOrder.y1], a);
          d[dstOrder.u] = adjustChroma(s[srcOrder.u], a);
          d[dstOrder.v] = adjustChroma(s[srcOrder.v], a);
        }
      }
      return;
    case KernelKind::PackedToRgb:
      for (int r = 0; r < rows; ++r) {
        const uint8_t* s = src.p[0] + src.s[0] * r;
        uint8_t* d = dst.p[0] + dst.s[0] * r;
        // Unlike the packed-to-packed loop, this one works in groups of eight pixels: dx = 12
        // converts 8.
        for (int pair = 0; pair < (dx >> 3) * 4; ++pair, s += 4) {
          const int u = adjustChroma(s[srcOrder.u], a), v = adjustChroma(s[srcOrder.v], a);
          portable::storeRgb(d, 2 * pair, dstRgb, yuvToRgb(adjustLuma(s[srcOrder.y0], a), u, v));
          portable::storeRgb(d, 2 * pair + 1, dstRgb, yuvToRgb(adjustLuma(s[srcOrder.y1], a), u, v));
        }
      }
      return;
    case KernelKind::RgbToPacked:
      for (int r = 0; r < rows; ++r) {
        uint8_t* d = dst.p[0] + dst.s[0] * r;
        forEachRgbPair(src.p[0] + src.s[0] * r, dx, srcRgb, a, [&](int p, YuvPair q, bool) {
          uint8_t* o = d + 2 * p;
          o[dstOrder.y0] = q.y0, o[dstOrder.y1] = q.y1, o[dstOrder.u] = q.u, o[dstOrder.v] = q.v;
        });
      }
      return;
    case KernelKind::RgbTo420:
      into420(dst, rows, [&](int r, uint8_t* y, uint8_t* u, uint8_t* v) {
        forEachRgbPair(src.p[0] + src.s[0] * r, dx, srcRgb, a, [&](int p, YuvPair q, bool) {
          y[p] = q.y0, y[p + 1] = q.y1;
          if (u) u[p / 2] = q.u, v[p / 2] = q.v;
        });
      });
      return;
    case KernelKind::RgbToRgb:
      for (int r = 0; r < rows; ++r) {
        uint8_t* d = dst.p[0] + dst.s[0] * r;
        // The flag selects the inverse that matches the forward path of the pair. Both pixels are
        // rebuilt from one U and V, so colour differences inside a pair are lost even when source
        // and destination formats agree.
        forEachRgbPair(src.p[0] + src.s[0] * r, dx, srcRgb, a, [&](int p, YuvPair q, bool floating) {
          portable::storeRgb(d, p, dstRgb, floating ? yuvToRgbFloat(q.y0, q.u, q.v) : yuvToRgb(q.y0, q.u, q.v));
          portable::storeRgb(d, p + 1, dstRgb, floating ? yuvToRgbFloat(q.y1, q.u, q.v) : yuvToRgb(q.y1, q.u, q.v));
        });
      }
      return;
    case KernelKind::Rgb16ToRgb:
      for (int r = 0; r < rows; ++r) {
        const uint8_t* s = src.p[0] + src.s[0] * r;
        uint8_t* d = dst.p[0] + dst.s[0] * r;
        for (int i = 0; i < dx; ++i) {
          // Pixels are assembled low byte first, whatever the host's byte order. The fields are
          // shifted up without refilling the low bits, so a full 5-bit value becomes 31 << 3 = 248
          // and a full 6-bit green 63 << 2 = 252, never 255.
          const int w = s[2 * i] | (s[2 * i + 1] << 8);
          const Rgb c = srcRgb == RgbLayout::Rgb555
                            ? Rgb{uint8_t(((w >> 10) & 31) << 3), uint8_t(((w >> 5) & 31) << 3), uint8_t((w & 31) << 3)}
                            : Rgb{uint8_t(((w >> 11) & 31) << 3), uint8_t(((w >> 5) & 63) << 2), uint8_t((w & 31) << 3)};
          portable::storeRgb(d, i, dstRgb, c);
        }
      }
      return;
    case KernelKind::Fields420ToYuy2:
      fields420ToYuy2(src, dst, dx, rows);
      return;
    case KernelKind::FieldsYuy2To420:
      fieldsYuy2To420(src, dst, dx, rows);
      return;
  }
}
