// Random paths through the rasterizer: scan conversion, widening, masks at
// any phase and blending at any position into a small target, which nothing
// may overrun.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Rasterizer.h"

namespace {

class FuzzRasterizer : public Rasterizer {
 public:
  using Rasterizer::Rasterizer;
  void Add(POINT p, BYTE type) {
    m_pathPoints.push_back(p);
    m_pathTypes.push_back(type);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const bool eight = data[0] & 1;
  const int radius = (data[0] >> 1) % 24;
  const int xPhase = data[1] & 7, yPhase = (data[1] >> 3) & 7;
  const int x = static_cast<int8_t>(data[2]) * 4, y = static_cast<int8_t>(data[3]) * 4;
  const bool body = data[4] & 1, border = data[4] & 2;
  FuzzRasterizer r(eight);
  static const BYTE kTypes[4] = {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_LINETO | PT_CLOSEFIGURE};
  for (size_t i = 5; i + 4 < size; i += 5) {
    // Path units within a big caption word's reach (512 pixels at 8x).
    const int px = static_cast<int16_t>(data[i] | data[i + 1] << 8);
    const int py = static_cast<int16_t>(data[i + 2] | data[i + 3] << 8);
    r.Add(POINT{px, py}, kTypes[data[i + 4] & 3]);
  }
  if (!(eight ? r.ConvertToSpans() : r.ConvertToSpans4x())) return 0;
  if (!r.WidenSpans(radius)) return 0;
  if (!(eight ? r.BuildMasks(xPhase, yPhase, radius > 0) : r.BuildMasks4x(xPhase, yPhase, radius > 0))) return 0;
  std::vector<uint32_t> pixels(32 * 16, 0xFF000000);
  const BITMAP target{0, 32, 16, 32 * 4, 1, 32, pixels.data()};
  const std::vector<BYTE> alpha(32 * 16, data[4]);
  const DWORD colours[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  const RECT clip{2, 2, 30, 14};
  const RECT drawn = r.DrawMasks(&target, &clip, data[4] & 4 ? alpha.data() : nullptr, x, y, colours, body, border);
  if (drawn.left < 2 || drawn.top < 2 || drawn.right > 30 || drawn.bottom > 14) {
    if (drawn.right > drawn.left) __builtin_trap();
  }
  return 0;
}
