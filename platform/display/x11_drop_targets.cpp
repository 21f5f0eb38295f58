/*
 * Adds or removes the XdndAware property that drag sources look for on a window, and does nothing
 * for windows outside X11.
 */
#include "display/x11_drop_targets.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pelko::display {

namespace {

// The XDND version SDL says it speaks.
constexpr long kXdndVersion = 5;

}  // namespace

void X11TakeDrops(SDL_Window* window, bool takes) {
  SDL_SysWMinfo info;
  // SDL requires the version to be filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Atom aware = XInternAtom(display, "XdndAware", False);
  if (takes)
    XChangeProperty(display, info.info.x11.window, aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&kXdndVersion), 1);
  else
    XDeleteProperty(display, info.info.x11.window, aware);
  // Sends the change now instead of leaving it in Xlib's buffer.
  XFlush(display);
}

}  // namespace pelko::display
