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
// Puts the window right behind `front` in the desktop's stacking order, or in
// front of every window when `front` is null. A window manager is asked
// (_NET_RESTACK_WINDOW) and may decline; without one the server restacks.
bool X11PlaceBehind(SDL_Window* window, SDL_Window* front);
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
