// The picture's place in the main window and the window sizes that hold it,
// as plain geometry for the screen modes, the zoom and the work-area edges.
#pragma once

#include <windows.h>

#include <array>

#include "FrameMetrics.h"

struct VideoLayoutInput {
  int screenMode;            // 0 normal, 1 maximised, 2 and 3 full screen
  int width;                 // client size
  int height;
  FrameMetrics margins;
  bool channelListShown;     // the docked channel window takes the right 241 pixels
  bool captionsOn;           // the caption strip lies under the picture
  int captionStripHeight;
  float scale;
  int pictureWidth;
  int pictureHeight;
  bool keepProportion;
};

// The picture rectangle in client coordinates; empty while the picture has
// no size (nothing to fit).
RECT ComputePictureRect(const VideoLayoutInput& input);

// The four bands of area around the picture (above, below, left, right; an
// empty picture leaves the whole area above).
std::array<RECT, 4> BandsAroundPicture(const RECT& area, const RECT& picture);

// The scale that fits the picture and the caption strip into height less the
// bars; the current scale when there is nothing to fit.
float FitScale(int height, const FrameMetrics& margins, int captionStripHeight, int pictureHeight, float current);

// The room the skin takes around the picture in a normal window.
SIZE SkinExtraSize(const FrameMetrics& margins, bool channelListShown);

// The picture area for a zoom of x by y: at least 320 wide (the height grows
// by the same factor); 320 x 240 when there is no picture and no video.
// x or y of 0 count as 1; with keep proportion and the natural shape x
// follows y.
SIZE ZoomPictureArea(int pictureWidth, int pictureHeight, float x, float y, bool keepProportion, bool naturalShape,
                     bool hasVideo);

// Work-area edges a rectangle touches: 1 top, 2 left, 4 bottom, 8 right; 0
// when it lies more than 10 pixels away from the work area.
int TouchedWorkAreaEdges(const RECT& rect, const RECT& workArea);

// The window resized to size from its top-left corner, keeping its right or
// bottom edge where edges (TouchedWorkAreaEdges) say it touches them.
RECT ResizeKeepingEdges(const RECT& window, SIZE size, int edges);
