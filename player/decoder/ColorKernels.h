// Conversion kernels of the colour-space converter. The hot rows (4:2:0 into
// packed YUV and RGB, and row copies) come in a portable, an SSE2 and an
// AVX2 set that give the same bytes; the set is chosen at run time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ColorMath.h"
#include "PictureAdjustCoeffs.h"

struct SrcPlanes {
  const uint8_t* p[3];
  ptrdiff_t s[3];
};
struct DstPlanes {
  uint8_t* p[3];
  ptrdiff_t s[3];
};

// Pixel layouts an RGB kernel writes.
enum class RgbLayout { Bgrx32, Bgr24, Rgb24, Rgb555, Rgb565 };

struct HotKernels {
  // `groups` groups of 8 pixels of one 4:2:0 row pair member into packed 4:2:2.
  void (*row420ToPacked)(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int groups,
                         colormath::PackedOrder order, const AdjustValues& a);
  // `groups` groups of 8 pixels of planar YUV (chroma at half width) into
  // RGB, for one row or two rows sharing their chroma (y1 and dst1 null for one).
  void (*rows420ToRgb)(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* dst0,
                       uint8_t* dst1, int groups, RgbLayout layout, const AdjustValues& a);
  void (*copyRow)(uint8_t* dst, const uint8_t* src, size_t bytes);
};

enum class KernelSet { Portable, Sse2, Avx2 };

const HotKernels& hotKernels(KernelSet set);
// The fastest set this processor runs, or the one a test forced.
KernelSet activeKernelSet();
// Test hook: forces a kernel set until `clearKernelSetOverride`.
void forceKernelSet(KernelSet set);
void clearKernelSetOverride();

// Portable rows, also the SSE2 set's tails.
namespace portable {
void row420ToPacked(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int groups,
                    colormath::PackedOrder order, const AdjustValues& a);
void row420ToRgb(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int groups, RgbLayout layout,
                 const AdjustValues& a);
void rows420ToRgb(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* dst0,
                  uint8_t* dst1, int groups, RgbLayout layout, const AdjustValues& a);
void copyRow(uint8_t* dst, const uint8_t* src, size_t bytes);
void storeRgb(uint8_t* dst, int pixel, RgbLayout layout, colormath::Rgb c);
}  // namespace portable

namespace sse2 {
extern const HotKernels kKernels;
}
namespace avx2 {
extern const HotKernels kKernels;
}
// Whether this processor runs a set.
bool kernelSetSupported(KernelSet set);
