// Whether a drag source may drop on a window: SDL marks each of its windows
// as an XDND target (XdndAware) and accepts every drop on it itself, so a
// window the layer holds off drops from stops being one; the source then
// shows the drop refused there and never drops.
#pragma once

#include <SDL.h>

namespace pelko::display {

void X11TakeDrops(SDL_Window* window, bool takes);

}  // namespace pelko::display
