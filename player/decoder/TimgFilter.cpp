/*
 * Hands derived filters the picture in a colour space they can read. Buffers and converter are
 * kept between calls: checkRect() drops the buffers on a new rectangle, and converterFor()
 * replaces the converter on a new size.
 */
#include "TimgFilter.h"

#include <cstring>

#include "ColorSpace.h"
#include "TffDecoderVideo.h"

TimgFilter::TimgFilter(TffDecoderVideo* filter, TfilterChain* chain) : m_filter(filter), m_chain(chain) {}

TimgFilter::~TimgFilter() = default;

void TimgFilter::freeBuffers() {
  m_readBuffer = AlignedBuffer();
  m_writeBuffer = AlignedBuffer();
}

const Trect& TimgFilter::checkRect(const Tpicture& picture, bool full) {
  const Trect& r = full ? picture.rectFull : picture.rectClip;
  if (!(r == m_lastRect)) {
    reset();
    freeBuffers();
    m_lastRect = r;
  }
  return m_lastRect;
}

TcolorConverter& TimgFilter::converterFor(const Tpicture& picture) {
  // The height is compared rounded down to even, so 481 is matched against 480.
  if (!m_converter || m_converter->width() != picture.rectFull.dx ||
      m_converter->height() != (picture.rectFull.dy & ~1))
    m_converter = std::make_unique<TcolorConverter>(m_filter, picture.rectFull.dx, picture.rectFull.dy,
                                                    m_filter ? &m_filter->adjustCoeffs() : nullptr);
  return *m_converter;
}

bool TimgFilter::readPlanes(uint32_t wanted, const Tpicture& picture, Tpicture& out) {
  const uint32_t best = cspBestMatch(picture.csp, wanted) & CSP_MASK;
  if (!best) return false;
  out = picture;
  m_lastCsp = best;
  // A picture already in the chosen space is passed on without conversion, unless one of these
  // flags is set.
  if ((picture.csp & CSP_MASK) == best && !(picture.csp & (CSP_FLAG_PLANES_FROM_BASE | CSP_FLAG_SWAP_UV))) {
    out.normaliseBottomUp();
    return true;
  }
  // The converted pixels go into m_readBuffer, so the source need not be kept alive for them.
  out.keepAlive = nullptr;
  return out.convertTo(best, true, m_readBuffer, converterFor(picture));
}
