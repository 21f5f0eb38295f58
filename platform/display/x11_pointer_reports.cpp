/*
 * Takes the screen point, and for motion, enter and button events the window point too, out of the
 * raw X event within SDL's system message, and writes the report only when it returns true.
 */
#include "display/x11_pointer_reports.h"

#include <X11/Xlib.h>

namespace pelko::display {

bool X11ReadPointerReport(const SDL_SysWMmsg& message, X11PointerReport& report) {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message.msg.x11.event;
  switch (event.type) {
    case MotionNotify:
      report = {X11PointerReport::Kind::Motion, POINT{event.xmotion.x_root, event.xmotion.y_root},
                POINT{event.xmotion.x, event.xmotion.y}};
      return true;
    case ButtonPress:
    case ButtonRelease:
      report = {X11PointerReport::Kind::Button, POINT{event.xbutton.x_root, event.xbutton.y_root},
                POINT{event.xbutton.x, event.xbutton.y}};
      return true;
    case EnterNotify:
      report = {X11PointerReport::Kind::Motion, POINT{event.xcrossing.x_root, event.xcrossing.y_root},
                POINT{event.xcrossing.x, event.xcrossing.y}};
      return true;
    case ClientMessage: {
      // The drag source's XdndPosition: the root point packed in the third long.
      static Atom position = None;
      // The atom stays the same as long as the server runs, so the round trip to it is made once.
      if (position == None) position = XInternAtom(event.xclient.display, "XdndPosition", False);
      if (event.xclient.message_type != position || event.xclient.format != 32) return false;
      // The upper 16 bits are x and the lower 16 are y: 0x01F400C8 gives 500,200.
      const long packed = event.xclient.data.l[2];
      report = {X11PointerReport::Kind::DropPosition,
                POINT{static_cast<int>((packed >> 16) & 0xFFFF), static_cast<int>(packed & 0xFFFF)}, POINT{}};
      return true;
    }
  }
  return false;
}

}  // namespace pelko::display
