// Blending one row of an overlay layer into a picture row. Layer pixels are
// B, G, R, A words with A = 255 transparent and 0 opaque; for YUV outputs
// each pair holds (U, Y0, -, A0)(V, Y1, -, A1).
#pragma once

#include <cstdint>

// dst: the picture row at the rectangle's left edge; u, v: its chroma rows
// (planar 4:2:0 only); width in pixels.
typedef void (*BlendRow)(uint8_t* dst, uint8_t* u, uint8_t* v, const uint8_t* layer, int width);

struct BlendKernel {
  BlendRow row = nullptr;
  int bytesPerPixel = 0;
};

// The kernel for an output colour space; no row for one without a blend.
BlendKernel blendKernelFor(uint32_t csp);
