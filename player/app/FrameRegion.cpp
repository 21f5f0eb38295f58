/*
 * Builds the window's outline by joining the polygon between the frame's pieces with the opaque
 * pixels of the shaped pieces. A missing piece leaves its corner cut out, and the rest still
 * works.
 */
#include "FrameRegion.h"

#include <vector>

#include "FrameLayout.h"
#include "SkinRegions.h"

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);

// Adds the piece's opaque pixels, placed at (x, y), to the region.
void AddPiece(HRGN region, HBITMAP piece, int x, int y) {
  if (piece == nullptr) return;
  UniqueGdiObject<HRGN> shape(CreateSkinRegion(piece, kTransparent));
  if (!shape) return;
  // The shape is built at the bitmap's own origin, so it has to be moved before it is joined.
  OffsetRgn(shape.Get(), x, y);
  CombineRgn(region, region, shape.Get(), RGN_OR);
}

}  // namespace

UniqueGdiObject<HRGN> BuildFrameRegionFromPieces(int kind, int W, int H, const FrameMetrics& m,
                                                 const FrameShapePieces& pieces) {
  const std::vector<POINT> polygon = FrameRegionPolygon(kind, W, H, m);
  UniqueGdiObject<HRGN> region(CreatePolygonRgn(polygon.data(), static_cast<int>(polygon.size()), WINDING));
  if (!region) return region;
  if (kind == kLayoutCompact) {
    AddPiece(region.Get(), pieces.bottomLeft, 0, 0);
    AddPiece(region.Get(), pieces.bottomRight, W - m.bottomRight, 0);
  } else {
    AddPiece(region.Get(), pieces.topLeft, 0, 0);
    AddPiece(region.Get(), pieces.topRight, W - m.topRight, 0);
    AddPiece(region.Get(), pieces.bottomLeft, 0, H - m.bottom);
    AddPiece(region.Get(), pieces.bottomRight, W - m.bottomRight, H - m.bottom);
  }
  // The caller owns the region until it hands it to a window.
  return region;
}
