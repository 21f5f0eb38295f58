// A value-type region over pixman (layer-internal): regions, clip regions
// and the visible area of a DC all use it.
#pragma once

#include <pixman.h>

#include <vector>

#include "base/wintypes.h"

namespace pelko::gdi {

class RegionData {
 public:
  RegionData() { pixman_region32_init(&region_); }
  RegionData(int left, int top, int right, int bottom) {
    if (right > left && bottom > top)
      pixman_region32_init_rect(&region_, left, top, right - left, bottom - top);
    else
      pixman_region32_init(&region_);
  }
  RegionData(const RegionData& other) {
    pixman_region32_init(&region_);
    pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other.region_));
  }
  RegionData& operator=(const RegionData& other) {
    if (this != &other) pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other.region_));
    return *this;
  }
  ~RegionData() { pixman_region32_fini(&region_); }

  static RegionData FromRects(const std::vector<RECT>& rects);

  pixman_region32_t* get() { return &region_; }
  const pixman_region32_t* get() const { return &region_; }

  bool Empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region_)); }
  bool Contains(int x, int y) const {
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&region_), x, y, nullptr);
  }
  RECT Box() const;
  std::vector<RECT> Rects() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;

  void Intersect(const RegionData& other) { pixman_region32_intersect(&region_, &region_, const_cast<pixman_region32_t*>(other.get())); }
  void Unite(const RegionData& other) { pixman_region32_union(&region_, &region_, const_cast<pixman_region32_t*>(other.get())); }
  void Subtract(const RegionData& other) { pixman_region32_subtract(&region_, &region_, const_cast<pixman_region32_t*>(other.get())); }
  void IntersectRect(int left, int top, int right, int bottom);
  void Translate(int dx, int dy) { pixman_region32_translate(&region_, dx, dy); }

 private:
  pixman_region32_t region_;
};

// Scan conversion shared by polygon regions and filled polygons: the pixels
// whose centres lie inside, under the ALTERNATE or WINDING rule.
RegionData PolygonToRegion(const POINT* points, const int* counts, int polygons, int fillMode);
// The pixels whose centres lie inside the ellipse inscribed in the box.
RegionData EllipseToRegion(int left, int top, int right, int bottom);

}  // namespace pelko::gdi
