// X errors on the display's connections. Xlib's default handler ends the
// process at any error; the desktop may outrun a request made in good faith
// (a window a manager has just reparented, or one that went), and such an
// error must not end the program. A lost display (Xlib's I/O error) still does.
#pragma once

struct _XDisplay;  // Xlib's Display, kept out of the layer's names

namespace pelko::display {

// Installed once after SDL's video starts. SDL wakes its event loop from other
// threads by sending an event to one of its windows; SDL gives a window it
// shows the keyboard when it found no window manager at its start, and so does
// the layer (X11TakeKeyboard) when none runs; SDL reads where a moved window
// is from the frame that holds it. A window destroyed or unmapped before the
// server saw such a request makes it fail (BadWindow, BadMatch): a frame goes
// with the manager that made it. Those errors are ignored wherever they come
// from; an error within an X11ErrorTrap goes to the trap; any other to the
// handler that was there before.
void X11InstallErrorHandler();

// Catches the errors that a window reparented or gone brings (BadMatch,
// BadWindow) to the requests made on `display` while it lives: the request
// fails alone, and the window stays where the desktop put it. One at a time,
// on the display thread, which alone makes requests on SDL's connection.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(_XDisplay* display);
  // Waits for the server's answers to the requests made within.
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // Whether a request made so far within met such an error; waits for the
  // server's answers.
  bool Caught();
  // For the process's handler: takes an error of the trap's requests; false
  // for any other.
  bool Take(_XDisplay* display, unsigned long serial, int errorCode);

 private:
  _XDisplay* m_display;
  unsigned long m_firstSerial;
  bool m_caught = false;
};

}  // namespace pelko::display
