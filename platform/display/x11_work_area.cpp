#include "display/x11_work_area.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "display/x11_properties.h"
#include "display/x11_window_manager.h"

namespace pelko::display {

namespace {

bool X11DisplayOf(SDL_Window* window, Display*& display) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  return true;
}

// The running manager's work area of the current desktop, in root coordinates.
std::optional<RECT> ManagerWorkArea(SDL_Window* any, Display* display) {
  // A manager that ended may leave its work area on the root.
  if (!X11KnownManager(any).runs) return std::nullopt;
  const Window root = DefaultRootWindow(display);
  const std::vector<long> areas = X11PropertyValues(display, root, "_NET_WORKAREA", XA_CARDINAL);
  const std::vector<long> current = X11PropertyValues(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
  if (areas.size() < 4) return std::nullopt;
  // Any client may write the index: Xlib widens the 32-bit CARDINAL to a
  // signed long, so 0xFFFFFFFF arrives as -1. One the list lacks means the first.
  size_t desktop = current.size() == 1 ? (size_t)(uint32_t)current[0] : 0;
  if (desktop >= areas.size() / 4) desktop = 0;
  const long* a = &areas[4 * desktop];
  return RECT{(LONG)a[0], (LONG)a[1], (LONG)(a[0] + a[2]), (LONG)(a[1] + a[3])};
}

}  // namespace

bool X11ReadWorkAreas(SDL_Window* any, std::vector<PelkoMonitorArea>& monitors) {
  Display* display = nullptr;
  if (!X11DisplayOf(any, display)) return false;
  const std::optional<RECT> published = ManagerWorkArea(any, display);
  for (PelkoMonitorArea& m : monitors) {
    m.work = m.monitor;
    if (!published) continue;
    const RECT part{std::max(m.monitor.left, published->left), std::max(m.monitor.top, published->top),
                    std::min(m.monitor.right, published->right), std::min(m.monitor.bottom, published->bottom)};
    // A monitor the published area misses (it spans the primary alone) keeps its whole rectangle.
    if (part.right > part.left && part.bottom > part.top) m.work = part;
  }
  return true;
}

bool X11WorkAreaMayHaveChanged(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message.msg.x11.event;
  if (event.type != PropertyNotify) return false;
  Display* display = event.xproperty.display;
  if (event.xproperty.window != DefaultRootWindow(display)) return false;
  const Atom atom = event.xproperty.atom;
  for (const char* name : {"_NET_WORKAREA", "_NET_CURRENT_DESKTOP"})
    if (atom == XInternAtom(display, name, True)) return true;
  return false;
}

}  // namespace pelko::display
