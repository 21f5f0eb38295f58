// A popup menu as windows of the layer, for a display a person sees: one
// window per open level, run by the mouse (hover opens submenus, a click
// chooses, a click elsewhere closes) and by keys (arrows, Enter, Esc,
// mnemonics). Layer-internal; exported for the tests that drive it.
#pragma once

#include "base/wintypes.h"

// Shows the menu with its top-left corner at the screen point (moved onto
// the monitor when it would leave it) and runs it until the user chooses or
// leaves it. The owner is told as each submenu opens and closes when
// `notify`. Answers the command chosen (an enabled item), or 0.
PELKO_API UINT PelkoRunPopupMenu(HMENU menu, int x, int y, HWND owner, BOOL notify, UINT flags);
