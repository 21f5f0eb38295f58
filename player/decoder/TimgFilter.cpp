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

TcolorConverter& TimgFilter::converterFor(int slot, const Tpicture& picture) {
  std::unique_ptr<TcolorConverter>& c = m_converters[slot];
  if (!c || c->width() != picture.rectFull.dx || c->height() != (picture.rectFull.dy & ~1))
    c = std::make_unique<TcolorConverter>(m_filter, picture.rectFull.dx, picture.rectFull.dy,
                                          m_filter ? &m_filter->adjustCoeffs() : nullptr);
  return *c;
}

bool TimgFilter::readPlanes(uint32_t wanted, const Tpicture& picture, Tpicture& out) {
  const uint32_t best = cspBestMatch(picture.csp, wanted) & CSP_MASK;
  if (!best) return false;
  out = picture;
  m_lastCsp = best;
  if ((picture.csp & CSP_MASK) == best && !(picture.csp & (CSP_FLAG_PLANES_FROM_BASE | CSP_FLAG_SWAP_UV))) {
    out.normaliseBottomUp();
    return true;
  }
  out.keepAlive = nullptr;
  return out.convertTo(best, true, m_readBuffer, converterFor(0, picture));
}

bool TimgFilter::writablePlanes(uint32_t wanted, Tpicture& picture) {
  const uint32_t best = cspBestMatch(picture.csp, wanted) & CSP_MASK;
  if (!best) return false;
  m_lastCsp = best;
  const bool sameFormat =
      (picture.csp & CSP_MASK) == best && !(picture.csp & (CSP_FLAG_PLANES_FROM_BASE | CSP_FLAG_SWAP_UV));
  if (!sameFormat) {
    const Tpicture source = picture;
    picture.keepAlive = nullptr;
    return picture.convertTo(best, true, m_writeBuffer, converterFor(1, source));
  }
  picture.normaliseBottomUp();
  bool anyReadOnly = false;
  for (int i = 0; i < picture.planeCount; ++i) anyReadOnly |= picture.readOnly[i];
  if (!anyReadOnly) return true;
  const Tpicture source = picture;
  if (!picture.allocate(best, true, m_writeBuffer)) return false;
  for (int i = 0; i < picture.planeCount; ++i) {
    const size_t bytes = size_t(picture.rectFull.dx >> picture.shiftX[i]) * size_t(picture.bytesPerPixel);
    const int rows = picture.rectFull.dy >> picture.shiftY[i];
    Tpicture::copyRows(picture.data[i], picture.stride[i], source.data[i], source.stride[i], bytes, rows);
  }
  picture.keepAlive = nullptr;
  return true;
}
