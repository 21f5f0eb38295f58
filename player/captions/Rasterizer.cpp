/*
 * Turns text outlines recorded as a GDI path into antialiased coverage masks and blends them into
 * a 32-bit bitmap. A capture pair collects path points, ConvertToSpans flattens them into sorted
 * horizontal spans, WidenSpans grows those into the border, BuildMasks weighs the covered
 * subsamples per pixel, and DrawMasks blends the result with a colour list. The steps hand their
 * results on through members, so they have to run in this order, and converting uses up the path.
 * The 4x variants work with 4 subsamples a pixel instead of 8.
 */
#include "Rasterizer.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Paths beyond this many units in any direction, and masks of more pixels,
// are refused: no caption word comes near them (a thousand characters at 24
// pixels are 1.5M units and 1.5M pixels).
constexpr int64_t kMaxPathCoordinate = int64_t{1} << 24;
constexpr int64_t kMaxMaskPixels = int64_t{1} << 24;
constexpr size_t kInitialEdges = 2048;
constexpr DWORD kEndOfColours = 0xFFFFFFFF;

// The scanline sits in the high half and x in the low half, so comparing keys orders spans by row
// and then by column. The bias keeps slightly negative values, which widening can produce, from
// wrapping above the others or borrowing from the scanline half.
uint64_t SpanKey(int scanline, int x) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(scanline) + Rasterizer::kKeyBias) << 32) |
         (static_cast<uint32_t>(x) + Rasterizer::kKeyBias);
}
int KeyX(uint64_t key) { return static_cast<int>(static_cast<uint32_t>(key) - Rasterizer::kKeyBias); }
int KeyScanline(uint64_t key) { return static_cast<int>(static_cast<uint32_t>(key >> 32) - Rasterizer::kKeyBias); }

// The colour of mask column column, false when no pair of the list reaches it.
bool ColourAt(const DWORD* colours, int column, DWORD* colour) {
  if (colours[1] == kEndOfColours) {
    *colour = colours[0];
    return true;
  }
  // Entries are pairs of a colour and its first column, and the last pair reached wins: with A
  // from 0 and B from 10, column 5 gets A and column 12 gets B.
  bool found = false;
  for (const DWORD* pair = colours; pair[1] != kEndOfColours; pair += 2) {
    if (static_cast<int64_t>(pair[1]) <= column) {
      *colour = pair[0];
      found = true;
    }
  }
  return found;
}

}  // namespace

bool Rasterizer::BeginCapture(HDC dc) {
  FreePath();
  return BeginPath(dc) != FALSE;
}

bool Rasterizer::EndCapture(HDC dc) { return TakePath(dc, 0, 0); }

void Rasterizer::BeginPartialCapture(HDC dc, bool discard) {
  if (discard) FreePath();
  BeginPath(dc);
}

bool Rasterizer::EndPartialCapture(HDC dc, int dx, int dy) { return TakePath(dc, dx, dy); }

bool Rasterizer::TakePath(HDC dc, int dx, int dy) {
  CloseFigure(dc);
  if (!EndPath(dc)) {
    AbortPath(dc);
    return false;
  }
  const int count = GetPath(dc, nullptr, nullptr, 0);
  if (count < 0) {
    AbortPath(dc);
    return false;
  }
  if (count == 0) return true;
  // Partial captures append, so a failure rolls back to this size and keeps the points taken
  // earlier.
  const size_t old = m_pathPoints.size();
  try {
    m_pathPoints.resize(old + count);
    m_pathTypes.resize(old + count);
  } catch (const std::bad_alloc&) {
    m_pathPoints.resize(old);
    m_pathTypes.resize(old);
    AbortPath(dc);
    return false;
  }
  if (GetPath(dc, m_pathPoints.data() + old, m_pathTypes.data() + old, count) != count) {
    m_pathPoints.resize(old);
    m_pathTypes.resize(old);
    AbortPath(dc);
    return false;
  }
  for (size_t i = old; i < m_pathPoints.size(); ++i) {
    m_pathPoints[i].x += dx;
    m_pathPoints[i].y += dy;
  }
  return true;
}

void Rasterizer::GrowEdgeBuffer(size_t capacity) { m_edges.resize(capacity); }

void Rasterizer::AddLineEdges(int x0, int y0, int x1, int y1) {
  // A gap to the previous point is bridged first. The inner call starts at m_lastPoint, so it does
  // not recurse again.
  if (m_lastPoint.x != x0 || m_lastPoint.y != y0) AddLineEdges(m_lastPoint.x, m_lastPoint.y, x0, y0);
  if (!m_firstPointSet) {
    m_firstPoint = POINT{x0, y0};
    m_firstPointSet = true;
  }
  m_lastPoint = POINT{x1, y1};
  if (y1 == y0) return;
  int down = 1;
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    down = 0;
  }
  // Scanline iy samples the row 8 iy + 4; the edge covers rows [y0, y1).
  int first = (((y0 + 3) & ~7) + 4) >> 3;
  // An edge from row 4 to row 12 gives first 0 and last 0: row 4 is sampled and row 12 is left to
  // the edge that continues there, so a shared corner counts once.
  const int last = std::min((y1 - 5) >> 3, static_cast<int>(m_scanlines.size()) - 1);
  if (first < 0) first = 0;
  if (first > last) return;
  // Slope and accumulator are 16.16 fixed point in span units of 8 path units. For a line from (0,
  // 0) to (64, 64) the slope is 65536 and the accumulator starts at 32768, half a unit at row 4,
  // which rounds to x = 1 on scanline 0.
  const int64_t slope = (static_cast<int64_t>(x1 - x0) << 16) / (y1 - y0);
  int64_t accumulator = (static_cast<int64_t>(x0) << 13) + ((slope * (8 * first + 4 - y0)) >> 3);
  const size_t needed = static_cast<size_t>(last - first + 1);
  while (m_edges.size() - m_nextFreeEdge < needed) GrowEdgeBuffer(m_edges.size() * 2);
  for (int iy = first; iy <= last; ++iy) {
    const int x = static_cast<int>((accumulator + 0x8000) >> 16);
    Edge& edge = m_edges[m_nextFreeEdge];
    // Bit 0 keeps the direction below x, so sorting the values sorts by position. The links are
    // indices and not pointers, so they survive a growing buffer.
    edge.value = x * 2 + down;
    edge.next = m_scanlines[iy].first;
    m_scanlines[iy].first = static_cast<uint32_t>(m_nextFreeEdge++);
    ++m_scanlines[iy].count;
    accumulator += slope;
  }
}

void Rasterizer::AddCurveEdges(int firstPoint) {
  const POINT* p = &m_pathPoints[firstPoint];
  double c[4][2];
  for (int axis = 0; axis < 2; ++axis) {
    const double p0 = axis ? p[0].y : p[0].x, p1 = axis ? p[1].y : p[1].x;
    const double p2 = axis ? p[2].y : p[2].x, p3 = axis ? p[3].y : p[3].x;
    c[3][axis] = -p0 + 3 * p1 - 3 * p2 + p3;
    c[2][axis] = 3 * p0 - 6 * p1 + 3 * p2;
    c[1][axis] = -3 * p0 + 3 * p1;
    c[0][axis] = p0;
  }
  // A step that keeps the flattening error near one path unit.
  const double bound = std::max(std::fabs(2 * c[2][0]) + std::fabs(6 * c[3][0]),
                                std::fabs(2 * c[2][1]) + std::fabs(6 * c[3][1]));
  // The bound covers the second derivative, and a chord over a step h strays by at most h * h *
  // bound / 8 on an axis. A bound of 800 gives a step of 0.1, about ten lines; up to 8 one line is
  // enough.
  const double step = bound > 8 ? std::sqrt(8 / bound) : 1.0;
  if (!m_firstPointSet) {
    m_firstPoint = m_lastPoint = POINT{static_cast<int>(c[0][0]), static_cast<int>(c[0][1])};
    m_firstPointSet = true;
  }
  for (double t = 0; t < 1; t += step) {
    const int x = static_cast<int>(c[0][0] + t * (c[1][0] + t * (c[2][0] + t * c[3][0])));
    const int y = static_cast<int>(c[0][1] + t * (c[1][1] + t * (c[2][1] + t * c[3][1])));
    AddLineEdges(m_lastPoint.x, m_lastPoint.y, x, y);
  }
  // The sum of the coefficients is the end point, so the curve meets the next segment wherever the
  // loop stopped.
  AddLineEdges(m_lastPoint.x, m_lastPoint.y, static_cast<int>(c[0][0] + c[1][0] + c[2][0] + c[3][0]),
               static_cast<int>(c[0][1] + c[1][1] + c[2][1] + c[3][1]));
}

bool Rasterizer::ConvertToSpans() { return ConvertToSpans(3); }
bool Rasterizer::ConvertToSpans4x() { return ConvertToSpans(2); }

// An offset counts 8 path units at shift 3 and 4 at shift 2, while a span unit is 8 path units in
// both cases. False means no path, one out of range, or no memory.
bool Rasterizer::ConvertToSpans(int shift) {
  m_bodySpans.clear();
  m_widenedSpans.clear();
  m_width = m_height = 0;
  m_pathOffsetX = m_pathOffsetY = 0;
  if (m_pathPoints.empty()) return false;

  int minX = m_pathPoints[0].x, maxX = minX, minY = m_pathPoints[0].y, maxY = minY;
  for (const POINT& p : m_pathPoints) {
    minX = std::min<int>(minX, p.x);
    maxX = std::max<int>(maxX, p.x);
    minY = std::min<int>(minY, p.y);
    maxY = std::max<int>(maxY, p.y);
  }
  if (std::max(std::llabs(minX), std::llabs(maxX)) > kMaxPathCoordinate ||
      std::max(std::llabs(minY), std::llabs(maxY)) > kMaxPathCoordinate) {
    FreePath();
    return false;
  }
  const int unitMask = (8 << shift) - 1;
  // The offset is rounded down to a multiple of 8 and taken out of the points, so they start near
  // zero: with shift 3 and minX 150 the offset is 16, the points move by 128 and the smallest
  // becomes 22.
  m_pathOffsetY = (minY >> shift) & ~7;
  m_pathOffsetX = (minX >> shift) & ~7;
  for (POINT& p : m_pathPoints) {
    p.x -= minX & ~unitMask;
    p.y -= (1 << shift) * m_pathOffsetY;
  }
  if (((maxX + 7) >> shift) < m_pathOffsetX || ((maxY + 7) >> shift) < m_pathOffsetY) {
    m_pathOffsetX = m_pathOffsetY = 0;
    FreePath();
    return true;
  }

  try {
    m_width = ((maxX + 7) >> shift) - m_pathOffsetX + 1;
    m_height = ((maxY + 7) >> shift) - m_pathOffsetY + 1;
    m_edges.assign(kInitialEdges, Edge{0, 0});
    // Edge 0 stays unused, because index 0 ends a scanline's list.
    m_nextFreeEdge = 1;
    m_scanlines.assign(m_height, ScanlineEdges{0, 0});
    m_firstPointSet = false;
    m_firstPoint = m_lastPoint = POINT{0, 0};

    // A figure is closed by a line back to its first point.
    bool sawMoveTo = false;
    auto closeFigure = [&] {
      if (sawMoveTo && m_firstPointSet && (m_lastPoint.x != m_firstPoint.x || m_lastPoint.y != m_firstPoint.y))
        AddLineEdges(m_lastPoint.x, m_lastPoint.y, m_firstPoint.x, m_firstPoint.y);
    };
    const size_t count = m_pathPoints.size();
    for (size_t i = 0; i < count; ++i) {
      const POINT p = m_pathPoints[i];
      switch (m_pathTypes[i] & ~PT_CLOSEFIGURE) {
        case PT_LINETO: {
          const POINT from = i > 0 ? m_pathPoints[i - 1] : m_lastPoint;
          AddLineEdges(from.x, from.y, p.x, p.y);
          break;
        }
        case PT_BEZIERTO:
          if (i > 0 && i + 2 < count) AddCurveEdges(static_cast<int>(i - 1));
          i += 2;
          break;
        case PT_MOVETO:
          closeFigure();
          m_firstPointSet = false;
          m_lastPoint = p;
          sawMoveTo = true;
          break;
        default:
          break;
      }
    }
    closeFigure();
    FreePath();

    m_bodySpans.reserve(m_nextFreeEdge / 2);
    std::vector<int> values;
    // Going down the scanlines with sorted edges leaves m_bodySpans in key order, which
    // MergeShiftedSpans relies on.
    for (int s = 0; s < m_height; ++s) {
      values.clear();
      for (uint32_t e = m_scanlines[s].first; e != 0; e = m_edges[e].next) values.push_back(m_edges[e].value);
      std::sort(values.begin(), values.end());
      // Nonzero rule: a span runs while the edges crossed do not cancel out.
      int winding = 0, start = 0;
      // Edges down at 2, down at 5, up at 9 and up at 12 give one span from 2 to 12, so
      // overlapping strokes merge. Down at 2, up at 5, down at 9 and up at 12 give two spans with
      // a hole between.
      for (int value : values) {
        if (winding == 0) start = value >> 1;
        winding += (value & 1) ? 1 : -1;
        if (winding == 0) {
          const int end = value >> 1;
          if (end > start) m_bodySpans.push_back(Span{SpanKey(s, start), SpanKey(s, end)});
        }
      }
    }
  } catch (const std::bad_alloc&) {
    FreePath();
    m_bodySpans.clear();
    m_width = m_height = 0;
    m_edges = {};
    m_scanlines = {};
    return false;
  }
  m_edges = {};
  m_scanlines = {};
  return true;
}

void Rasterizer::MergeShiftedSpans(std::vector<Span>& target, const std::vector<Span>& source, int dx, int dy) {
  // A negative dy works through wraparound: -1 becomes 0xFFFFFFFF00000000, and adding it lowers
  // the scanline half by one.
  const uint64_t down = static_cast<uint64_t>(static_cast<int64_t>(dy)) << 32;
  // Widening merges once per scanline of the disc: the two buffers take
  // turns instead of a new one each time.
  std::vector<Span>& merged = m_mergeScratch;
  merged.clear();
  merged.reserve(target.size() + source.size());
  auto take = [&merged](const Span& span) {
    // Spans that overlap or touch become one, so that no subsample is counted twice in the masks.
    if (!merged.empty() && span.start <= merged.back().end)
      merged.back().end = std::max(merged.back().end, span.end);
    else
      merged.push_back(span);
  };
  size_t t = 0, s = 0;
  while (t < target.size() || s < source.size()) {
    if (s < source.size()) {
      const Span moved{source[s].start - dx + down, source[s].end + dx + down};
      if (t >= target.size() || moved.start < target[t].start) {
        take(moved);
        ++s;
        continue;
      }
    }
    take(target[t++]);
  }
  target.swap(merged);
}

bool Rasterizer::WidenSpans(int r) {
  if (r < 0) r = 0;
  try {
    for (int dy = -r; dy <= r; ++dy) {
      // The half width of a disc at this row: for r = 4 it is 4 at dy 0, 3 at dy 2 and 0 at dy 4.
      // The body, moved by dy and stretched by dx, joins what m_widenedSpans already holds, which
      // ConvertToSpans emptied.
      const int dx = static_cast<int>(std::sqrt(static_cast<double>(r * r - dy * dy)) + 0.5);
      MergeShiftedSpans(m_widenedSpans, m_bodySpans, dx, dy);
    }
  } catch (const std::bad_alloc&) {
    m_widenedSpans.clear();
    return false;
  }
  m_wideBorder = r;
  return true;
}

bool Rasterizer::PrepareMasks(int shift, int& xPhase, int& yPhase, bool widen) {
  m_maskOffsetX = m_pathOffsetX - xPhase;
  m_maskOffsetY = m_pathOffsetY - yPhase;
  // A border rounded up to a multiple of 8 moves the body by whole pixels, so its phase inside a
  // pixel stays as it was: 3 becomes 8, one pixel at shift 3 and two at shift 2.
  m_wideBorder = (m_wideBorder + 7) & ~7;
  int w = m_width + xPhase, h = m_height + yPhase;
  if (widen) {
    m_maskOffsetX -= m_wideBorder;
    m_maskOffsetY -= m_wideBorder;
    w += 2 * m_wideBorder;
    h += 2 * m_wideBorder;
    xPhase += m_wideBorder;
    yPhase += m_wideBorder;
  }
  const int64_t pixels = static_cast<int64_t>(((w + 7) >> shift) + 1) * (((h + 7) >> shift) + 1);
  if (pixels > kMaxMaskPixels) return false;
  try {
    // Two bytes a pixel, body coverage first and border coverage second, zeroed because the spans
    // add to them.
    m_masks.assign(2 * static_cast<size_t>(pixels), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_maskWidth = ((w + 7) >> shift) + 1;
  m_maskHeight = ((h + 7) >> shift) + 1;
  return true;
}

template <typename AddCoverage>
void Rasterizer::AccumulateSpans(const std::vector<Span>& spans, int xPhase, int yPhase, int shift, int layer,
                                 AddCoverage add) {
  for (const Span& span : spans) {
    const int x1 = KeyX(span.start) + xPhase, x2 = KeyX(span.end) + xPhase;
    const int row = (KeyScanline(span.start) + yPhase) >> shift;
    // A span that would leave the mask is dropped whole. One column on the right stays spare
    // because addBorder also touches column x2 >> 2, which lies one further when x2 is a multiple
    // of 4.
    if (row < 0 || row >= m_maskHeight || x1 < 0 || ((x2 - 1) >> shift) + 1 >= m_maskWidth) continue;
    add(&m_masks[2 * static_cast<size_t>(row) * m_maskWidth + layer], x1, x2);
  }
}

bool Rasterizer::BuildMasks(int xPhase, int yPhase, bool widen) {
  FreeMasks();
  if (m_width == 0 || m_height == 0) return true;
  if (!PrepareMasks(3, xPhase, yPhase, widen)) return false;
  // Each scanline adds the subsamples it covers: a full pixel reaches 64.
  auto add = [](BYTE* bytes, int x1, int x2) {
    // A span from 5 to 18 adds 3, 8 and 2 to pixels 0, 1 and 2, in sum its length of 13.
    const int first = x1 >> 3, last = (x2 - 1) >> 3;
    if (first == last) {
      bytes[2 * first] += x2 - x1;
      return;
    }
    bytes[2 * first] += (first + 1) * 8 - x1;
    for (int c = first + 1; c < last; ++c) bytes[2 * c] += 8;
    bytes[2 * last] += x2 - 8 * last;
  };
  if (widen) AccumulateSpans(m_widenedSpans, xPhase, yPhase, 3, 1, add);
  AccumulateSpans(m_bodySpans, xPhase, yPhase, 3, 0, add);
  return true;
}

bool Rasterizer::BuildMasks4x(int xPhase, int yPhase, bool widen) {
  FreeMasks();
  if (m_width == 0 || m_height == 0) return true;
  if (!PrepareMasks(2, xPhase, yPhase, widen)) return false;
  // The border weighs 14 a full pixel and scanline but 2 a subsample of a
  // partly covered one: a full border pixel reaches 56.
  auto addBorder = [](BYTE* bytes, int x1, int x2) {
    const int first = x1 >> 2, last = x2 >> 2;
    if (first == last) {
      bytes[2 * first] += (x2 - x1) * 2;
      return;
    }
    bytes[2 * first] += ((first + 1) * 4 - x1) * 2;
    for (int c = first + 1; c < last; ++c) bytes[2 * c] += 14;
    bytes[2 * last] += (x2 - 4 * last) * 2;
  };
  auto addBody = [](BYTE* bytes, int x1, int x2) {
    // A span from 5 to 18 adds 12, 16, 16 and 8 to pixels 1 to 4, which is 4 a subsample, so four
    // full scanlines reach 64.
    const int first = x1 >> 2, last = (x2 - 1) >> 2;
    if (first == last) {
      bytes[2 * first] += (x2 - x1) * 4;
      return;
    }
    bytes[2 * first] += ((first + 1) * 4 - x1) * 4;
    for (int c = first + 1; c < last; ++c) bytes[2 * c] += 16;
    bytes[2 * last] += (x2 - 4 * last) * 4;
  };
  if (widen) AccumulateSpans(m_widenedSpans, xPhase, yPhase, 2, 1, addBorder);
  AccumulateSpans(m_bodySpans, xPhase, yPhase, 2, 0, addBody);
  return true;
}

RECT Rasterizer::DrawMasks(const BITMAP* target, const RECT* clip, const BYTE* alphaMask, int x, int y,
                           const DWORD* colours, bool body, bool border) const {
  RECT drawn{0, 0, 0, 0};
  if (!colours || !target || !target->bmBits || target->bmBitsPixel != 32 || (!body && !border) || m_masks.empty())
    return drawn;
  const RECT bounds{0, 0, target->bmWidth, target->bmHeight};
  RECT area = bounds;
  if (clip && !IntersectRect(&area, &bounds, clip)) return drawn;
  int left, top;
  if (m_eightSubsamples) {
    left = (m_maskOffsetX + x + 4) >> 3;
    top = (m_maskOffsetY + y + 4) >> 3;
  } else {
    // The path offsets count half span units at 4 subsamples: halved, or a
    // run that starts with blanks would stand that far right again.
    left = ((m_pathOffsetX >> 1) + (m_maskOffsetX - m_pathOffsetX) + x + 4) >> 2;
    top = ((m_maskOffsetY >> 1) + y - 8) >> 2;
  }
  const RECT masks{left, top, left + m_maskWidth, top + m_maskHeight};
  if (!IntersectRect(&drawn, &masks, &area)) return RECT{0, 0, 0, 0};
  for (int row = drawn.top; row < drawn.bottom; ++row) {
    auto* pixels = reinterpret_cast<BYTE*>(target->bmBits) +
                   static_cast<ptrdiff_t>(target->bmHeight - row - 1) * target->bmWidthBytes;
    const BYTE* coverage = &m_masks[2 * (static_cast<size_t>(row - top) * m_maskWidth + (drawn.left - left))];
    for (int column = drawn.left; column < drawn.right; ++column, coverage += 2) {
      // The widened mask includes the body, so it serves for both together, and the difference
      // leaves the ring around the letters.
      const int s = body && border ? coverage[1] : body ? coverage[0] : coverage[1] - coverage[0];
      DWORD colour;
      if (!ColourAt(colours, column - left, &colour)) continue;
      // Full coverage is 64, so at opacity 255 the product shifted by 6 is 255. An alpha mask is
      // indexed by target pixel and adds a second factor with 64 as its full value, hence the
      // shift by 12.
      const int opacity = static_cast<int>(colour >> 24);
      // Only the low 8 bits count, so a border pass over a body byte above
      // the border byte wraps to a large value.
      int a = alphaMask ? (s * alphaMask[static_cast<size_t>(row) * target->bmWidth + column] * opacity) >> 12
                        : (s * opacity) >> 6;
      a &= 0xFF;
      // With a at 0 the colour stays exactly as it is; with 255 one part in 256 of the old value
      // remains.
      const int ia = 256 - a;
      BYTE* p = pixels + 4 * column;
      p[0] = static_cast<BYTE>((p[0] * ia + (colour & 0xFF) * a) >> 8);
      p[1] = static_cast<BYTE>((p[1] * ia + ((colour >> 8) & 0xFF) * a) >> 8);
      p[2] = static_cast<BYTE>((p[2] * ia + ((colour >> 16) & 0xFF) * a) >> 8);
      p[3] = static_cast<BYTE>((p[3] * ia) >> 8);
    }
  }
  return drawn;
}

void Rasterizer::FreePath() {
  m_pathPoints = {};
  m_pathTypes = {};
}

void Rasterizer::FreeMasks() {
  m_masks = {};
  m_maskWidth = m_maskHeight = 0;
}
