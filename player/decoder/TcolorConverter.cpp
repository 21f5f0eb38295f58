/*
 * Converts a picture between colour spaces. Copies of the plane pointers and strides are first
 * adjusted for the layout flags in both colour-space values, then a kernel runs over them. The
 * kernel is kept until either value changes, while the adjustment values are rebuilt for each
 * conversion.
 */
#include "TcolorConverter.h"

#include "ColorSpace.h"

// An odd height is rounded down: 241 is kept as 240.
TcolorConverter::TcolorConverter(void* owner, int dx, int dy, const PictureAdjustCoeffs* coeffs)
    : m_owner(owner), m_dx(dx), m_dy(dy & ~1), m_coeffs(coeffs) {}

int TcolorConverter::convert(uint32_t srcCsp, const uint8_t* const srcPlanes[3], const ptrdiff_t srcStrides[3],
                             int rows, uint32_t dstCsp, uint8_t* const dstPlanes[3], const ptrdiff_t dstStrides[3]) {
  const uint32_t fullSrc = srcCsp, fullDst = dstCsp;
  uint8_t* sp[3] = {const_cast<uint8_t*>(srcPlanes[0]), const_cast<uint8_t*>(srcPlanes[1]),
                    const_cast<uint8_t*>(srcPlanes[2])};
  ptrdiff_t ss[3] = {srcStrides[0], srcStrides[1], srcStrides[2]};
  cspPlanesFromBase(srcCsp, m_dy, sp, ss);
  cspSwapUV(srcCsp, sp, ss);
  cspVerticalFlip(srcCsp, sp, ss, rows);
  uint8_t* dp[3] = {dstPlanes[0], dstPlanes[1], dstPlanes[2]};
  ptrdiff_t ds[3] = {dstStrides[0], dstStrides[1], dstStrides[2]};
  cspPlanesFromBase(dstCsp, m_dy, dp, ds);
  cspSwapUV(dstCsp, dp, ds);
  cspVerticalFlip(dstCsp, dp, ds, m_dy);

  // The remembered values start at -1 in 64 bits, which no 32-bit colour space equals, so the
  // first call always chooses.
  if (int64_t(fullSrc) != m_lastSrcCsp || int64_t(fullDst) != m_lastDstCsp) {
    m_lastSrcCsp = fullSrc;
    m_lastDstCsp = fullDst;
    m_srcCsp = srcCsp & CSP_MASK;
    m_dstCsp = dstCsp & CSP_MASK;
    m_kernel = ConversionKernel::choose(m_srcCsp, m_dstCsp, (fullSrc & CSP_FLAG_INTERLACED) != 0, ConverterCaps::probe());
  }
  if (m_dstCsp == 0) return 0;
  // Copied per call: conversions on other threads never see these values.
  const AdjustValues adjust = m_coeffs ? AdjustValues::from(*m_coeffs) : AdjustValues::from(PictureAdjustCoeffs::neutral());

  const int n = rows < m_dy ? rows : m_dy;
  // A shorter source is centred: 180 rows into 240 give down = 30, so luma starts 30 rows lower
  // and a plane with vertical shift 1 starts 15 lower.
  if (rows < m_dy) {
    const int down = (m_dy - rows) >> 1;
    for (int i = 0; i < cspPlaneCount(m_dstCsp); ++i) dp[i] += ds[i] * (down >> cspPlaneShifts(m_dstCsp, i).y);
  }
  const SrcPlanes src = {{sp[0], sp[1], sp[2]}, {ss[0], ss[1], ss[2]}};
  const DstPlanes dst = {{dp[0], dp[1], dp[2]}, {ds[0], ds[1], ds[2]}};
  m_kernel.run(hotKernels(activeKernelSet()), src, dst, m_dx, n, m_srcCsp, adjust);
  return m_kernel.kind == KernelKind::PlaneCopy ? m_dy : 0;
}
