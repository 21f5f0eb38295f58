/*
 * Builds pixman regions from rectangles, polygons and ellipses, and reads regions back as RECT
 * values. Both scan converters work row by row: they collect spans one pixel high and hand them to
 * FromRects, which builds the final region. Right and bottom edges are exclusive throughout, so a
 * span or box without extent adds nothing.
 */
#include "gdi/region_data.h"

#include <algorithm>
#include <cmath>

#include "gdi/dc.h"
#include "gdi/regions.h"

namespace pelko::gdi {

RegionData RegionData::FromRects(const std::vector<RECT>& rects) {
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(rects.size());
  for (const RECT& r : rects)
    if (r.right > r.left && r.bottom > r.top) boxes.push_back({r.left, r.top, r.right, r.bottom});
  // The constructor has already initialised this region, so it must be finished before init_rects
  // initialises it again.
  RegionData result;
  // init_rects sorts and merges boxes that overlap or arrive in any order.
  pixman_region32_fini(result.get());
  pixman_region32_init_rects(result.get(), boxes.data(), static_cast<int>(boxes.size()));
  return result;
}

RECT RegionData::Box() const {
  if (Empty()) return RECT{0, 0, 0, 0};
  const pixman_box32_t* box = pixman_region32_extents(const_cast<pixman_region32_t*>(&region_));
  return RECT{box->x1, box->y1, box->x2, box->y2};
}

std::vector<RECT> RegionData::Rects() const {
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region_), &count);
  std::vector<RECT> rects;
  rects.reserve(count);
  for (int i = 0; i < count; ++i) rects.push_back(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  return rects;
}

int RegionData::Complexity() const {
  const int count = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&region_));
  return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void RegionData::IntersectRect(int left, int top, int right, int bottom) {
  // Reversed edges must be caught here, because pixman takes the width and height as unsigned
  // numbers.
  if (right <= left || bottom <= top) {
    pixman_region32_clear(&region_);
    return;
  }
  pixman_region32_intersect_rect(&region_, &region_, left, top, right - left, bottom - top);
}

RegionData PolygonToRegion(const POINT* points, const int* counts, int polygons, int fillMode) {
  struct Edge { double x0, y0, x1, y1; int dir; };
  std::vector<Edge> edges;
  int top = INT32_MAX, bottom = INT32_MIN;
  const POINT* p = points;
  for (int k = 0; k < polygons; ++k) {
    const int n = counts[k];
    for (int i = 0; i < n; ++i) {
      const POINT& a = p[i];
      // The modulo joins the last point to the first, so callers need not repeat the starting
      // point.
      const POINT& b = p[(i + 1) % n];
      top = std::min<int>(top, a.y);
      bottom = std::max<int>(bottom, a.y);
      if (a.y == b.y) continue;
      if (a.y < b.y) edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y), 1});
      else edges.push_back({double(b.x), double(b.y), double(a.x), double(a.y), -1});
    }
    p += n;
  }
  std::vector<RECT> rects;
  struct Crossing { double x; int dir; };
  std::vector<Crossing> crossings;
  for (int y = top; y < bottom; ++y) {
    // Vertices are whole numbers, so a row centre never falls exactly on one and no vertex is
    // counted twice.
    const double cy = y + 0.5;
    crossings.clear();
    for (const Edge& e : edges) {
      if (cy < e.y0 || cy >= e.y1) continue;
      crossings.push_back({e.x0 + (cy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      // For two nested squares drawn in the same direction, WINDING sums 1, 2, 1 and fills the
      // inner one; ALTERNATE counts 1, 2, 3 and leaves a hole at 2.
      winding += fillMode == WINDING ? crossings[i].dir : 1;
      const bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
      if (!inside) continue;
      // Pixel x is inside when its centre x + 0.5 lies in [left, right).
      const int x0 = static_cast<int>(std::ceil(crossings[i].x - 0.5));
      // Crossings at 2.5 and 5.5 give x0 = 2 and x1 = 5, which covers pixels 2, 3 and 4.
      const int x1 = static_cast<int>(std::ceil(crossings[i + 1].x - 0.5));
      if (x1 > x0) rects.push_back(RECT{x0, y, x1, y + 1});
    }
  }
  return RegionData::FromRects(rects);
}

RegionData EllipseToRegion(int left, int top, int right, int bottom) {
  std::vector<RECT> rects;
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  if (rx <= 0 || ry <= 0) return RegionData();
  for (int y = top; y < bottom; ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    if (dy * dy > 1) continue;
    // In a 4 x 4 box, row 0 has dy = -0.75 and half of about 1.32, giving pixels 1 and 2; row 1
    // spans 0 to 4.
    const double half = rx * std::sqrt(1 - dy * dy);
    const int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
    const int x1 = static_cast<int>(std::ceil(cx + half - 0.5));
    if (x1 > x0) rects.push_back(RECT{x0, y, x1, y + 1});
  }
  return RegionData::FromRects(rects);
}

}  // namespace pelko::gdi
