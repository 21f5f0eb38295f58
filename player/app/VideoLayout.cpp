/*
 * Works out where the picture goes in the client area and how large the window must be to hold it,
 * from the arguments alone and with no state kept. ComputePictureRect takes the bars, strips and
 * captions that apply off the client area, then Fit places the picture in what is left.
 * TouchedWorkAreaEdges yields the bit mask that ResizeKeepingEdges takes, so the bit values of the
 * two must agree.
 */
#include "VideoLayout.h"

#include <algorithm>


namespace {

// The picture fitted into area, centred, or stretched over it.
RECT Fit(const RECT& area, int pictureWidth, int pictureHeight, bool keepProportion) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return RECT{};
  if (!keepProportion) return area;
  const int areaWidth = area.right - area.left;
  const int areaHeight = area.bottom - area.top;
  // The smaller of the two scales, in integers so that the limiting side
  // fills its room exactly.
  int w = areaWidth;
  int h = areaHeight;
  // Cross-multiplying compares the two scales without division, in 64 bits so that the products
  // cannot overflow. For 1920 x 1080 in 800 x 600, 1152000 exceeds 864000, so the width limits: h
  // = 1080 * 800 / 1920 = 450, with 75 pixels left above and below.
  if (static_cast<long long>(areaHeight) * pictureWidth <= static_cast<long long>(areaWidth) * pictureHeight)
    w = static_cast<int>(static_cast<long long>(pictureWidth) * areaHeight / pictureHeight);
  else
    h = static_cast<int>(static_cast<long long>(pictureHeight) * areaWidth / pictureWidth);
  const int left = area.left + (areaWidth - w) / 2;
  const int top = area.top + (areaHeight - h) / 2;
  return RECT{left, top, left + w, top + h};
}

}  // namespace

RECT ComputePictureRect(const VideoLayoutInput& in) {
  const RECT client{0, 0, in.width, in.height};
  // Mode 3 fills the whole client area, whatever the proportion and caption settings or the
  // picture's size.
  if (in.screenMode == 3) return client;
  const FrameMetrics& m = in.margins;
  RECT area = in.screenMode == 2 ? client
                                 : RECT{m.left, m.top,
                                        in.width - m.right - kChannelStripWidth -
                                            (in.channelListShown ? kDockedChannelWidth : 0),
                                        in.height - m.bottom};
  // Full screen too: the captions are drawn under the picture, and without
  // the strip there they would fall off the screen.
  if (in.captionsOn) area.bottom -= static_cast<int>(in.captionStripHeight * in.scale);
  if (area.right < area.left || area.bottom < area.top) return RECT{};
  return Fit(area, in.pictureWidth, in.pictureHeight, in.keepProportion);
}

std::array<RECT, 4> BandsAroundPicture(const RECT& area, const RECT& picture) {
  RECT inner{};
  if (!IntersectRect(&inner, &area, &picture)) return {area, RECT{}, RECT{}, RECT{}};
  // The upper and lower bands take the full width and the side bands only the picture's height, so
  // no two bands overlap at the corners.
  return {RECT{area.left, area.top, area.right, inner.top}, RECT{area.left, inner.bottom, area.right, area.bottom},
          RECT{area.left, inner.top, inner.left, inner.bottom}, RECT{inner.right, inner.top, area.right, inner.bottom}};
}

float FitScale(int height, const FrameMetrics& margins, int captionStripHeight, int pictureHeight, float current) {
  const int content = captionStripHeight + pictureHeight;
  if (pictureHeight <= 0 || content <= 0) return current;
  return float(height - margins.top - margins.bottom) / float(content);
}

SIZE SkinExtraSize(const FrameMetrics& m, bool channelListShown) {
  return SIZE{m.left + m.right + kChannelStripWidth + (channelListShown ? kDockedChannelWidth : 0), m.top + m.bottom};
}

SIZE ZoomPictureArea(int pictureWidth, int pictureHeight, float x, float y, bool keepProportion, bool naturalShape,
                     bool hasVideo) {
  if (x == 0) x = 1.0f;
  if (y == 0) y = 1.0f;
  if (keepProportion && naturalShape) x = y;
  int width = static_cast<int>(pictureWidth * x);
  int height = static_cast<int>(pictureHeight * y);
  // A narrow picture is widened with its height in step: 160 x 120 becomes 320 x 240. A width of 0
  // stays out of this branch, which divides by it.
  if (width >= 1 && width < 320) {
    height = static_cast<int>(double(height) * 320 / width);
    width = 320;
  }
  if ((width <= 0 || height <= 0) && !hasVideo) return SIZE{320, 240};
  return SIZE{std::max(width, 0), std::max(height, 0)};
}

int TouchedWorkAreaEdges(const RECT& r, const RECT& work) {
  // The 10-pixel margin only rules out rectangles lying apart from the work area; an edge counts
  // as touched when its coordinate is equal. A rectangle with its top level with the work area's
  // but 50 pixels to the right of it gives 0, not 1.
  const RECT near{r.left - 10, r.top - 10, r.right + 10, r.bottom + 10};
  if (near.right <= work.left || near.left >= work.right || near.bottom <= work.top || near.top >= work.bottom)
    return 0;
  int edges = 0;
  if (r.top == work.top) edges |= 1;
  if (r.left == work.left) edges |= 2;
  if (r.bottom == work.bottom) edges |= 4;
  if (r.right == work.right) edges |= 8;
  return edges;
}

RECT ResizeKeepingEdges(const RECT& window, SIZE size, int edges) {
  RECT out{window.left, window.top, window.left + size.cx, window.top + size.cy};
  // The top-left corner holds by default, so bits 1 and 2 need no branch, and the right edge wins
  // over the left when both are set. A window from 100 to 500 resized to 300 wide with bit 8 set
  // spans 200 to 500.
  if (edges & 8) {
    out.right = window.right;
    out.left = window.right - size.cx;
  }
  if (edges & 4) {
    out.bottom = window.bottom;
    out.top = window.bottom - size.cy;
  }
  return out;
}
