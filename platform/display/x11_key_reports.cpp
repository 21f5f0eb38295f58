#include "display/x11_key_reports.h"

#include <X11/Xlib.h>

namespace pelko::display {

bool X11ReadKeyReport(const SDL_SysWMmsg& message, X11KeyReport& report) {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message.msg.x11.event;
  if (event.type != KeyPress && event.type != KeyRelease) return false;
  // The state is the one before the event; Alt is Mod1 in the keymaps X servers start with.
  report = {(event.xkey.state & ShiftMask) != 0, (event.xkey.state & ControlMask) != 0,
            (event.xkey.state & Mod1Mask) != 0};
  return true;
}

}  // namespace pelko::display
