#include "display/x11_window_state.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/extensions/shape.h>

#include <chrono>
#include <thread>

#include "display/x11_errors.h"
#include "display/x11_window_manager.h"

namespace pelko::display {

namespace {

bool X11Of(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

}  // namespace

bool X11SetShape(SDL_Window* window, const std::optional<std::vector<RECT>>& rects) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return false;
  int eventBase = 0, errorBase = 0;
  if (!XShapeQueryExtension(display, &eventBase, &errorBase)) return false;
  if (!rects) {
    XShapeCombineMask(display, xwindow, ShapeBounding, 0, 0, None, ShapeSet);
  } else {
    std::vector<XRectangle> shape;
    shape.reserve(rects->size());
    for (const RECT& r : *rects)
      shape.push_back(XRectangle{(short)r.left, (short)r.top, (unsigned short)(r.right - r.left),
                                 (unsigned short)(r.bottom - r.top)});
    XShapeCombineRectangles(display, xwindow, ShapeBounding, 0, 0, shape.data(), (int)shape.size(), ShapeSet,
                            Unsorted);
  }
  XFlush(display);
  return true;
}

bool X11SetSkipTaskbar(SDL_Window* window, bool skip) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return false;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom skipTaskbar = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
  const Atom skipPager = XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, xwindow, &attributes);
  if (attributes.map_state == IsUnmapped) {
    // Before mapping the property is the window's own to set.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    if (XGetWindowProperty(display, xwindow, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
      const Atom* held = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i)
        if (held[i] != skipTaskbar && held[i] != skipPager) atoms.push_back(held[i]);
      XFree(data);
    }
    if (skip) {
      atoms.push_back(skipTaskbar);
      atoms.push_back(skipPager);
    }
    XChangeProperty(display, xwindow, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), (int)atoms.size());
  } else {
    // A mapped window asks the window manager.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    event.xclient.data.l[1] = (long)skipTaskbar;
    event.xclient.data.l[2] = (long)skipPager;
    event.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
  }
  XFlush(display);
  return true;
}

void X11DrawsOwnFrame(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return;
  // SDL sets the hint only when its atom exists, which it does not until a
  // manager made it: a manager that starts later would frame the window.
  // The hint is the window's own property, read by whichever manager takes it.
  constexpr long kDecorationsGiven = 1L << 1;  // of the Motif hints' flags
  const long hints[5] = {kDecorationsGiven, 0, 0, 0, 0};  // flags, functions, decorations (none), input, status
  const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, xwindow, atom, atom, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints),
                  5);
  XFlush(display);
}

namespace {

// Sends the window manager a request about xwindow, as a pager's direct one.
void AskManager(Display* display, Window xwindow, const char* message, long first, long second) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xwindow;
  event.xclient.message_type = XInternAtom(display, message, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // a direct request, as a pager's
  event.xclient.data.l[1] = first;
  event.xclient.data.l[2] = second;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

bool X11PlaceBehind(SDL_Window* window, SDL_Window* front) {
  Display* display = nullptr;
  Window xwindow = 0, sibling = None;
  if (!X11Of(window, display, xwindow)) return false;
  Display* sameDisplay = nullptr;
  if (front != nullptr && !X11Of(front, sameDisplay, sibling)) return false;
  const X11Manager manager = X11KnownManager(window);
  if (manager.restacks) {
    AskManager(display, xwindow, "_NET_RESTACK_WINDOW", (long)sibling, sibling != None ? Below : Above);
  } else if (!manager.runs) {
    XWindowChanges changes{};
    changes.sibling = sibling;
    changes.stack_mode = sibling != None ? Below : Above;
    // A manager that started since may have taken either window into its
    // frame: the server refuses (BadMatch), and the window stays where the
    // manager put it until the layer, told of the manager, asks it.
    X11ErrorTrap trap(display);
    XConfigureWindow(display, xwindow, sibling != None ? (CWSibling | CWStackMode) : CWStackMode, &changes);
  } else if (sibling == None) {
    // A manager without restacking keeps its frames' order; only raising is
    // asked of it (a sibling would not be one under its frames).
    XRaiseWindow(display, xwindow);
  }
  XFlush(display);
  return true;
}

void X11RefuseKeyboard(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return;
  XWMHints* hints = XGetWMHints(display, xwindow);
  XWMHints none{};
  XWMHints& set = hints != nullptr ? *hints : none;
  set.flags |= InputHint;
  set.input = False;
  XSetWMHints(display, xwindow, &set);
  if (hints != nullptr) XFree(hints);
  XFlush(display);
}

void X11SetOwner(SDL_Window* window, SDL_Window* owner) {
  Display* display = nullptr;
  Window xwindow = 0, xowner = None;
  if (!X11Of(window, display, xwindow)) return;
  Display* sameDisplay = nullptr;
  if (owner != nullptr && !X11Of(owner, sameDisplay, xowner)) return;
  if (xowner != None)
    XSetTransientForHint(display, xwindow, xowner);
  else
    XDeleteProperty(display, xwindow, XA_WM_TRANSIENT_FOR);
  XFlush(display);
}

bool X11MapWithin(SDL_Window* window, int patienceMs) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return true;
  XMapRaised(display, xwindow);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
  for (;;) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, xwindow, &attributes) && attributes.map_state != IsUnmapped) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void X11TakeKeyboard(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return;
  if (X11KnownManager(window).runs) {
    AskManager(display, xwindow, "_NET_ACTIVE_WINDOW", CurrentTime, 0);
  } else {
    XSetInputFocus(display, xwindow, RevertToNone, CurrentTime);
  }
  XFlush(display);
}

void X11PassKeyboard(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return;
  XSetInputFocus(display, xwindow, RevertToNone, CurrentTime);
  if (X11KnownManager(window).runs) AskManager(display, xwindow, "_NET_ACTIVE_WINDOW", CurrentTime, 0);
  XFlush(display);
}

void X11Sync(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (X11Of(window, display, xwindow)) XSync(display, False);
}

SDL_Window* X11KeyboardHolder(const std::vector<SDL_Window*>& windows) {
  Window focus = None;
  for (SDL_Window* window : windows) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Of(window, display, xwindow)) continue;
    if (focus == None) {
      int revert = 0;
      XGetInputFocus(display, &focus, &revert);
      if (focus == None || focus == PointerRoot) return nullptr;
    }
    if (xwindow == focus) return window;
  }
  return nullptr;
}

bool X11KeyboardElsewhere(SDL_Window* any, const std::vector<SDL_Window*>& ours) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(any, display, xwindow)) return true;  // native Wayland: a loss is a loss
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(display)) return false;
  // A window manager with no window to focus puts the focus on its own
  // check window (openbox does), which is no other program's.
  if (X11IsManagersWindow(any, focus)) return false;
  for (SDL_Window* window : ours) {
    Display* same = nullptr;
    Window mine = 0;
    if (X11Of(window, same, mine) && mine == focus) return false;
  }
  return true;
}

void X11ResumeScreenSaver(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  int eventBase = 0, errorBase = 0;
  if (!X11Of(window, display, xwindow) || !XScreenSaverQueryExtension(display, &eventBase, &errorBase)) return;
  XScreenSaverSuspend(display, False);
  XFlush(display);
}

}  // namespace pelko::display
