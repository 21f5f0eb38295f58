#include "display/x11_window_geometry.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace pelko::display {

std::optional<RECT> X11WindowRectNow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, xwindow, &attributes) || attributes.map_state != IsViewable)
    return std::nullopt;
  // Under a window manager the window lies in its frame: its own x and y are
  // within the frame, so the place comes from the root's view of it.
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, xwindow, attributes.root, 0, 0, &x, &y, &child)) return std::nullopt;
  return RECT{x, y, x + attributes.width, y + attributes.height};
}

}  // namespace pelko::display
