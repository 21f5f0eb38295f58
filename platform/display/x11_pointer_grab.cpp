/*
 * Holds the pointer by a grab on the root window, made on a separate X connection, and turns the
 * events queued there into injected input at root coordinates. Grab opens the connection at its
 * first use and keeps it for later grabs; the destructor closes it. Events wait in that
 * connection's queue until Deliver drains them, so it has to be called again and again while the
 * grab lasts. Release drains the queue itself before it ungrabs, but may leave the grab held,
 * which Held then tells.
 */
#include "display/x11_pointer_grab.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "user/input_injection.h"

namespace pelko::display {

namespace {

constexpr int kWheelNotch = 120;  // WHEEL_DELTA

// Whether a button is down on the pointer now.
bool ButtonHeld(::Display* display) {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
  return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) != 0;
}

bool ToButton(unsigned int xButton, PelkoMouseButton& button) {
  switch (xButton) {
    case Button1: button = PELKO_BUTTON_LEFT; return true;
    case Button2: button = PELKO_BUTTON_MIDDLE; return true;
    case Button3: button = PELKO_BUTTON_RIGHT; return true;
    case 8: button = PELKO_BUTTON_X1; return true;
    case 9: button = PELKO_BUTTON_X2; return true;
  }
  return false;
}

// Whether SDL saw the X button pressed and not yet released (its side buttons are 4 and 5).
bool SdlHolds(unsigned int xButton) {
  // X button 8 becomes SDL's 4 and 9 becomes 5; 1 to 3 are the same in both.
  const unsigned int sdlButton = xButton >= 8 ? xButton - 4 : xButton;
  return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(sdlButton)) != 0;
}

// The release sent to SDL's window, as the server would have sent it had SDL kept the pointer.
void HandToSdl(::Display* display, Window sdlWindow, const XButtonEvent& release) {
  XEvent event{};
  event.xbutton = release;
  event.xbutton.window = sdlWindow;
  event.xbutton.subwindow = None;
  Window child = 0;
  // The release came relative to the root, so its point is worked out anew for SDL's window: with
  // that window at 300,200, a release at 350,260 becomes 50,60.
  XTranslateCoordinates(display, release.root, sdlWindow, release.x_root, release.y_root, &event.xbutton.x,
                        &event.xbutton.y, &child);
  // With an empty event mask the server sends the event to the client that created the window,
  // which is SDL's connection.
  XSendEvent(display, sdlWindow, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

X11PointerGrab::~X11PointerGrab() {
  if (m_display != nullptr) XCloseDisplay(m_display);
}

bool X11PointerGrab::Grab(SDL_Window* sdlWindow) {
  if (m_held) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdlWindow == nullptr || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  if (m_display == nullptr) m_display = XOpenDisplay(nullptr);
  if (m_display == nullptr) return false;
  m_held = XGrabPointer(m_display, DefaultRootWindow(m_display), False,
                        ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None,
                        None, CurrentTime) == GrabSuccess;
  XFlush(m_display);
  if (m_held) m_sdlWindow = info.info.x11.window;
  return m_held;
}

void X11PointerGrab::Release() {
  if (!m_held || ButtonHeld(m_display)) return;
  Deliver();  // what came before the capture ended is the capture's
  XUngrabPointer(m_display, CurrentTime);
  XFlush(m_display);
  m_held = false;
}

void X11PointerGrab::Deliver() {
  if (m_display == nullptr) return;
  // XNextEvent blocks on an empty queue, so XPending is asked before each read.
  while (XPending(m_display) > 0) {
    XEvent event;
    XNextEvent(m_display, &event);
    if (event.type == MotionNotify) {
      PelkoInjectMouseMove(event.xmotion.x_root, event.xmotion.y_root);
    } else if (event.type == ButtonPress || event.type == ButtonRelease) {
      const XButtonEvent& b = event.xbutton;
      const bool down = event.type == ButtonPress;
      PelkoMouseButton button;
      // X reports a wheel notch as a press and a release: the press alone injects 120 or -120, and
      // the release is dropped here.
      if (b.button == Button4 || b.button == Button5) {
        if (down) PelkoInjectMouseWheel(b.button == Button4 ? kWheelNotch : -kWheelNotch, b.x_root, b.y_root);
      } else if (!down && SdlHolds(b.button)) {
        HandToSdl(m_display, m_sdlWindow, b);
      } else if (ToButton(b.button, button)) {
        PelkoInjectMouseButton(button, down, b.x_root, b.y_root);
      }
    }
  }
}

}  // namespace pelko::display
