// A close of a program's main window that comes while the window cannot go
// at once. Ctrl+C, SIGTERM, a logout, the window manager's close and Alt+X
// all arrive as WM_CLOSE, which a loop run inside one of the window's own
// handlers (a popup menu, the move loop, a box or a dialog) dispatches while
// that handler still waits; destroying the window then would leave the
// handler on a deleted object. Such a close ends those loops as the person
// would (the menu and the move as WM_CANCELMODE ends them, each box and
// dialog over the window as Cancel), and the window closes once no handler of
// it runs any more.
#pragma once

#include <windows.h>

namespace closing_later {

// Whether `message` is a close that must wait; then what holds it is ended
// and the message is answered 0 without handling.
bool Waits(HWND window, UINT message, WPARAM wParam);
// Around the handling of every other message: once the outermost handler
// has returned, a close that waited is posted again.
void Enter();
void Leave(HWND window);

}  // namespace closing_later

// Every message of a main window passes here; `handle` handles it.
template <typename Handle>
LRESULT HandleClosingLater(HWND window, UINT message, WPARAM wParam, Handle&& handle) {
  if (closing_later::Waits(window, message, wParam)) return 0;
  closing_later::Enter();
  const LRESULT result = handle();
  // Nothing of the window's object is touched here: the message may have destroyed it.
  closing_later::Leave(window);
  return result;
}
