// The pointer held for a window that captured the mouse, and for a press
// whose release SDL may miss: presses, moves and releases anywhere on the
// screen, outside all of our windows too, reach the layer. The grab lives on
// a connection of its own, out of SDL's reach (SDL lets a grab on its
// connection go whenever its windows' focus moves, even between a press and
// its release: the release would then reach no window of ours). While
// another client holds the pointer, as SDL does from a press on its window,
// the grab waits. A release of a press SDL saw goes to SDL, so that SDL
// reports it as its own and does not believe the button held and drop the
// next press.
#pragma once

#include <SDL.h>

struct _XDisplay;  // Xlib's Display, kept out of the layer's names

namespace pelko::display {

class X11PointerGrab {
 public:
  X11PointerGrab() = default;
  ~X11PointerGrab();
  X11PointerGrab(const X11PointerGrab&) = delete;
  X11PointerGrab& operator=(const X11PointerGrab&) = delete;

  // False while another client holds the pointer or there is no X server;
  // asked again later. Releases of presses SDL saw go to `sdlWindow`, any
  // window SDL made.
  bool Grab(SDL_Window* sdlWindow);
  // Kept while a button is down, so that its release comes here too; asked again later.
  void Release();
  bool Held() const { return m_held; }
  // Hands the pointer's events since the last call to the layer, at their
  // screen points.
  void Deliver();

 private:
  ::_XDisplay* m_display = nullptr;
  unsigned long m_sdlWindow = 0;  // the X window SDL gets the releases through
  bool m_held = false;
};

}  // namespace pelko::display
