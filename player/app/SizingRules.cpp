/*
 * Geometry without state of its own: each function works on the rectangles and skin sizes handed
 * in. LimitSizingRect first enforces the smallest window, then peels the skin off to get the
 * picture area, fits that to the video, and puts the skin back on. Its zoom result tells the
 * caller the scale that goes with the new rectangle.
 */
#include "SizingRules.h"

#include <cstdlib>

namespace {

constexpr int kMinimumPictureWidth = 320;
constexpr int kMinimumPictureHeight = 240;
constexpr int kCompactHeight = 32;
constexpr int kSnapDistance = 10;
// The picture area is 2 pixels wider than the picture when the proportion is kept.
constexpr int kProportionSlack = 2;

enum SizingEdge : UINT {
  kEdgeLeft = 1,
  kEdgeRight = 2,
  kEdgeTop = 3,
  kEdgeTopLeft = 4,
  kEdgeTopRight = 5,
  kEdgeBottom = 6,
  kEdgeBottomLeft = 7,
  kEdgeBottomRight = 8,
};

enum WorkAreaEdge { kOnTop = 1, kOnLeft = 2, kOnBottom = 4, kOnRight = 8 };

// Everything to the right of the picture; the sizing and hit-test functions share it so that they
// agree on where the picture ends.
int RightExtra(const SizingFrame& f) {
  return f.metrics.right + f.channelButtonWidth + (f.docked ? kDockedChannelWidth : 0);
}

// Exact equality is enough here because SnapToWorkArea puts a near edge precisely on the work
// area's edge.
int EdgesOnWorkArea(const RECT& r, const RECT& work) {
  int mask = 0;
  if (r.top == work.top) mask |= kOnTop;
  if (r.left == work.left) mask |= kOnLeft;
  if (r.bottom == work.bottom) mask |= kOnBottom;
  if (r.right == work.right) mask |= kOnRight;
  return mask;
}

bool MovesLeft(UINT edge) { return edge == kEdgeLeft || edge == kEdgeTopLeft || edge == kEdgeBottomLeft; }
bool MovesTop(UINT edge) { return edge == kEdgeTop || edge == kEdgeTopLeft || edge == kEdgeTopRight; }

}  // namespace

SIZE MinimumWindowSize(const SizingFrame& f) {
  return SIZE{f.metrics.left + RightExtra(f) + kMinimumPictureWidth,
              f.metrics.top + f.metrics.bottom + kMinimumPictureHeight};
}

SizingZoom LimitSizingRect(UINT edge, RECT& rect, const SizingInput& in) {
  SizingZoom zoom;
  const int w = in.videoWidth;
  // The caption strip counts as part of the picture's height, for the proportion and for the zoom
  // alike.
  const int q = in.videoHeight + in.captionStripHeight;
  if (w == 0 || q == 0) return zoom;

  const SIZE minimum = MinimumWindowSize(in.frame);
  // The dragged side gives way, so the opposite edge stays where it is instead of the window being
  // pushed along.
  if (rect.right - rect.left < minimum.cx) {
    if (MovesLeft(edge)) rect.left = rect.right - minimum.cx;
    else rect.right = rect.left + minimum.cx;
  }
  if (rect.bottom - rect.top < minimum.cy) {
    if (MovesTop(edge)) rect.top = rect.bottom - minimum.cy;
    else rect.bottom = rect.top + minimum.cy;
  }
  // Taken after the minimum is enforced, since that may have moved an edge on or off the work
  // area.
  const int mask = EdgesOnWorkArea(rect, in.workArea);

  // The compact layout keeps the width limited above but has a fixed height. When neither the top
  // nor the bottom edge alone is dragged, a window standing on the bottom of the work area stays
  // there.
  if (in.layoutKind == kLayoutCompact) {
    if (edge == kEdgeTop || edge == kEdgeTopLeft || edge == kEdgeTopRight) rect.top = rect.bottom - kCompactHeight;
    else if (edge == kEdgeBottom) rect.bottom = rect.top + kCompactHeight;
    else if (mask & kOnBottom) rect.top = rect.bottom - kCompactHeight;
    else rect.bottom = rect.top + kCompactHeight;
    // zoom.changed is still false here, so the caller is told of no new scale.
    return zoom;
  }

  const FrameMetrics& m = in.frame.metrics;
  RECT area{rect.left + m.left, rect.top + m.top, rect.right - RightExtra(in.frame), rect.bottom - m.bottom};
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  if (in.keepProportion) {
    // For these edges the height leads and the width follows; for the others the width leads.
    if (edge == kEdgeTop || edge == kEdgeTopRight || edge == kEdgeBottom) {
      // A 1280 x 720 video without a strip at height 480 gives 853.3, rounded to 853, and the area
      // becomes 855 wide with the slack.
      const int newWidth = (int)((double)height * w / q + 0.5);
      // A window on the right edge of the work area grows to the left so as not to leave the
      // screen. A top-right drag keeps its left side fixed instead.
      if ((mask & kOnRight) && edge != kEdgeTopRight) area.left = area.right - newWidth - kProportionSlack;
      else area.right = area.left + newWidth + kProportionSlack;
    } else {
      int newHeight = q * (width - kProportionSlack) / w;
      // At the smallest width, 320, a 640 x 480 video gives 480 * 318 / 640 = 238, which is raised
      // to 240.
      if (newHeight < kMinimumPictureHeight) newHeight = kMinimumPictureHeight;
      if (edge == kEdgeTopLeft || (mask & kOnBottom)) area.top = area.bottom - newHeight;
      else area.bottom = area.top + newHeight;
    }
    height = area.bottom - area.top;
    // Both factors come from the height, so the slack in the width cannot distort the picture.
    zoom = SizingZoom{true, (float)height / q, (float)height / q};
  } else {
    if (width < kMinimumPictureWidth) area.right = area.left + kMinimumPictureWidth;
    if (height < kMinimumPictureHeight) area.bottom = area.top + kMinimumPictureHeight;
    // Without the proportion each axis gets its own scale, and the picture fills the area.
    zoom = SizingZoom{true, (float)(area.right - area.left) / w, (float)(area.bottom - area.top) / q};
  }
  // The same margins as were taken off to get the area, so only the fitting above changes the
  // window.
  rect = RECT{area.left - m.left, area.top - m.top, area.right + RightExtra(in.frame), area.bottom + m.bottom};
  return zoom;
}

void SnapToWorkArea(RECT& r, const RECT& work) {
  // Each snap moves the whole window, so the size stays; the later edges win.
  if (std::abs(r.top - work.top) < kSnapDistance) OffsetRect(&r, 0, work.top - r.top);
  if (std::abs(r.left - work.left) < kSnapDistance) OffsetRect(&r, work.left - r.left, 0);
  if (std::abs(r.right - work.right) < kSnapDistance) OffsetRect(&r, work.right - r.right, 0);
  // Coming last, this wins over the top: a window taller than the work area but near both edges
  // ends up on the bottom one.
  if (std::abs(r.bottom - work.bottom) < kSnapDistance) OffsetRect(&r, 0, work.bottom - r.bottom);
}

bool DoubleClickTogglesFullScreen(POINT p, SIZE client, const SizingFrame& f, int fullScreenButtonLeft) {
  const RECT picture{f.metrics.left, f.metrics.top, client.cx - RightExtra(f), client.cy - f.metrics.bottom};
  const RECT topBar{0, 0, fullScreenButtonLeft, f.metrics.top};
  // PtInRect leaves out a rectangle's right and bottom edges, so a point at fullScreenButtonLeft
  // itself belongs to the button, not to the bar.
  return PtInRect(&picture, p) || PtInRect(&topBar, p);
}
