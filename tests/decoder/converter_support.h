// Pictures in memory for converter tests: planes with guard bytes around
// them, filled with a seed, and conversion through TcolorConverter.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "ColorKernels.h"
#include "ColorSpace.h"
#include "ConversionKernel.h"
#include "PictureAdjustCoeffs.h"
#include "TcolorConverter.h"

constexpr uint8_t kUnwritten = 0xA5;

// One picture of a colour space: each plane with `pad` spare bytes per row.
struct TestPicture {
  TestPicture(uint32_t csp, int width, int height, int pad = 16) : csp(csp), width(width), height(height) {
    for (int i = 0; i < cspPlaneCount(csp); ++i) {
      const PlaneShift s = cspPlaneShifts(csp, i);
      stride[i] = ((width >> s.x) * cspBytesPerPixel(csp) + pad + 7) & ~7;
      rows[i] = height >> s.y;
      planes[i].assign(size_t(stride[i]) * size_t(rows[i]), kUnwritten);
    }
  }
  void fillRandom(std::mt19937& rng) {
    for (auto& p : planes)
      for (uint8_t& b : p) b = uint8_t(rng());
  }
  uint8_t* row(int plane, int r) { return planes[plane].data() + stride[plane] * r; }
  const uint8_t* ptr(int i) const { return planes[i].empty() ? nullptr : planes[i].data(); }
  uint8_t* ptr(int i) { return planes[i].empty() ? nullptr : planes[i].data(); }

  uint32_t csp;
  int width, height;
  std::vector<uint8_t> planes[3];
  ptrdiff_t stride[3] = {};
  int rows[3] = {};
};

// Converts `src` into `dst` with one converter of dst's size.
inline int Convert(const TestPicture& src, TestPicture& dst, const PictureAdjustCoeffs& adjust,
                   uint32_t srcFlags = 0, uint32_t dstFlags = 0, int rows = -1) {
  TcolorConverter c(nullptr, dst.width, dst.height, &adjust);
  const uint8_t* sp[3] = {src.ptr(0), src.ptr(1), src.ptr(2)};
  uint8_t* dp[3] = {dst.ptr(0), dst.ptr(1), dst.ptr(2)};
  return c.convert(src.csp | srcFlags, sp, src.stride, rows < 0 ? src.height : rows, dst.csp | dstFlags, dp,
                   dst.stride);
}

// Runs a body once per kernel set and restores the product's choice.
template <typename Body>
void ForEachKernelSet(Body body) {
  for (KernelSet set : {KernelSet::Portable, KernelSet::Sse2, KernelSet::Avx2}) {
    if (!kernelSetSupported(set)) continue;
    forceKernelSet(set);
    body(set);
  }
  clearKernelSetOverride();
}

// Forces the columns of the kernel table for as long as it lives.
struct CapsOverride {
  explicit CapsOverride(ConverterCaps caps) { forceConverterCaps(caps); }
  ~CapsOverride() { clearConverterCapsOverride(); }
};
