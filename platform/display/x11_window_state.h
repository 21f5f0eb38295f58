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
// SDL wakes its event loop from other threads by sending an event to one of
// its windows; when that window has just been destroyed the server answers
// BadWindow, which Xlib's default handler turns into the end of the process.
// Installed once after SDL's video starts: that one error is ignored, any
// other goes to the handler that was there before.
void X11IgnoreEventsSentToGoneWindows();

}  // namespace pelko::display
