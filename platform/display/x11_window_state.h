// What SDL does not offer for an X11 window: its shape and task-bar state.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "base/wintypes.h"

namespace pelko::display {

// False when the window is not an X11 window (native Wayland shows the whole
// rectangle).
bool X11SetShape(SDL_Window* window, const std::optional<std::vector<RECT>>& rects);
bool X11SetSkipTaskbar(SDL_Window* window, bool skip);
// Ends SDL's suspension of the X screen saver on the connection the window
// belongs to: SDL_EnableScreenSaver leaves it suspended when D-Bus never
// inhibited anything.
void X11ResumeScreenSaver(SDL_Window* window);

}  // namespace pelko::display
