// The decoder's last picture filter before the conversion: enlarges the
// picture by the zoom and the margins of the picture settings, and blends
// the overlay's text layers into it.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "BlendKernels.h"
#include "TimgFilter.h"
#include "TimgFilterExpand.h"

class Tmixer : public TimgFilter {
 public:
  Tmixer(TffDecoderVideo* filter, int dx, int dy, uint32_t csp, bool rawInput);
  ~Tmixer() override;

  void configure(const Trect& full, const Trect& visible, const TvideoPreset* preset) override;
  bool process(Tpicture& picture, const TvideoPreset* preset) override;
  // One layer (bottom-up words, dx of them a row, `layerRows` rows) over the
  // rectangles listed, into a top-down picture of the output's colour space.
  void blendLayer(Tpicture& picture, const uint8_t* layer, int layerRows, const std::vector<RECT>& rects);
  // Zoom or margins changed: configure again at the next picture.
  void requestConfigure() { m_firstRun = true; }

  int dx() const { return m_dx; }
  int dy() const { return m_dy; }
  const ExpandTarget& target() const { return m_target; }

 private:
  int m_dx;
  int m_dy;
  int m_bytesPerPixel = 0;
  ExpandTarget m_target;
  bool m_firstRun = true;
  BlendKernel m_kernel;
  std::unique_ptr<TimgFilterExpand> m_expand;
};
