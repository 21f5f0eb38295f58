// SSE2 rows: the same lanes as the portable arithmetic, eight or sixteen
// pixels at a time; a remaining group goes through the portable row.
#include <emmintrin.h>

#include <cstring>

#include "ColorKernels.h"

using namespace colormath;

namespace {

__m128i set16(int v) { return _mm_set1_epi16(int16_t(v)); }

// Adjusted luma of eight bytes in 16-bit lanes (already limited to 0..255).
__m128i adjustLuma8(__m128i y16, const AdjustValues& a) {
  // The product keeps only its low 16 bits, so (y - 16) * contrast has to fit a signed lane: for y
  // = 255 that allows a contrast of up to 137.
  __m128i t = _mm_mullo_epi16(_mm_sub_epi16(y16, set16(16)), set16(a.contrast));
  t = _mm_adds_epi16(_mm_srai_epi16(t, 6), set16(a.offset));
  // Packing with unsigned saturation does the clamping: a lane of -5 becomes 0 and one of 300
  // becomes 255. The unpack then restores 16-bit lanes for the arithmetic that follows.
  return _mm_unpacklo_epi8(_mm_packus_epi16(t, t), _mm_setzero_si128());
}

__m128i adjustChroma8(__m128i c16, const AdjustValues& a) {
  // Chroma is scaled around its midpoint 128, so a grey sample stays grey whatever the two factors
  // are. The arithmetic shift rounds down, also for negative values: -1 >> 6 is -1, not 0.
  __m128i t = _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(c16, set16(128)), set16(a.chroma)), 6);
  t = _mm_adds_epi16(_mm_srai_epi16(_mm_mullo_epi16(t, set16(a.saturation)), 6), set16(128));
  return _mm_unpacklo_epi8(_mm_packus_epi16(t, t), _mm_setzero_si128());
}

__m128i load8(const uint8_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
// Reads exactly four bytes, the chroma of one group, so the last group of a row does not touch
// memory behind the plane.
__m128i load4(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}

// Sixteen bytes of 16-bit lanes, 0..255 each, into sixteen adjusted bytes.
__m128i adjustLuma16(__m128i y, const AdjustValues& a) {
  const __m128i z = _mm_setzero_si128();
  // Widened in two halves because the products need 16 bits; the final pack puts the sixteen bytes
  // back in their order.
  const __m128i lo = adjustLuma8(_mm_unpacklo_epi8(y, z), a), hi = adjustLuma8(_mm_unpackhi_epi8(y, z), a);
  return _mm_packus_epi16(lo, hi);
}
__m128i adjustChromaBytes8(const uint8_t* p, const AdjustValues& a) {
  const __m128i c = adjustChroma8(load8(p), a);
  // The eight results sit in the low half, repeated in the high one; the caller's low unpack uses
  // only the first copy.
  return _mm_packus_epi16(c, c);
}

int bytesPerRgbPixel(RgbLayout layout) {
  switch (layout) {
    case RgbLayout::Bgrx32: return 4;
    case RgbLayout::Bgr24:
    case RgbLayout::Rgb24: return 3;
    default: return 2;
  }
}

enum class Packing { Yuy2, Uyvy, Yvyu };

// Recognises the layout by where the chroma bytes sit: U at offset 0 is UYVY, V at offset 1 is
// YVYU, and everything else is handled as YUY2. A new packed order needs its own case here, or the
// vector loop and the portable tail would place bytes differently.
Packing packingOf(PackedOrder o) {
  if (o.u == 0) return Packing::Uyvy;
  if (o.v == 1) return Packing::Yvyu;
  return Packing::Yuy2;
}

void row420ToPacked(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int groups, PackedOrder o,
                    const AdjustValues& a) {
  const Packing packing = packingOf(o);
  const bool neutral = a.neutral();
  int g = 0;
  // Two groups per pass: 16 luma and 8 + 8 chroma bytes become 32 output bytes. The pointers
  // advance with the loop, so the tail below can use them as they are.
  for (; g + 2 <= groups; g += 2, y += 16, u += 8, v += 8, dst += 32) {
    __m128i yy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    __m128i uu = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u));
    __m128i vv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v));
    // With neutral settings the loaded bytes are used directly. The skip gives the same picture
    // only as long as neutral() means that the adjustment changes no byte.
    if (!neutral) {
      yy = adjustLuma16(yy, a);
      uu = adjustChromaBytes8(u, a);
      vv = adjustChromaBytes8(v, a);
    }
    __m128i lo, hi;
    switch (packing) {
      case Packing::Yuy2: {
        // Two interleaves build the layout: U0 V0 U1 V1 first, then luma between them for Y0 U0 Y1
        // V0. The other cases differ in which operand comes first.
        const __m128i uv = _mm_unpacklo_epi8(uu, vv);
        lo = _mm_unpacklo_epi8(yy, uv), hi = _mm_unpackhi_epi8(yy, uv);
        break;
      }
      case Packing::Uyvy: {
        const __m128i uv = _mm_unpacklo_epi8(uu, vv);
        lo = _mm_unpacklo_epi8(uv, yy), hi = _mm_unpackhi_epi8(uv, yy);
        break;
      }
      default: {
        const __m128i vu = _mm_unpacklo_epi8(vv, uu);
        lo = _mm_unpacklo_epi8(yy, vu), hi = _mm_unpackhi_epi8(yy, vu);
        break;
      }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), hi);
  }
  // At most one group is left, as the loop takes them in twos.
  if (g < groups) portable::row420ToPacked(y, u, v, dst, groups - g, o, a);
}

// Converts one row a group at a time into whichever layout is asked for. It serves the layouts
// rows420ToRgb has no wide loop for, and the last odd group of Bgrx32. The source pointers
// advance, while the destination is indexed by g because its step depends on the layout.
void row420ToRgb(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int groups, RgbLayout layout,
                 const AdjustValues& a) {
  const __m128i z = _mm_setzero_si128();
  for (int g = 0; g < groups; ++g, y += 8, u += 4, v += 4) {
    const __m128i yy = adjustLuma8(load8(y), a);
    __m128i uu = adjustChroma8(load4(u), a), vv = adjustChroma8(load4(v), a);
    uu = _mm_unpacklo_epi16(uu, uu);  // each chroma sample serves two pixels
    vv = _mm_unpacklo_epi16(vv, vv);
    // The factors are in 1/64 units, removed by the shift by 6 below. Luma 16 gives 0; luma 235
    // with neutral chroma gives 219 * 74 = 16206, and 16206 >> 6 = 253.
    const __m128i y8 = _mm_mullo_epi16(_mm_sub_epi16(yy, set16(16)), set16(74));
    const __m128i cu = _mm_sub_epi16(uu, set16(128)), cv = _mm_sub_epi16(vv, set16(128));
    const __m128i r16 = _mm_srai_epi16(_mm_adds_epi16(y8, _mm_mullo_epi16(cv, set16(102))), 6);
    // Neither subtraction can reach the 16-bit limits (the sum lies between -10963 and 27542), so
    // this equals the single combined green term used in the wide loop.
    const __m128i g16 = _mm_srai_epi16(
        _mm_subs_epi16(_mm_subs_epi16(y8, _mm_mullo_epi16(cu, set16(25))), _mm_mullo_epi16(cv, set16(52))), 6);
    const __m128i b16 = _mm_srai_epi16(_mm_adds_epi16(y8, _mm_mullo_epi16(cu, set16(129))), 6);
    // The shifted values may lie outside a byte, for example 511 for saturated blue; this pack
    // limits them to 0..255.
    const __m128i r = _mm_packus_epi16(r16, r16), gg = _mm_packus_epi16(g16, g16), b = _mm_packus_epi16(b16, b16);
    if (layout == RgbLayout::Rgb555 || layout == RgbLayout::Rgb565) {
      const __m128i r8 = _mm_unpacklo_epi8(r, z), g8 = _mm_unpacklo_epi8(gg, z), b8 = _mm_unpacklo_epi8(b, z);
      // Builds eight 16-bit pixels at once by dropping low bits and shifting into place. For R
      // 255, G 128, B 0 the 555 word is 0x7E00 and the 565 word 0xFC00.
      __m128i w = _mm_srli_epi16(b8, 3);
      if (layout == RgbLayout::Rgb555) {
        w = _mm_or_si128(w, _mm_slli_epi16(_mm_srli_epi16(g8, 3), 5));
        w = _mm_or_si128(w, _mm_slli_epi16(_mm_srli_epi16(r8, 3), 10));
      } else {
        w = _mm_or_si128(w, _mm_slli_epi16(_mm_srli_epi16(g8, 2), 5));
        w = _mm_or_si128(w, _mm_slli_epi16(_mm_srli_epi16(r8, 3), 11));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * g), w);
      continue;
    }
    const __m128i bg = _mm_unpacklo_epi8(b, gg), rx = _mm_unpacklo_epi8(r, z);
    const __m128i lo = _mm_unpacklo_epi16(bg, rx), hi = _mm_unpackhi_epi16(bg, rx);
    if (layout == RgbLayout::Bgrx32) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32 * g), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32 * g + 16), hi);
      continue;
    }
    // Three-byte pixels go through a buffer: each four-byte pixel is copied without its X byte.
    // Writing byte by byte also keeps the output to exactly 24 bytes per group, where a 16-byte
    // store could run past the row. The buffer is aligned because the stores into it require that.
    alignas(16) uint8_t bgrx[32];
    _mm_store_si128(reinterpret_cast<__m128i*>(bgrx), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(bgrx + 16), hi);
    uint8_t* d = dst + 24 * g;
    const bool swap = layout == RgbLayout::Rgb24;
    for (int i = 0; i < 8; ++i, d += 3) {
      d[0] = bgrx[4 * i + (swap ? 2 : 0)];
      d[1] = bgrx[4 * i + 1];
      d[2] = bgrx[4 * i + (swap ? 0 : 2)];
    }
  }
}

// Sixteen pixels of one row into B, G, R, X with the pair's chroma terms.
void storeBgrx16(const uint8_t* y, uint8_t* dst, __m128i rLo, __m128i rHi, __m128i gLo, __m128i gHi, __m128i bLo,
                 __m128i bHi, bool neutral, const AdjustValues& a) {
  const __m128i z = _mm_setzero_si128();
  const __m128i yy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
  __m128i yLo = _mm_unpacklo_epi8(yy, z), yHi = _mm_unpackhi_epi8(yy, z);
  if (!neutral) yLo = adjustLuma8(yLo, a), yHi = adjustLuma8(yHi, a);
  // The luma term is computed per row, while the chroma terms arrive ready-made, so a second row
  // costs no chroma work.
  const __m128i y8Lo = _mm_mullo_epi16(_mm_sub_epi16(yLo, set16(16)), set16(74));
  const __m128i y8Hi = _mm_mullo_epi16(_mm_sub_epi16(yHi, set16(16)), set16(74));
  // Red and green cannot leave the 16-bit range here; blue can, and saturates.
  const __m128i r = _mm_packus_epi16(_mm_srai_epi16(_mm_add_epi16(y8Lo, rLo), 6), _mm_srai_epi16(_mm_add_epi16(y8Hi, rHi), 6));
  const __m128i g = _mm_packus_epi16(_mm_srai_epi16(_mm_sub_epi16(y8Lo, gLo), 6), _mm_srai_epi16(_mm_sub_epi16(y8Hi, gHi), 6));
  const __m128i b = _mm_packus_epi16(_mm_srai_epi16(_mm_adds_epi16(y8Lo, bLo), 6), _mm_srai_epi16(_mm_adds_epi16(y8Hi, bHi), 6));
  const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
  const __m128i rxLo = _mm_unpacklo_epi8(r, z), rxHi = _mm_unpackhi_epi8(r, z);
  // Pairing B,G words with R,0 words gives B, G, R, 0 for four pixels per store, 64 bytes in all.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(bgLo, rxLo));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_unpackhi_epi16(bgLo, rxLo));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), _mm_unpacklo_epi16(bgHi, rxHi));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 48), _mm_unpackhi_epi16(bgHi, rxHi));
}

void rows420ToRgb(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* dst0,
                  uint8_t* dst1, int groups, RgbLayout layout, const AdjustValues& a) {
  int g = 0;
  if (layout == RgbLayout::Bgrx32) {
    const bool neutral = a.neutral();
    // A pass covers 16 pixels, which share 8 samples of each chroma plane. Five groups make two
    // passes and leave one group for row420ToRgb.
    for (; g + 2 <= groups; g += 2) {
      __m128i uu = load8(u + 4 * g), vv = load8(v + 4 * g);
      if (!neutral) uu = adjustChroma8(uu, a), vv = adjustChroma8(vv, a);
      const __m128i cu = _mm_sub_epi16(uu, set16(128)), cv = _mm_sub_epi16(vv, set16(128));
      const __m128i rTerm = _mm_mullo_epi16(cv, set16(102));
      const __m128i gTerm = _mm_add_epi16(_mm_mullo_epi16(cu, set16(25)), _mm_mullo_epi16(cv, set16(52)));
      const __m128i bTerm = _mm_mullo_epi16(cu, set16(129));
      // Each chroma sample serves two neighbouring pixels.
      const __m128i rLo = _mm_unpacklo_epi16(rTerm, rTerm), rHi = _mm_unpackhi_epi16(rTerm, rTerm);
      const __m128i gLo = _mm_unpacklo_epi16(gTerm, gTerm), gHi = _mm_unpackhi_epi16(gTerm, gTerm);
      const __m128i bLo = _mm_unpacklo_epi16(bTerm, bTerm), bHi = _mm_unpackhi_epi16(bTerm, bTerm);
      storeBgrx16(y0 + 8 * g, dst0 + 32 * g, rLo, rHi, gLo, gHi, bLo, bHi, neutral, a);
      if (y1) storeBgrx16(y1 + 8 * g, dst1 + 32 * g, rLo, rHi, gLo, gHi, bLo, bHi, neutral, a);
    }
  }
  if (g == groups) return;
  const int done = 8 * g;
  // Chroma runs at half width, so its offset is half the pixel count: after 32 pixels it is 16.
  // Layouts other than Bgrx32 arrive with done at 0 and are converted here entirely, each row on
  // its own.
  row420ToRgb(y0 + done, u + done / 2, v + done / 2, dst0 + done * bytesPerRgbPixel(layout), groups - g, layout, a);
  if (y1) row420ToRgb(y1 + done, u + done / 2, v + done / 2, dst1 + done * bytesPerRgbPixel(layout), groups - g, layout, a);
}

// Copies 64-byte blocks with unaligned loads and stores, then the rest: 150 bytes are two blocks
// and a memcpy of 22. Source and destination must not overlap.
void copyRow(uint8_t* dst, const uint8_t* src, size_t bytes) {
  size_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 48), d);
  }
  if (i < bytes) std::memcpy(dst + i, src + i, bytes - i);
}

}  // namespace

namespace sse2 {
// The entries are matched by position, so they must follow the member order of HotKernels.
const HotKernels kKernels = {row420ToPacked, rows420ToRgb, copyRow};
}
