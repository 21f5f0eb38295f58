/*
 * Turns pointer positions at the window's border into resize zones and drags into new rectangles.
 * EdgeZoneAt yields a zone number, which EdgeZoneCursor maps to a cursor and DragEdgeZone to moved
 * edges and a sizing code. The functions keep no state, so the caller holds the zone and the
 * starting rectangle during a drag.
 */
#include "EdgeZones.h"

namespace {

constexpr double kCorner = 14;        // title-bar corners
constexpr double kBottomCorner = 17.5;  // control-bar corners, a little larger
constexpr int kBand = 7;               // side, top and bottom bands

bool Within(double v, double low, double high) { return low <= v && v <= high; }

}  // namespace

int EdgeZoneAt(POINT p, const RECT& w, int layoutKind) {
  // Doubles, because the bottom corner size has a fraction: with the bottom at 600 the corner
  // starts at 582.5, so y 583 is inside and 582 is not.
  const double x = p.x;
  const double y = p.y;
  int zone = kZoneNone;
  const bool leftBand = Within(x, w.left, w.left + kBand);
  const bool rightBand = Within(x, w.right - kBand, w.right);
  // Corners are tested before the bands because they overlap them; the other way round, the bands
  // would take part of each corner.
  if (Within(y, w.top, w.top + kCorner) && Within(x, w.left, w.left + kCorner)) {
    zone = kZoneTopLeft;
  } else if (Within(y, w.top, w.top + kCorner) && Within(x, w.right - kCorner, w.right)) {
    zone = kZoneTopRight;
  } else if (Within(y, w.bottom - kBottomCorner, w.bottom) && Within(x, w.left, w.left + kBottomCorner)) {
    zone = kZoneBottomLeft;
  } else if (Within(y, w.bottom - kBottomCorner, w.bottom) && Within(x, w.right - kBottomCorner, w.right)) {
    zone = kZoneBottomRight;
  } else if (layoutKind != 0 && Within(y, w.top, w.top + kBand)) {
    zone = leftBand ? kZoneTopLeft : rightBand ? kZoneTopRight : kZoneTop;
  } else if (Within(y, w.bottom - kBand, w.bottom)) {
    zone = leftBand ? kZoneBottomLeft : rightBand ? kZoneBottomRight : kZoneBottom;
  } else {
    zone = leftBand ? kZoneLeft : rightBand ? kZoneRight : kZoneNone;
  }
  // In the compact kind a corner hit becomes no zone and does not fall back to the side it
  // touches.
  if (layoutKind == 0 && zone != kZoneLeft && zone != kZoneRight) return kZoneNone;
  return zone;
}

LPCWSTR EdgeZoneCursor(int zone) {
  switch (zone) {
    case kZoneLeft:
    case kZoneRight:
      return IDC_SIZEWE;
    case kZoneTopLeft:
    case kZoneBottomRight:
      return IDC_SIZENWSE;
    case kZoneTopRight:
    case kZoneBottomLeft:
      return IDC_SIZENESW;
    case kZoneTop:
    case kZoneBottom:
      return IDC_SIZENS;
    default:
      return IDC_ARROW;
  }
}

bool DragEdgeZone(int zone, const RECT& start, int dx, int dy, RECT* moved, int* sizingEdge) {
  // Works from the starting rectangle, so dx and dy are the whole drag so far, not the last step.
  // Left 100 and right 500 with dx 20 on the left zone give left 120, width 380.
  RECT r = start;
  int edge = 0;
  switch (zone) {
    case kZoneLeft: r.left += dx; edge = WMSZ_LEFT; break;
    case kZoneRight: r.right += dx; edge = WMSZ_RIGHT; break;
    case kZoneTop:
      r.top += dy;
      // Returns before the outputs are written, so the caller must not read them after false.
      if (r.top < 0) return false;
      edge = WMSZ_TOP;
      break;
    case kZoneTopLeft: r.top += dy; r.left += dx; edge = WMSZ_TOPLEFT; break;
    case kZoneTopRight: r.top += dy; r.right += dx; edge = WMSZ_TOPRIGHT; break;
    case kZoneBottom: r.bottom += dy; edge = WMSZ_BOTTOM; break;
    case kZoneBottomLeft: r.bottom += dy; r.left += dx; edge = WMSZ_BOTTOMLEFT; break;
    case kZoneBottomRight: r.bottom += dy; r.right += dx; edge = WMSZ_BOTTOMRIGHT; break;
    // An unknown zone still succeeds, with the rectangle unchanged and edge 0.
    default: break;
  }
  *moved = r;
  *sizingEdge = edge;
  return true;
}
