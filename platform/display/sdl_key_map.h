// SDL's key positions (scancodes) as the virtual keys of a US keyboard.
#pragma once

#include <SDL.h>

#include "base/wintypes.h"

namespace pelko::display {

struct MappedKey {
  UINT virtualKey = 0;  // 0: the key has none and is dropped
  bool extended = false;
};

// numLock: the state of Num Lock, which turns the numpad's digits into the
// editing and arrow keys when off.
MappedKey MapSdlScancode(SDL_Scancode scancode, bool numLock);

}  // namespace pelko::display
