/*
 * Reads and sets a window's geometry through its X handle instead of SDL's own record of it.
 * X11WindowRectNow waits for the server's answers and gives nothing when one of them fails.
 * X11AskSizeOnly returns true once the resize is sent, which does not mean that the window has the
 * size yet.
 */
#include "display/x11_window_geometry.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
  // Right and bottom lie just past the window: 640 by 480 at 100,50 gives 100, 50, 740, 530.
  return RECT{x, y, x + attributes.width, y + attributes.height};
}

bool X11AskSizeOnly(SDL_Window* window, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE) == 0) {
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    // The hints already set are read first, so that only the size limits change when they are
    // written back.
    XGetWMNormalHints(display, xwindow, hints, &supplied);
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    hints->flags |= PMinSize | PMaxSize;
    XSetWMNormalHints(display, xwindow, hints);
    XFree(hints);
  }
  XResizeWindow(display, xwindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(display);
  return true;
}

}  // namespace pelko::display
