// The products of R, G and B with their luma weights (16829, 33039, 6416),
// built once for every overlay layer of the process.
#pragma once

#include <cstdint>

struct OverlayLumaTables {
  int32_t r[256];
  int32_t g[256];
  int32_t b[256];
  static const OverlayLumaTables& get();
};
