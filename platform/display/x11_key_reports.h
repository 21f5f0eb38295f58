// The modifiers X had down at a key event. SDL keeps its own from the
// keyboard as it is when it reads the queue (it looks again when the pointer
// enters a window), which may be ahead of key events still waiting in the
// queue: a chord typed while a window moves under the pointer would reach
// the layer with its modifier let go before its key.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace pelko::display {

struct X11KeyReport {
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// False for events other than key presses and releases.
bool X11ReadKeyReport(const SDL_SysWMmsg& message, X11KeyReport& report);

}  // namespace pelko::display
