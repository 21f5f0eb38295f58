// Glyph outlines captured from GDI turned into anti-aliased coverage masks:
// nonzero scan conversion into spans at 8 (or 4) subsamples per pixel, an
// optional widening by a disc for the outline, and alpha blending of a colour
// through the masks into a 32-bit bottom-up DIB.
#pragma once

#include <cstdint>
#include <vector>

#include "base/wintypes.h"
#include "gdi/gdi.h"

class Rasterizer {
 public:
  // Both keys hold the scanline in their high half and x (span units) in the
  // low half, each biased so that keys sort by scanline, then by x. A span
  // covers [start, end).
  struct Span {
    uint64_t start;
    uint64_t end;
  };
  static constexpr uint32_t kKeyBias = 0x40000000;

  // Masks of 8 subsamples per pixel, or 4 when eightSubsamples is false.
  explicit Rasterizer(bool eightSubsamples = true) : m_eightSubsamples(eightSubsamples) {}
  virtual ~Rasterizer() = default;
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // A path bracket on dc whose outline replaces the captured path.
  bool BeginCapture(HDC dc);
  bool EndCapture(HDC dc);
  // A bracket whose outline, moved by (dx, dy), is added to the captured path;
  // discard drops the path captured so far first.
  void BeginPartialCapture(HDC dc, bool discard);
  bool EndPartialCapture(HDC dc, int dx, int dy);

  // The captured path to body spans (nonzero rule); the path is used up.
  // FALSE when there is no path or its edges cannot be held.
  bool ConvertToSpans();
  bool ConvertToSpans4x();
  // The widened spans: the body and everything within r span units of it.
  bool WidenSpans(int r);
  // Body and border coverage per pixel for a subsample phase; with widen the
  // masks grow by the widening radius on every side to hold the border.
  bool BuildMasks(int xPhase, int yPhase, bool widen);
  bool BuildMasks4x(int xPhase, int yPhase, bool widen);
  // Blends one pass at subsample position (x, y) into target, clipped to clip.
  // colours holds 0xAARRGGBB words (AA = opacity) in pairs with the first mask
  // column they apply from: {colour, 0xFFFFFFFF} colours every pixel, else the
  // pairs run until a first column of 0xFFFFFFFF. alphaMask, when given,
  // holds one byte per target pixel, bmWidth a row, top row first. body and
  // border choose the coverage: body alone, border alone (border minus body)
  // or both (the border, which holds the body). Returns the touched rectangle.
  RECT DrawMasks(const BITMAP* target, const RECT* clip, const BYTE* alphaMask, int x, int y, const DWORD* colours,
                 bool body, bool border) const;

  bool HasPath() const { return !m_pathPoints.empty(); }
  const std::vector<Span>& BodySpans() const { return m_bodySpans; }
  const std::vector<Span>& WidenedSpans() const { return m_widenedSpans; }
  int MaskWidth() const { return m_maskWidth; }
  int MaskHeight() const { return m_maskHeight; }
  // Coverage of mask pixel (column, row): 64 is full.
  BYTE BodyCoverage(int column, int row) const { return m_masks[2 * (row * m_maskWidth + column)]; }
  BYTE BorderCoverage(int column, int row) const { return m_masks[2 * (row * m_maskWidth + column) + 1]; }

 protected:
  struct Edge {
    uint32_t next;   // index of the next edge of the scanline, 0 = end
    int32_t value;   // x (span units) * 2, + 1 for an edge going down
  };
  struct ScanlineEdges {
    uint32_t first;
    uint32_t count;
  };

  void AddLineEdges(int x0, int y0, int x1, int y1);
  void AddCurveEdges(int firstPoint);
  void GrowEdgeBuffer(size_t capacity);
  void MergeShiftedSpans(std::vector<Span>& target, const std::vector<Span>& source, int dx, int dy);
  void FreePath();
  void FreeMasks();

  // Path walk state.
  bool m_firstPointSet = false;
  POINT m_firstPoint{0, 0};
  POINT m_lastPoint{0, 0};
  // The captured path, as GetPath gives it.
  std::vector<BYTE> m_pathTypes;
  std::vector<POINT> m_pathPoints;
  // The span area, in span units; 0 = empty.
  int m_width = 0;
  int m_height = 0;
  std::vector<Span> m_bodySpans;
  std::vector<Span> m_widenedSpans;
  std::vector<Span> m_mergeScratch;  // the merge's output, kept for its room
  int m_wideBorder = 0;
  std::vector<Edge> m_edges;  // index 0 is the end marker
  size_t m_nextFreeEdge = 0;
  std::vector<ScanlineEdges> m_scanlines;
  std::vector<BYTE> m_masks;  // per pixel: body, then border coverage
  int m_maskWidth = 0;
  int m_maskHeight = 0;
  int m_pathOffsetX = 0;
  int m_pathOffsetY = 0;
  int m_maskOffsetX = 0;
  int m_maskOffsetY = 0;
  const bool m_eightSubsamples;

 private:
  // shift 3 for 8 subsamples, 2 for 4.
  bool ConvertToSpans(int shift);
  // Ends dc's bracket and appends its path moved by (dx, dy).
  bool TakePath(HDC dc, int dx, int dy);
  // Sets the mask geometry for the phases and zeroes the masks; the phases
  // grow by the border when widening. shift 3 for 8 subsamples, 2 for 4.
  // FALSE when the masks cannot be held.
  bool PrepareMasks(int shift, int& xPhase, int& yPhase, bool widen);
  // Hands every span that lies inside the masks to add, with its mask row's
  // bytes of the layer (0 body, 1 border) and its x range.
  template <typename AddCoverage>
  void AccumulateSpans(const std::vector<Span>& spans, int xPhase, int yPhase, int shift, int layer, AddCoverage add);
};
