// Which display shows the top-level windows: the headless framebuffers alone,
// or real windows as well through SDL. The choice is made once per process,
// when the first top-level window appears: PELKO_DISPLAY=sdl|headless forces
// it; otherwise SDL is tried when DISPLAY or WAYLAND_DISPLAY is set.
#pragma once

#include <vector>

#include "base/wintypes.h"

struct PelkoMonitorArea {
  RECT monitor;
  RECT work;
};

// True when real windows are shown (makes the choice on first call).
PELKO_API bool PelkoDisplayIsInteractive();
// Hooks for the window and drawing sides: a top-level window's pixels
// changed; the set, places, styles or shapes of top-level windows changed.
void PelkoDisplayNoteDamage(HWND window);
void PelkoDisplayNoteChange();
// The real display's monitors, primary first; false when headless.
bool PelkoDisplayMonitors(std::vector<PelkoMonitorArea>& monitors);
// Whether the desktop can minimise a top-level window: a desktop without a
// window manager has no place to minimise it into, unless the desktop itself
// reported it minimised. Always on the headless display.
bool PelkoDisplayCanMinimize(HWND topLevel);
// Whether the desktop may start its screen saver and power saving.
void PelkoDisplayAllowScreenSaver(bool allow);
