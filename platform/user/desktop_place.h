// A move or size the desktop made to a top-level window, taken by the window
// (layer-internal; the display calls it).
#pragma once

#include <functional>

#include "base/wintypes.h"

// The desktop moved or sized the window itself (a window manager's placement,
// drag or keyboard move, a panel pushing it, another program's configure).
// On the platform the system then moves the window on the window's own
// thread: the window gets WM_WINDOWPOSCHANGING (where it may refuse the
// change), WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE, and GetWindowRect says
// where it is on the screen. Here that thread takes `rect`'s place if
// `moved` and its size if `sized` through SetWindowPos when it next reads
// its messages: what the desktop did not change stays as the window has it
// then, which may be newer. `taken` runs on it right after. Called from
// another thread; false when the window is gone.
bool PelkoTakeDesktopPlace(HWND window, const RECT& rect, bool moved, bool sized, std::function<void()> taken);
