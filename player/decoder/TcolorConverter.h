// Turns one picture into another colour space while applying the picture
// adjustment; the last step of the decoder's Transform and of every
// picture-descriptor conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ConversionKernel.h"
#include "PictureAdjustCoeffs.h"

class TcolorConverter {
 public:
  // `owner` is kept for the filter's sake; the conversion never reads it.
  TcolorConverter(void* owner, int dx, int dy, const PictureAdjustCoeffs* coeffs);

  // Converts `rows` rows (at most dy) of dx pixels. dy after a same-format
  // plane copy, 0 after a kernel conversion or when the pair has no kernel.
  int convert(uint32_t srcCsp, const uint8_t* const srcPlanes[3], const ptrdiff_t srcStrides[3], int rows,
              uint32_t dstCsp, uint8_t* const dstPlanes[3], const ptrdiff_t dstStrides[3]);

  void* owner() const { return m_owner; }
  int width() const { return m_dx; }
  int height() const { return m_dy; }

 private:
  void* m_owner;
  int64_t m_lastSrcCsp = -1;
  int64_t m_lastDstCsp = -1;
  uint32_t m_srcCsp = 0;
  uint32_t m_dstCsp = 0;
  int m_dx;
  int m_dy;
  const PictureAdjustCoeffs* m_coeffs;
  ConversionKernel m_kernel;
};
