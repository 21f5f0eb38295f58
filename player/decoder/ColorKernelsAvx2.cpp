// AVX2 rows: 4:2:0 into RGB32 thirty-two pixels at a time with the SSE2
// lanes' arithmetic; everything else, and the tails, as the SSE2 set does.
#include <immintrin.h>

#include "ColorKernels.h"

namespace {

__m256i set16(int v) { return _mm256_set1_epi16(int16_t(v)); }

// Computes ((y - 16) * contrast >> 6) + offset in sixteen lanes, so a contrast of 64 is a factor
// of one: with offset 16, a luma of 100 gives 84 * 64 >> 6 = 84, then 100 again.
__m256i adjustLuma16(__m256i y16, const AdjustValues& a) {
  __m256i t = _mm256_mullo_epi16(_mm256_sub_epi16(y16, set16(16)), set16(a.contrast));
  t = _mm256_adds_epi16(_mm256_srai_epi16(t, 6), set16(a.offset));
  // The pack clamps to 0..255 and the unpack widens again. Both work inside each 128-bit half, so
  // every value returns to the lane it came from.
  return _mm256_unpacklo_epi8(_mm256_packus_epi16(t, t), _mm256_setzero_si256());
}

__m256i adjustChroma16(__m256i c16, const AdjustValues& a) {
  // The shift between the two products keeps the second one small and fixes the rounding. With
  // chroma 64 and saturation 32, a sample of 200 goes 72, 72, 36 and ends as 164.
  __m256i t = _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c16, set16(128)), set16(a.chroma)), 6);
  t = _mm256_adds_epi16(_mm256_srai_epi16(_mm256_mullo_epi16(t, set16(a.saturation)), 6), set16(128));
  return _mm256_unpacklo_epi8(_mm256_packus_epi16(t, t), _mm256_setzero_si256());
}

// Thirty-two pixels of one row; the lanes hold pixels 0-7 and 16-23 (Lo),
// 8-15 and 24-31 (Hi), as the byte unpacks leave them.
void storeBgrx32(const uint8_t* y, uint8_t* dst, __m256i rLo, __m256i rHi, __m256i gLo, __m256i gHi, __m256i bLo,
                 __m256i bHi, bool neutral, const AdjustValues& a) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i yy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
  __m256i yLo = _mm256_unpacklo_epi8(yy, z), yHi = _mm256_unpackhi_epi8(yy, z);
  if (!neutral) yLo = adjustLuma16(yLo, a), yHi = adjustLuma16(yHi, a);
  const __m256i y8Lo = _mm256_mullo_epi16(_mm256_sub_epi16(yLo, set16(16)), set16(74));
  const __m256i y8Hi = _mm256_mullo_epi16(_mm256_sub_epi16(yHi, set16(16)), set16(74));
  // Packing Lo with Hi inside each half puts the bytes back in pixel order 0-31, undoing the split
  // made by the luma unpack.
  const __m256i r = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_add_epi16(y8Lo, rLo), 6),
                                        _mm256_srai_epi16(_mm256_add_epi16(y8Hi, rHi), 6));
  const __m256i g = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_sub_epi16(y8Lo, gLo), 6),
                                        _mm256_srai_epi16(_mm256_sub_epi16(y8Hi, gHi), 6));
  // Blue needs the saturating add: luma 255 with U 255 gives 17686 + 16383 = 34069, which would
  // wrap negative and turn full blue into 0.
  const __m256i b = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_adds_epi16(y8Lo, bLo), 6),
                                        _mm256_srai_epi16(_mm256_adds_epi16(y8Hi, bHi), 6));
  const __m256i bgLo = _mm256_unpacklo_epi8(b, g), bgHi = _mm256_unpackhi_epi8(b, g);
  const __m256i rxLo = _mm256_unpacklo_epi8(r, z), rxHi = _mm256_unpackhi_epi8(r, z);
  const __m256i p0 = _mm256_unpacklo_epi16(bgLo, rxLo), p1 = _mm256_unpackhi_epi16(bgLo, rxLo);
  const __m256i p2 = _mm256_unpacklo_epi16(bgHi, rxHi), p3 = _mm256_unpackhi_epi16(bgHi, rxHi);
  // p0 holds pixels 0-3 and 16-19, p1 holds 4-7 and 20-23, p2 and p3 the eights after those.
  // Selector 0x20 joins the low halves (pixels 0-15 in the first two stores), 0x31 the high halves
  // (16-31).
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_permute2x128_si256(p0, p1, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32), _mm256_permute2x128_si256(p2, p3, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 64), _mm256_permute2x128_si256(p0, p1, 0x31));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 96), _mm256_permute2x128_si256(p2, p3, 0x31));
}

void rows420ToRgb(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* dst0,
                  uint8_t* dst1, int groups, RgbLayout layout, const AdjustValues& a) {
  int g = 0;
  if (layout == RgbLayout::Bgrx32) {
    const bool neutral = a.neutral();
    // One pass takes 32 pixels, or 16 samples of each chroma plane. Seven groups make one pass
    // here and leave three to the SSE2 row.
    for (; g + 4 <= groups; g += 4) {
      __m256i uu = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 4 * g)));
      __m256i vv = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 4 * g)));
      if (!neutral) uu = adjustChroma16(uu, a), vv = adjustChroma16(vv, a);
      const __m256i cu = _mm256_sub_epi16(uu, set16(128)), cv = _mm256_sub_epi16(vv, set16(128));
      const __m256i rTerm = _mm256_mullo_epi16(cv, set16(102));
      const __m256i gTerm = _mm256_add_epi16(_mm256_mullo_epi16(cu, set16(25)), _mm256_mullo_epi16(cv, set16(52)));
      const __m256i bTerm = _mm256_mullo_epi16(cu, set16(129));
      // Doubling the terms inside each half gives pixels 0-7 and 16-23 in Lo, 8-15 and 24-31 in
      // Hi, the same split as the luma lanes in storeBgrx32.
      const __m256i rLo = _mm256_unpacklo_epi16(rTerm, rTerm), rHi = _mm256_unpackhi_epi16(rTerm, rTerm);
      const __m256i gLo = _mm256_unpacklo_epi16(gTerm, gTerm), gHi = _mm256_unpackhi_epi16(gTerm, gTerm);
      const __m256i bLo = _mm256_unpacklo_epi16(bTerm, bTerm), bHi = _mm256_unpackhi_epi16(bTerm, bTerm);
      storeBgrx32(y0 + 8 * g, dst0 + 32 * g, rLo, rHi, gLo, gHi, bLo, bHi, neutral, a);
      if (y1) storeBgrx32(y1 + 8 * g, dst1 + 32 * g, rLo, rHi, gLo, gHi, bLo, bHi, neutral, a);
    }
  }
  if (g == groups) return;
  const int done = 8 * g;
  const int bytes = layout == RgbLayout::Bgrx32 ? 4 : layout == RgbLayout::Bgr24 || layout == RgbLayout::Rgb24 ? 3 : 2;
  // A null second row must stay null rather than be offset, since the callee tests y1 to tell one
  // row from two. For layouts other than Bgrx32 nothing is done yet, so the whole row goes through
  // here.
  sse2::kKernels.rows420ToRgb(y0 + done, y1 ? y1 + done : nullptr, u + done / 2, v + done / 2, dst0 + done * bytes,
                              dst1 ? dst1 + done * bytes : nullptr, groups - g, layout, a);
}

}  // namespace

namespace avx2 {
// Reading the other table during start-up works because its entries are plain function addresses,
// set before dynamic initialisation runs.
const HotKernels kKernels = {sse2::kKernels.row420ToPacked, rows420ToRgb, sse2::kKernels.copyRow};
}
