// The desktop's window manager on X11 as the display knows it. A manager may
// start, be replaced or end while the program runs: what is known is read
// again when a manager announces that it took the screen's manager selection
// (MANAGER on the root), when the root's _NET_SUPPORTING_WM_CHECK or
// _NET_SUPPORTED changes (a manager writes them as it starts, and a clean end
// erases them), and when the selection's owner or the window the manager
// names on the root goes (its end, however it ends). From then on windows
// are stacked and the keyboard handed out as the manager now there, or the
// server without one, takes them. One that replaces another holds the
// selection before the other goes: the keyboard is never taken from the
// server in between, which the new manager's own focus could not outrun.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace pelko::display {

struct X11Manager {
  // Holds the manager selection or says it runs on the root: minimises
  // windows, and hands out the keyboard (_NET_ACTIVE_WINDOW).
  bool runs = false;
  bool restacks = false;  // says it runs and restacks windows when asked (_NET_RESTACK_WINDOW)
};

// The manager of the window's display as last read (read at the first ask).
// For a window that is not an X11 one: the compositor, which minimises and
// stacks its windows itself.
X11Manager X11KnownManager(SDL_Window* any);
// Reads the manager of the window's display again, asks for the root's
// property changes and for the end of the window the manager names; true
// when what is known changed.
bool X11FollowManager(SDL_Window* any);
// Whether the event may tell of another manager: its announcement, a change
// of one of the root's two properties, or the end of a watched window.
bool X11ManagerMayHaveChanged(const SDL_SysWMmsg& message);
// Whether the event tells that one of the display's windows went into a
// manager's frame or out of it (ReparentNotify). A manager that starts says
// so before it takes the windows that are there, and what it is asked about
// a window before it took it goes unheard.
bool X11WindowTakenOrLeft(const SDL_SysWMmsg& message);
// Whether the X window is the running manager's own (the window it names on
// the root), as the server has it now.
bool X11IsManagersWindow(SDL_Window* any, unsigned long xwindow);

}  // namespace pelko::display
