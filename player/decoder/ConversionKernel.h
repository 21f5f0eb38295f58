// The kernel table of the colour-space converter: which conversion serves a
// pair of colour spaces on a processor, and the conversions themselves.
#pragma once

#include "ColorKernels.h"

enum class KernelKind {
  None,
  PlaneCopy,           // same format, planes copied unchanged
  Planar420Copy,       // 4:2:0 copy that adjusts suitably sized and aligned rows
  Planar422To420,
  PlanarToPacked,      // 4:2:0 or 4:2:2 into packed 4:2:2
  Planar410ToYuy2,
  PlanarToRgb,         // 4:2:0 or 4:2:2 into RGB
  PackedTo420,
  PackedToPacked,
  PackedToRgb,
  RgbToPacked,
  RgbTo420,
  RgbToRgb,            // round trip through YUV
  Rgb16ToRgb,          // bit expansion
  Fields420ToYuy2,     // field-aware, not adjusted
  FieldsYuy2To420,
};

// Which columns of the kernel table apply.
struct ConverterCaps {
  bool sse;
  bool mmx;
  static ConverterCaps probe();
};

struct ConversionKernel {
  KernelKind kind = KernelKind::None;
  int chromaRowsPerLumaRow = 0;  // planar sources: 1 for 4:2:2, 2 for 4:2:0 (luma rows per chroma row)
  colormath::PackedOrder srcOrder{}, dstOrder{};
  RgbLayout srcRgb = RgbLayout::Bgrx32, dstRgb = RgbLayout::Bgrx32;

  // Masked codes; `interlaced` is the source's flag.
  static ConversionKernel choose(uint32_t src, uint32_t dst, bool interlaced, ConverterCaps caps);
  // Converts `rows` rows of `dx` pixels; `planeCount`, `rowBytes` serve plane copies.
  void run(const HotKernels& hot, const SrcPlanes& src, const DstPlanes& dst, int dx, int rows, uint32_t csp,
           const AdjustValues& a) const;
};

// Test hook: the table's columns without SSE or without MMX, until cleared.
void forceConverterCaps(ConverterCaps caps);
void clearConverterCapsOverride();
