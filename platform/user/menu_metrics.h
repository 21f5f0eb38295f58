// What windows that draw menus of their own need besides the menu functions:
// the size of a check mark, and the message that asks a menu's owner about a
// key no item has as its mnemonic.
#pragma once

#include "base/wintypes.h"

#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72

// wParam: low word the character, high word MF_POPUP or MF_SYSMENU; lParam: the menu.
// The answer's high word: 0 ignore the key, 1 close the menu, 2 choose the item of the low word.
#define WM_MENUCHAR 0x0120
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
