/*
 * Enlarges pictures through an expand filter and draws 32-bit layers into them with a row kernel.
 * process() hands the picture to the expand filter, whose target configure() computes at the first
 * picture that needs it and again after requestConfigure(). blendLayer() works apart from that: it
 * depends on the layer size given to the constructor and on the colour space of the picture it is
 * handed.
 */
#include "Tmixer.h"

#include <algorithm>

#include "ColorSpace.h"
#include "SizeFit.h"
#include "TvideoPreset.h"

namespace {
// Indices into the margin array; configure() fills it in this same order, so the two must change
// together.
enum { kExpandLeft, kExpandRight, kExpandTop, kExpandBottom, kCropTop, kCropBottom, kCropLeft, kCropRight };

bool wantsExpansion(const TvideoPreset* preset) {
  return preset && (preset->subtitles.zoomPercent != 0 || preset->expansionNeeded);
}
}  // namespace

Tmixer::Tmixer(TffDecoderVideo* filter, int dx, int dy, uint32_t csp, bool)
    : TimgFilter(filter, nullptr), m_dx(dx), m_dy(dy & ~1), m_kernel(blendKernelFor(csp)) {
  m_bytesPerPixel = m_kernel.bytesPerPixel;
}

Tmixer::~Tmixer() = default;

void Tmixer::configure(const Trect& full, const Trect&, const TvideoPreset* preset) {
  if (!wantsExpansion(preset)) return;
  if (!m_expand) m_expand = std::make_unique<TimgFilterExpand>(m_filter, nullptr);
  const int z = preset->subtitles.zoomPercent;
  const int W = full.dx, H = full.dy;
  const TexpandSettings& e = preset->expand;
  const int m[8] = {e.expandLeft, e.expandRight, e.expandTop, e.expandBottom,
                    e.cropTop,    e.cropBottom,  e.cropLeft,  e.cropRight};
  std::copy(std::begin(m), std::end(m), m_target.margins);
  m_target.width = (std::max(W, H) + 15) & ~15;
  // The zoom percentage counts before and after the margins, in whole numbers: 480 rows at 10
  // percent without margins become 528, then 580.
  int height = H + H * z / 100;
  height += m[kExpandTop] + m[kExpandBottom] - m[kCropTop] - m[kCropBottom];
  height = (height + height * z / 100) & ~1;
  m_target.height = height;
  m_target.width += m[kExpandLeft] + m[kExpandRight] - m[kCropLeft] - m[kCropRight];
  m_target.noMargins = std::all_of(std::begin(m), std::end(m), [](int v) { return v == 0; });
  m_target.targetSet = true;
  m_expand->setTarget(m_target);
}

bool Tmixer::process(Tpicture& picture, const TvideoPreset* preset) {
  if (!wantsExpansion(preset)) return true;
  // The early return above leaves m_firstRun set, so the target is computed from the first picture
  // that is really expanded.
  if (m_firstRun) {
    configure(picture.rectFull, picture.rectClip, preset);
    if (m_expand) m_expand->reset();
    m_firstRun = false;
  }
  if (m_expand) m_expand->process(picture, preset);
  return true;
}

void Tmixer::blendLayer(Tpicture& picture, const uint8_t* layer, int layerRows, const std::vector<RECT>& rects) {
  m_kernel = blendKernelFor(picture.csp);
  m_bytesPerPixel = m_kernel.bytesPerPixel;
  if (!m_kernel.row || !layer) return;
  const int width = std::min(m_dx, picture.rectFull.dx);
  const int height = std::min({m_dy, layerRows, picture.rectFull.dy});
  const size_t layerRow = size_t(m_dx) * 4;
  for (const RECT& r : rects) {
    // The lower bound for `right` is `left`, so an inverted or outside rectangle ends up empty and
    // is skipped.
    const int left = std::clamp(int(r.left), 0, width), right = std::clamp(int(r.right), left, width);
    if (right <= left) continue;
    for (int y = std::max(int(r.top), 0); y < r.bottom && y < height; ++y) {
      uint8_t* dst = picture.data[0] + picture.stride[0] * y + ptrdiff_t(left) * m_bytesPerPixel;
      uint8_t* u = nullptr;
      uint8_t* v = nullptr;
      if (picture.planeCount == 3) {
        // Chroma is addressed at half the rows and columns: picture rows 6 and 7 both reach chroma
        // row 3.
        u = picture.data[1] + picture.stride[1] * (y >> 1) + (left >> 1);
        v = picture.data[2] + picture.stride[2] * (y >> 1) + (left >> 1);
      }
      // Bottom-up: row y is the layer's row layerRows - 1 - y, also where the
      // mixer leaves out an odd last row.
      const uint8_t* src = layer + layerRow * size_t(layerRows - 1 - y) + size_t(left) * 4;
      m_kernel.row(dst, u, v, src, right - left);
    }
  }
}
