// A popup menu as windows of the layer, for a display a person sees: one
// window per open level, run by the mouse (hover opens submenus, a click
// chooses, a click elsewhere closes) and by keys (arrows, Enter, Esc,
// mnemonics). Layer-internal; exported for the tests that drive it.
#pragma once

#include <vector>

#include "base/wintypes.h"

// Shows the menu with its top-left corner at the screen point (moved onto
// the monitor when it would leave it) and runs it until the user chooses or
// leaves it. The owner is told as each submenu opens and closes when
// `notify`. Answers the command chosen (an enabled item), or 0.
PELKO_API UINT PelkoRunPopupMenu(HMENU menu, int x, int y, HWND owner, BOOL notify, UINT flags);

// How a menu opened from a menu bar ended.
struct PelkoBarPopupEnd {
  UINT chosen = 0;   // the command chosen, or 0
  UINT key = 0;      // without a choice: VK_LEFT or VK_RIGHT (go to the bar's
                     // neighbour), VK_ESCAPE (back to the bar), VK_MENU or
                     // VK_F10 (leave as it comes up), or 0 (leave)
  int barItem = -1;  // without a choice or key: the bar's item the pointer moved onto
};

// A menu bar item's menu: as PelkoRunPopupMenu (the owner told of
// submenus), but Left on the top level, Right on an item without a submenu,
// Esc on the top level, Alt and F10 end it, for the bar to go on, and so
// does the pointer moving onto another of the bar's items (on the screen).
// Opened by the keyboard (`selectFirst`) it starts on its first item.
PelkoBarPopupEnd PelkoRunMenuBarPopup(HMENU menu, int x, int y, HWND owner, const std::vector<RECT>& barItems,
                                      int barItem, bool selectFirst);

// Ends the menus this thread tracks for `owner` (any owner when null)
// without a choice, as WM_CANCELMODE does for a window's menu: their windows
// go at once, their loops return 0. FALSE when there was none.
PELKO_API BOOL PelkoEndMenuOf(HWND owner);

// Whether this thread tracks a popup menu now (its own or a menu bar's).
bool PelkoTracksPopupMenu();

// Whether the next popup tracked will close with a command a test chose
// (PelkoChooseMenuItem).
bool PelkoMenuChoiceScripted();
