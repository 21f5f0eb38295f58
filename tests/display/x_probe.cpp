#include "x_probe.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>

#include "xvfb_session.h"

static_assert(SaverOn == ScreenSaverOn);

bool AskToClose(const std::string& displayName, const char* title) {
  const ToolResult found = RunTool({"xdotool", "search", "--name", title});
  if (found.exitCode != 0) return false;
  const Window window = std::strtoul(found.out.c_str(), nullptr, 10);
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return true;
}

int SaverState(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return -1;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  int state = -1;
  if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) state = info->state;
  XFree(info);
  XCloseDisplay(display);
  return state;
}
