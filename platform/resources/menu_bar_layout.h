// A window's menu bar as the bar's drawing and its mouse and keyboard runs
// share it (layer-internal): the items' places and the item shown hot.
#pragma once

#include <string>
#include <vector>

#include "base/wintypes.h"

namespace pelko::resources {

// An item's label without the accelerator text after its tab.
std::u16string MenuBarLabel(HMENU menu, int position);
// Each item's rectangle within the bar, left to right.
std::vector<RECT> MenuBarItemRects(HMENU menu, const RECT& bar);
// The item the keyboard has reached is drawn highlighted (-1: none); the bar
// is drawn again.
void SetMenuBarHot(HWND window, int position);

// The keyboard's run of a menu bar (F10, Alt, Alt+mnemonic): see the hooks.
void RunMenuBarKeys(HWND window, HMENU menu, const RECT& bar, WCHAR mnemonic);
// The same run started by a click that opens an item's menu.
void RunMenuBarFromClick(HWND window, HMENU menu, const RECT& bar, int item);

}  // namespace pelko::resources
