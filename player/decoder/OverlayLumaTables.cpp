/*
 * Fills the three product tables on the first call and returns them afterwards.
 */
#include "OverlayLumaTables.h"

const OverlayLumaTables& OverlayLumaTables::get() {
  static const OverlayLumaTables tables = [] {
    OverlayLumaTables t{};
    for (int i = 0; i < 256; ++i) t.r[i] = 16829 * i, t.g[i] = 33039 * i, t.b[i] = 6416 * i;
    return t;
  }();
  return tables;
}
