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
// Asks the window's size and nothing else. SDL's own size of a window of
// fixed size moves it too, back to the place SDL last read, which undoes a
// move by the desktop that SDL has not read yet. A window of fixed size
// names the size as its least and largest, or a window manager refuses it.
// False for a window that is not an X11 one.
bool X11AskSizeOnly(SDL_Window* window, int width, int height);

}  // namespace pelko::display
