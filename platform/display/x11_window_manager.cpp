#include "display/x11_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <mutex>
#include <string>

#include "display/x11_errors.h"
#include "display/x11_properties.h"

namespace pelko::display {

namespace {

struct Known {
  Display* display = nullptr;
  // The windows of the running manager that are watched for its end: the
  // owner of the manager selection and the window it names on the root.
  Window owner = None, named = None;
  X11Manager manager;
};

std::mutex g_lock;
// Kept past the end of main: the display thread still restacks then.
Known& g_known = *new Known;

bool DisplayOf(SDL_Window* window, Display*& display) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  return true;
}

// The window a manager names as its own on the root; None when none does.
Window NamedWindow(Display* display) {
  const std::vector<long> named =
      X11PropertyValues(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return named.size() == 1 ? (Window)named[0] : None;
}

// The screen's manager selection (WM_S<n>), which a manager holds from
// before it says anything on the root until its end: one that replaces
// another takes it before the other goes.
Atom ManagerSelection(Display* display) {
  const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
  return XInternAtom(display, name.c_str(), False);
}

// Whether the window names itself as the root names it: one killed leaves
// its manager's properties on the root, and a window that went names nothing.
bool NamesItself(Display* display, Window named) {
  X11ErrorTrap trap(display);
  const std::vector<long> own = X11PropertyValues(display, named, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return own.size() == 1 && (Window)own[0] == named;
}

// Asks for the window's end; None when it went already.
Window Watched(Display* display, Window window) {
  if (window == None) return None;
  X11ErrorTrap trap(display);
  XSelectInput(display, window, StructureNotifyMask);
  return trap.Caught() ? None : window;
}

// Reads the manager and watches its windows for its end.
Known Read(Display* display) {
  Known read{display};
  read.owner = Watched(display, XGetSelectionOwner(display, ManagerSelection(display)));
  const Window named = NamedWindow(display);
  if (named != None && NamesItself(display, named)) read.named = Watched(display, named);
  read.manager.runs = read.owner != None || read.named != None;
  if (read.named == None) return read;
  const Atom restack = XInternAtom(display, "_NET_RESTACK_WINDOW", False);
  for (long supported : X11PropertyValues(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM))
    read.manager.restacks = read.manager.restacks || (Atom)supported == restack;
  return read;
}

// Added to what SDL asks of the root on its connection: its property
// changes (the work area's too) and the manager selection's new owner's
// announcement (MANAGER, sent as a structure event).
void FollowRoot(Display* display) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XSelectInput(display, root, attributes.your_event_mask | PropertyChangeMask | StructureNotifyMask);
}

}  // namespace

X11Manager X11KnownManager(SDL_Window* any) {
  Display* display = nullptr;
  if (!DisplayOf(any, display)) return X11Manager{true, false};
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_known.display == display) return g_known.manager;
  }
  X11FollowManager(any);
  std::lock_guard<std::mutex> hold(g_lock);
  return g_known.manager;
}

bool X11FollowManager(SDL_Window* any) {
  Display* display = nullptr;
  if (!DisplayOf(any, display)) return false;
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_known.display != display) FollowRoot(display);
  const Known read = Read(display);
  const bool changed = g_known.display != display || read.owner != g_known.owner || read.named != g_known.named ||
                       read.manager.runs != g_known.manager.runs ||
                       read.manager.restacks != g_known.manager.restacks;
  g_known = read;
  return changed;
}

bool X11ManagerMayHaveChanged(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message.msg.x11.event;
  if (event.type == DestroyNotify) {
    const Window gone = event.xdestroywindow.window;
    std::lock_guard<std::mutex> hold(g_lock);
    return gone != None && (gone == g_known.owner || gone == g_known.named);
  }
  if (event.type == ClientMessage) {
    Display* display = event.xclient.display;
    return event.xclient.window == DefaultRootWindow(display) &&
           event.xclient.message_type == XInternAtom(display, "MANAGER", True) &&
           (Atom)event.xclient.data.l[1] == ManagerSelection(display);
  }
  if (event.type != PropertyNotify) return false;
  Display* display = event.xproperty.display;
  if (event.xproperty.window != DefaultRootWindow(display)) return false;
  const Atom atom = event.xproperty.atom;
  return atom == XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True) ||
         atom == XInternAtom(display, "_NET_SUPPORTED", True);
}

bool X11WindowTakenOrLeft(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message.msg.x11.event;
  // Told to the window itself: SDL asks for its windows' own changes alone.
  return event.type == ReparentNotify && event.xreparent.event == event.xreparent.window;
}

bool X11IsManagersWindow(SDL_Window* any, unsigned long xwindow) {
  Display* display = nullptr;
  return DisplayOf(any, display) && xwindow != None && NamedWindow(display) == xwindow;
}

}  // namespace pelko::display
