// X errors on the process's connections. Xlib's default handler ends the
// process at any error; the desktop may outrun a request made in good faith
// (another program's window, or one of the player's own, may go between a
// request and its answer), and no such error ends the program: each kind is
// written to the log once, and the program goes on.
//
// Only a lost connection (Xlib's I/O error: the X server ended, as at a
// log-out) ends the player, and on one thread: the main one, through the
// close its window's close button would make. The thread that meets the loss
// first asks for that close as SIGTERM does; every thread but the main one
// that meets it stays where it is for good, for Xlib would end the process
// once it got control back. Should the close not end the process within a
// bound, or no main window be there to close yet, the process ends with
// status 1 and without its close.
#pragma once

#include <functional>

struct _XDisplay;  // Xlib's Display, kept out of the layer's names
struct SDL_Window;

namespace pelko::display {

// Installed once SDL's video starts, with a window of SDL's connection, on
// which Xlib goes on after a loss met on the main thread, failing each
// request. An error within an X11ErrorTrap goes to the trap.
void X11InstallErrorHandler(SDL_Window* sdlWindow);

// Calls `lost` on the thread that meets the loss of the connection to
// `display`, before that thread stops for good; on the main thread, Xlib goes
// on, failing each request.
void X11WhenConnectionLost(_XDisplay* display, std::function<void()> lost);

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
