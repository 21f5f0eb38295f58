// SDL wakes a thread that waits for its events by sending a message through a
// connection of its own to the X server, from the thread that pushes the
// event. Pushed from a thread kept for it, no other thread meets that
// connection's loss: not the main one, which then closes the program, nor
// one the close waits for.
#pragma once

#include <SDL.h>

namespace pelko::display {

// Pushes an event of that type from the wake thread (started at the first
// call); returns at once.
void SdlPushFromWakeThread(Uint32 type);

}  // namespace pelko::display
