// The screen position X gives with its pointer events, which SDL drops: SDL
// reports points in the window, and a window that moves while its events
// wait in the queue would place them wrongly on the screen.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include "base/wintypes.h"

namespace pelko::display {

struct X11PointerReport {
  enum class Kind { Motion, Button, DropPosition };
  Kind kind = Kind::Motion;
  POINT screen{};
  // Motion: the point SDL passes on for the same event. SDL gives presses,
  // releases and the wheel its last motion's point instead of theirs.
  POINT inWindow{};
};

// False for events that carry no pointer position.
bool X11ReadPointerReport(const SDL_SysWMmsg& message, X11PointerReport& report);

}  // namespace pelko::display
