// The desktop's work area on X11: what a running window manager publishes
// on the root window (_NET_WORKAREA of the current desktop), followed as the
// manager changes it, for instance when a panel comes, goes or grows.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <vector>

#include "display/display_backend.h"

namespace pelko::display {

// Sets each monitor's work area from its rectangle: the part of it in the
// work area the window manager gives, the whole monitor when no manager runs
// or it gives none. False for a window that is not an X11 one.
bool X11ReadWorkAreas(SDL_Window* any, std::vector<PelkoMonitorArea>& monitors);
// Whether the event may have changed the work area: a change on the root of
// the work area or the current desktop (the root's property changes are
// asked for with the manager's, X11FollowManager; a manager that comes or
// goes is told by X11ManagerMayHaveChanged).
bool X11WorkAreaMayHaveChanged(const SDL_SysWMmsg& message);

}  // namespace pelko::display
