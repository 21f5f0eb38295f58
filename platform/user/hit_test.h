// Which window is under a screen point, and where on it (layer-internal).
#pragma once

#include <functional>
#include <vector>

#include "base/wintypes.h"

// The deepest visible window under the point, by rectangles and window
// regions. Windows in `skip` are passed over with all they hold; a disabled
// child gives the point to its parent.
HWND PelkoWindowAtPoint(POINT screen, const std::vector<HWND>& skip);
// The window a point goes to, and its hit code: `ask` gives the code of each
// window found under the point in turn, and one answering HTTRANSPARENT lets
// the point through to the windows beneath. The window is nullptr when none is
// left; the code is the last one given (HTCLIENT when none was asked).
struct PelkoPointTaker {
  HWND window = nullptr;
  int hit = 0;
};
PelkoPointTaker PelkoWindowTakingPoint(POINT screen, const std::function<int(HWND)>& ask);
// The hit-test code of a point for a frame lying between the window and
// client rectangles (all on the screen), as the window's style draws it.
int PelkoFrameHitTest(const RECT& window, const RECT& client, DWORD style, POINT screen);
// What DefWindowProc answers to WM_NCHITTEST: HTNOWHERE outside the window
// or its region, else the frame's code.
int PelkoDefaultHitTest(HWND window, POINT screen);
