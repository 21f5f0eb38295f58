// The menus behind HMENU handles (layer-internal).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "resources/menus.h"

namespace pelko::resources {

struct MenuItem {
  UINT type = MFT_STRING;  // MFT_* bits
  UINT state = 0;          // MFS_* bits
  UINT id = 0;
  HMENU submenu = nullptr;
  std::u16string text;
  ULONG_PTR data = 0;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

// The one lock of the menu table; held by every menu call while it works.
std::recursive_mutex& MenuLock();
// The menu of a handle, or null with ERROR_INVALID_MENU_HANDLE.
Menu* FindMenu(HMENU handle);

// An item found by command (searched through submenus) or by position.
struct ItemRef {
  Menu* menu = nullptr;
  size_t index = 0;
  MenuItem* item() const { return &menu->items[index]; }
};
// Null menu with ERROR_MENU_ITEM_NOT_FOUND when there is no such item.
ItemRef FindItem(HMENU handle, UINT item, bool byPosition);

}  // namespace pelko::resources
