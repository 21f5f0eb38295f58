// Which window is under a screen point, and where on it (layer-internal).
#pragma once

#include <vector>

#include "base/wintypes.h"

// The deepest visible window under the point, by rectangles and window
// regions. Windows in `skip` are passed over with all they hold; a disabled
// child gives the point to its parent.
HWND PelkoWindowAtPoint(POINT screen, const std::vector<HWND>& skip);
// The hit-test code of a point for a frame lying between the window and
// client rectangles (all on the screen), as the window's style draws it.
int PelkoFrameHitTest(const RECT& window, const RECT& client, DWORD style, POINT screen);
// What DefWindowProc answers to WM_NCHITTEST: HTNOWHERE outside the window
// or its region, else the frame's code.
int PelkoDefaultHitTest(HWND window, POINT screen);
