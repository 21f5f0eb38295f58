/*
 * Copies a picture, cropped if needed, onto a black canvas at least as large as the target.
 * place() works out the canvas size, the source offset and the landing position once; process()
 * reuses them until reset(), so a changed target or picture size needs a reset() to count.
 */
#include "TimgFilterExpand.h"

#include <algorithm>

#include "ColorSpace.h"
#include "IQuarn.h"
#include "TffDecoderVideo.h"
#include "TfilterChain.h"

namespace {
enum { kExpandLeft, kExpandRight, kExpandTop, kExpandBottom, kCropTop, kCropBottom, kCropLeft, kCropRight };
}

void TimgFilterExpand::place(const Tpicture& picture, bool inputFlip) {
  const int pw = picture.rectFull.dx, ph = picture.rectFull.dy;
  const int* m = m_target.margins;
  m_width = std::max(pw, m_target.width);
  m_height = std::max(ph, m_target.height);
  if (ph < m_height) {
    m_skipY = 0;
    m_copyHeight = ph;
  } else {
    // Crop margins count only when the picture fills the height: 576 rows with margins of 16 and
    // 16 leave 544, read from row 16.
    m_skipY = m[kCropTop];
    m_copyHeight = std::max(ph - m[kCropTop] - m[kCropBottom], 0);
  }
  if (pw < m_width) {
    m_skipX = 0;
    m_copyWidth = pw;
    // Centred: 640 columns on a canvas of 720 start at column 40.
    m_copyX = (m_width - pw) / 2;
  } else {
    m_skipX = m[kCropLeft];
    m_copyWidth = std::max(pw - m[kCropLeft] - m[kCropRight], 0);
    m_copyX = m[kExpandLeft];
  }
  m_copyY = m[kExpandTop];
  if ((picture.csp & CSP_FLAG_VFLIP) && !inputFlip) m_copyY = m_height - m_copyHeight - m[kExpandTop];
  // Keeps the copy inside the canvas and on even coordinates, since a plane with halved chroma
  // cannot start at an odd pixel: 41 becomes 40.
  m_copyX = std::clamp(m_copyX, 0, m_width - std::min(m_copyWidth, m_width)) & ~1;
  m_copyY = std::clamp(m_copyY, 0, m_height - std::min(m_copyHeight, m_height)) & ~1;
  m_copyWidth = std::min(m_copyWidth, m_width - m_copyX);
  m_copyHeight = std::min(m_copyHeight, m_height - m_copyY);
  m_placed = true;
  if (m_chain) m_chain->requestBorderClear();
}

bool TimgFilterExpand::process(Tpicture& picture, const TvideoPreset*) {
  if (picture.rectFull.dx == m_target.width && picture.rectFull.dy == m_target.height && m_target.targetSet)
    return false;
  if (!m_placed) place(picture, m_filter && m_filter->GetInputFlip() != 0);
  Tpicture source = picture;
  source.normaliseBottomUp();
  const uint32_t csp = source.csp & CSP_MASK;
  Tpicture target = source;
  // The canvas gets its memory from m_writeBuffer, so it must not carry the source's keepAlive
  // along.
  target.keepAlive = nullptr;
  target.rectFull = target.rectClip = Trect{0, 0, m_width, m_height, source.rectFull.sarNum, source.rectFull.sarDen};
  if (!target.allocate(csp, true, m_writeBuffer)) return false;
  // Black everywhere, then the picture over it: the borders stay black.
  target.fillBlack(target.rectFull);
  for (int i = 0; i < target.planeCount; ++i) {
    const int bpp = target.bytesPerPixel;
    // The plane's shift scales the count: 720 columns at shift 1 are 360 samples.
    const size_t bytes = size_t(m_copyWidth >> target.shiftX[i]) * size_t(bpp);
    const int rows = m_copyHeight >> target.shiftY[i];
    uint8_t* dst = target.data[i] + target.stride[i] * (m_copyY >> target.shiftY[i]) +
                   ptrdiff_t(m_copyX >> target.shiftX[i]) * bpp;
    const uint8_t* src = source.data[i] + source.stride[i] * (m_skipY >> source.shiftY[i]) +
                         ptrdiff_t(m_skipX >> source.shiftX[i]) * bpp;
    Tpicture::copyRows(dst, target.stride[i], src, source.stride[i], bytes, rows);
  }
  // From here on the picture points into m_writeBuffer, so that buffer must stay in place while
  // the picture is in use.
  picture = std::move(target);
  return true;
}
