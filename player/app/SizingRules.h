// The main window's own moving and sizing rules as plain geometry: the
// smallest window, the picture's proportions kept while an edge is dragged,
// snapping to the work area while moving, and where a double click toggles
// full screen.
#pragma once

#include <windows.h>

#include "FrameMetrics.h"

// The skin around the picture area.
struct SizingFrame {
  FrameMetrics metrics;
  int channelButtonWidth = 0;  // the channel-list button, 0 without one
  bool docked = false;         // the channel window takes 241 pixels on the right
};

// The smallest window: a picture area of 320 x 240 inside the skin.
SIZE MinimumWindowSize(const SizingFrame& frame);

struct SizingInput {
  int layoutKind = kLayoutVideo;
  bool keepProportion = true;
  int videoWidth = 0;
  int videoHeight = 0;
  int captionStripHeight = 0;
  SizingFrame frame;
  RECT workArea{};
};

struct SizingZoom {
  bool changed = false;
  float x = 1.0f;
  float y = 1.0f;
};

// WM_SIZING's rectangle for a drag of `edge` (1 left ... 8 bottom-right), in
// the normal screen mode; nothing happens without a video width or without a
// height to divide by (no picture height and no caption strip).
SizingZoom LimitSizingRect(UINT edge, RECT& rect, const SizingInput& input);

// A window moved to `rect` snaps onto each work-area edge nearer than 10 pixels.
void SnapToWorkArea(RECT& rect, const RECT& workArea);

// Whether a double click at a client point lies on the picture area or on the
// top bar left of the full-screen button.
bool DoubleClickTogglesFullScreen(POINT client, SIZE clientSize, const SizingFrame& frame, int fullScreenButtonLeft);
