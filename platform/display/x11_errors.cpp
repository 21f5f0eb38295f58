#include "display/x11_errors.h"

#include <X11/Xlib.h>

#include <atomic>

namespace pelko::display {

namespace {

// Request codes of <X11/Xproto.h>, whose BOOL clashes with the layer's.
constexpr unsigned char kSendEventRequest = 25;        // X_SendEvent
constexpr unsigned char kTranslateCoordsRequest = 40;  // X_TranslateCoords
constexpr unsigned char kSetInputFocusRequest = 42;    // X_SetInputFocus

XErrorHandler g_previousHandler = nullptr;
std::atomic<X11ErrorTrap*> g_trap{nullptr};

int HandleError(Display* display, XErrorEvent* error) {
  X11ErrorTrap* trap = g_trap.load();
  if (trap != nullptr && trap->Take(display, error->serial, error->error_code)) return 0;
  if (error->error_code == BadWindow &&
      (error->request_code == kSendEventRequest || error->request_code == kTranslateCoordsRequest))
    return 0;
  if ((error->error_code == BadMatch || error->error_code == BadWindow) &&
      error->request_code == kSetInputFocusRequest)
    return 0;
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

}  // namespace

void X11InstallErrorHandler() {
  static const bool installed = [] {
    g_previousHandler = XSetErrorHandler(HandleError);
    return true;
  }();
  (void)installed;
}

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display), m_firstSerial(NextRequest(display)) {
  g_trap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
  XSync(m_display, False);
  g_trap = nullptr;
}

bool X11ErrorTrap::Caught() {
  XSync(m_display, False);
  return m_caught;
}

bool X11ErrorTrap::Take(Display* display, unsigned long serial, int errorCode) {
  if (display != m_display || serial < m_firstSerial) return false;
  if (errorCode != BadMatch && errorCode != BadWindow) return false;
  m_caught = true;
  return true;
}

}  // namespace pelko::display
