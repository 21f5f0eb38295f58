// Where the X server has a window now, whoever put it there.
#pragma once

#include <SDL.h>

#include <optional>

#include "base/wintypes.h"

namespace pelko::display {

// The window's own rectangle (inside any window manager's frame) on the
// screen, as the server has it at this moment; none while it is unmapped, or
// for a window that is not an X11 one.
std::optional<RECT> X11WindowRectNow(SDL_Window* window);

}  // namespace pelko::display
