// The pointer held for a window that captured the mouse: presses and moves
// anywhere on the screen, outside all of our windows too, reach the layer.
// The grab lives on a connection of its own, out of SDL's reach (SDL lets
// a grab on its connection go whenever its windows' focus moves). It changes
// hands only while no button is down: a client that saw a press but not its
// release believes the button held and drops the next press.
#pragma once

struct _XDisplay;  // Xlib's Display, kept out of the layer's names

namespace pelko::display {

class X11PointerGrab {
 public:
  X11PointerGrab() = default;
  ~X11PointerGrab();
  X11PointerGrab(const X11PointerGrab&) = delete;
  X11PointerGrab& operator=(const X11PointerGrab&) = delete;

  // False while a button is down, another client holds the pointer or
  // there is no X server; asked again later.
  bool Grab();
  // Kept while a button is down, so that its release comes here too; asked again later.
  void Release();
  bool Held() const { return m_held; }
  // Hands the pointer's events since the last call to the layer, at their
  // screen points.
  void Deliver();

 private:
  ::_XDisplay* m_display = nullptr;
  bool m_held = false;
};

}  // namespace pelko::display
