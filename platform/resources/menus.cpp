// Menu objects: creation from templates and in code, queries and edits.
#include "resources/menus.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include "base/errors.h"
#include "resources/menu_objects.h"
#include "resources/resapi.h"
#include "resources/resource_table.h"

namespace pelko::resources {
namespace {

// Handles are the map's keys. Each Menu sits behind its own unique_ptr, so a Menu* stays good
// while other menus are added or erased, and ends only when its own entry goes.
struct MenuTable {
  std::unordered_map<uintptr_t, std::unique_ptr<Menu>> menus;
  // Raised by 4 before each use, so the first handle is 0x30004 and the next 0x30008; a destroyed
  // menu's number is not handed out again by the next creation.
  uintptr_t next = 0x30000;
};

// The table is never deleted, so menu calls made while static objects are being destroyed still
// find it.
MenuTable& Table() {
  static MenuTable* table = new MenuTable;
  return *table;
}

// Takes the lock itself because CreateMenu and CreatePopupMenu call it without holding it; under
// LoadMenuW the lock is simply taken again.
HMENU NewMenu(bool popup) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  auto menu = std::make_unique<Menu>();
  menu->popup = popup;
  MenuTable& table = Table();
  table.next += 4;
  table.menus[table.next] = std::move(menu);
  return reinterpret_cast<HMENU>(table.next);
}

// Looks through a menu's own items before going into any submenu, so a command here wins over the
// same id in a submenu placed earlier. An item that opens a submenu is never matched by its id;
// callers reach it by position.
bool FindByCommand(Menu& menu, UINT id, ItemRef& found, int depth) {
  for (size_t i = 0; i < menu.items.size(); ++i) {
    MenuItem& item = menu.items[i];
    if (item.submenu == nullptr && item.id == id) {
      found = ItemRef{&menu, i};
      return true;
    }
  }
  // Bounds the recursion, which would not end if a menu were linked into its own submenus.
  if (depth > 16) return false;
  for (MenuItem& item : menu.items)
    if (item.submenu)
      if (Menu* sub = FindMenu(item.submenu); sub && FindByCommand(*sub, id, found, depth + 1)) return true;
  return false;
}

// Turns one template level into a menu and recurses for each popup, giving every level its own
// handle. The caller holds the lock throughout, and the menu pointer survives the nested calls
// because new table entries do not move existing menus.
HMENU Build(const std::vector<PelkoMenuTemplateItem>& items, bool popup) {
  HMENU handle = NewMenu(popup);
  Menu* menu = FindMenu(handle);
  for (const PelkoMenuTemplateItem& from : items) {
    MenuItem item;
    // A template keeps type and state bits in one word; they are split here because queries and
    // edits treat them separately. Flags 0x809 become type 0x800 (separator) and state 0x9 (grayed
    // and checked).
    item.type = from.flags & (MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY | MF_OWNERDRAW);
    item.state = from.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    item.id = from.id;
    item.text = from.text;
    if (from.popup) item.submenu = Build(from.items, true);
    menu->items.push_back(std::move(item));
  }
  return handle;
}

// The item an MF_* flag word describes (MF_POPUP: idNewItem is the submenu).
bool ItemFromFlags(UINT flags, UINT_PTR idNewItem, LPCWSTR text, MenuItem& item) {
  // Checked before the item is touched, so a bad submenu handle fails with the error FindMenu has
  // set and the caller's menu unchanged.
  if ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(idNewItem))) return false;
  item.type = flags & (MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY | MF_OWNERDRAW | MF_BITMAP);
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(idNewItem);
    // A popup item has no command of its own; idNewItem was its submenu handle.
    item.id = 0;
  } else {
    item.id = static_cast<UINT>(idNewItem);
  }
  item.text.clear();
  // Owner-drawn and bitmap items carry a value where a text would be.
  if (!(flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)) && text) item.text = text;
  return true;
}

// Goes through the submenus before erasing the menu itself, since the list of submenus lives in
// the Menu that the erase frees. A submenu handle no longer in the table is passed over.
void DestroyTree(HMENU handle, int depth) {
  Menu* menu = FindMenu(handle);
  if (menu == nullptr) return;
  if (depth < 16)
    for (MenuItem& item : menu->items)
      if (item.submenu) DestroyTree(item.submenu, depth + 1);
  Table().menus.erase(reinterpret_cast<uintptr_t>(handle));
}

// The MF_* state word GetMenuState reports for an item.
UINT StateWord(const MenuItem& item) {
  UINT word = item.type | item.state;
  if (item.submenu) {
    const Menu* sub = FindMenu(item.submenu);
    // A popup's item count goes above the low byte: a plain popup with 3 items gives 0x10 | 0x300
    // = 0x310. A submenu that is gone counts as 0.
    word |= MF_POPUP | (sub ? static_cast<UINT>(sub->items.size()) << 8 : 0);
  }
  return word;
}

}  // namespace

// Recursive because a public call holds it while FindMenu, and sometimes another public call,
// takes it again on the same thread.
std::recursive_mutex& MenuLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

// The lock taken here covers only the lookup. A caller that goes on to use the returned pointer
// must hold MenuLock itself, or another thread may destroy the menu meanwhile.
Menu* FindMenu(HMENU handle) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  auto found = Table().menus.find(reinterpret_cast<uintptr_t>(handle));
  if (found == Table().menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return found->second.get();
}

// By command, the menu in the result may be a submenu rather than the one asked about, so edits
// must go through ref.menu. The index holds only until that menu's items are inserted or erased.
// An unknown handle keeps its own error code instead of ERROR_MENU_ITEM_NOT_FOUND.
ItemRef FindItem(HMENU handle, UINT item, bool byPosition) {
  ItemRef found;
  Menu* menu = FindMenu(handle);
  if (menu == nullptr) return found;
  if (byPosition) {
    if (item < menu->items.size()) found = ItemRef{menu, item};
  } else {
    FindByCommand(*menu, item, found, 0);
  }
  if (found.menu == nullptr) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return found;
}

}  // namespace pelko::resources

using namespace pelko::resources;

extern "C" HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  const Entry* entry = Find(instance, RT_MENU, name);
  if (entry == nullptr) return nullptr;
  std::vector<PelkoMenuTemplateItem> items;
  if (!PelkoReadMenuTemplate(entry->data, entry->size, items)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The template is read before locking; the lock then spans the whole build, so other threads'
  // menu calls wait until the tree is complete.
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  return Build(items, false);
}

extern "C" HMENU WINAPI CreateMenu(void) { return NewMenu(false); }
extern "C" HMENU WINAPI CreatePopupMenu(void) { return NewMenu(true); }

extern "C" BOOL WINAPI DestroyMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  if (!FindMenu(menu)) return FALSE;
  DestroyTree(menu, 0);
  return TRUE;
}

extern "C" BOOL WINAPI IsMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  // Asks the table directly instead of through FindMenu, so testing a dead handle leaves the last
  // error alone.
  return Table().menus.count(reinterpret_cast<uintptr_t>(menu)) != 0;
}

extern "C" int WINAPI GetMenuItemCount(HMENU handle) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  Menu* menu = FindMenu(handle);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

extern "C" HMENU WINAPI GetSubMenu(HMENU handle, int position) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  // A negative position becomes a huge unsigned one, fails the range check in FindItem and counts
  // as no such item.
  ItemRef ref = FindItem(handle, static_cast<UINT>(position), true);
  return ref.menu ? ref.item()->submenu : nullptr;
}

extern "C" UINT WINAPI GetMenuItemID(HMENU handle, int position) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  ItemRef ref = FindItem(handle, static_cast<UINT>(position), true);
  // A popup answers -1 just as a missing item does, but only the missing item sets the last error.
  if (!ref.menu || ref.item()->submenu) return static_cast<UINT>(-1);
  return ref.item()->id;
}

extern "C" UINT WINAPI GetMenuState(HMENU handle, UINT item, UINT flags) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  ItemRef ref = FindItem(handle, item, flags & MF_BYPOSITION);
  return ref.menu ? StateWord(*ref.item()) : static_cast<UINT>(-1);
}

extern "C" int WINAPI GetMenuStringW(HMENU handle, UINT item, LPWSTR buffer, int bufferMax, UINT flags) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  ItemRef ref = FindItem(handle, item, flags & MF_BYPOSITION);
  if (!ref.menu) return 0;
  const std::u16string& text = ref.item()->text;
  // Without a usable buffer the answer is the full length, not counting the terminator.
  if (buffer == nullptr || bufferMax <= 0) return static_cast<int>(text.size());
  // One unit is kept for the terminator: "Open" with bufferMax 3 copies "Op" and returns 2, and
  // bufferMax 1 gives an empty string and 0.
  const size_t copied = std::min(text.size(), static_cast<size_t>(bufferMax - 1));
  std::memcpy(buffer, text.data(), copied * sizeof(WCHAR));
  buffer[copied] = 0;
  return static_cast<int>(copied);
}

extern "C" BOOL WINAPI GetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  // The size need only reach up to hbmpItem, so the shorter structure without that last member is
  // accepted; hbmpItem is therefore never read or written here.
  if (info == nullptr || info->cbSize < offsetof(MENUITEMINFOW, hbmpItem)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ItemRef ref = FindItem(handle, item, byPosition);
  if (!ref.menu) return FALSE;
  const MenuItem& it = *ref.item();
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
  if (info->fMask & MIIM_STATE) info->fState = it.state;
  if (info->fMask & MIIM_ID) info->wID = it.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.submenu;
  // Items store no check mark bitmaps, so both are reported as null.
  if (info->fMask & MIIM_CHECKMARKS) info->hbmpChecked = info->hbmpUnchecked = nullptr;
  if (info->fMask & MIIM_DATA) info->dwItemData = it.data;
  if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
    // Text goes out as GetMenuString gives it; cch becomes its length.
    if (info->dwTypeData != nullptr && info->cch > 0) {
      const size_t copied = std::min(it.text.size(), static_cast<size_t>(info->cch - 1));
      std::memcpy(info->dwTypeData, it.text.data(), copied * sizeof(WCHAR));
      info->dwTypeData[copied] = 0;
      info->cch = static_cast<UINT>(copied);
    } else {
      // A caller can ask for the length this way first, then call again with cch set to that
      // length plus one.
      info->cch = static_cast<UINT>(it.text.size());
    }
  }
  return TRUE;
}

namespace {

// Changes just the fields the mask names, so it serves both to edit an item and to fill a fresh
// one. A submenu replaced here is not destroyed, unlike in ModifyMenuW.
void ApplyItemInfo(MenuItem& it, LPCMENUITEMINFOW info) {
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) it.type = info->fType;
  if (info->fMask & MIIM_STATE) it.state = info->fState;
  if (info->fMask & MIIM_ID) it.id = info->wID;
  if (info->fMask & MIIM_SUBMENU) it.submenu = info->hSubMenu;
  if (info->fMask & MIIM_DATA) it.data = info->dwItemData;
  // MIIM_STRING sets the text whatever the type; MIIM_TYPE leaves the text alone for separators
  // and bitmaps. A null dwTypeData empties it.
  if ((info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(info->fType & (MFT_SEPARATOR | MFT_BITMAP))))
    it.text = info->dwTypeData ? std::u16string(info->dwTypeData) : std::u16string();
}

bool ValidItemInfo(LPCMENUITEMINFOW info) {
  // The order matters: fMask is read only once the pointer and size have passed. A null hSubMenu
  // is allowed, as it detaches a submenu; an unknown one ends as ERROR_INVALID_PARAMETER,
  // replacing the code FindMenu set.
  if (info == nullptr || info->cbSize < offsetof(MENUITEMINFOW, hbmpItem) ||
      ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !FindMenu(info->hSubMenu))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Where an insertion by position or before a command lands; position -1 or
// past the end appends.
bool InsertionPoint(HMENU handle, UINT position, bool byPosition, Menu*& menu, size_t& index) {
  menu = FindMenu(handle);
  if (menu == nullptr) return false;
  if (byPosition) {
    // Position -1 arrives as the largest UINT, so the smaller value is the item count: in a menu
    // of 3 items both -1 and 10 give index 3.
    index = std::min(static_cast<size_t>(position), menu->items.size());
    return true;
  }
  ItemRef ref = FindItem(handle, position, false);
  if (!ref.menu) return false;
  // The command may sit in a submenu, and the new item then goes in beside it there.
  menu = ref.menu;
  index = ref.index;
  return true;
}

}  // namespace

extern "C" BOOL WINAPI SetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  if (!ValidItemInfo(info)) return FALSE;
  ItemRef ref = FindItem(handle, item, byPosition);
  if (!ref.menu) return FALSE;
  ApplyItemInfo(*ref.item(), info);
  return TRUE;
}

extern "C" BOOL WINAPI InsertMenuItemW(HMENU handle, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  if (!ValidItemInfo(info)) return FALSE;
  Menu* menu;
  size_t index;
  if (!InsertionPoint(handle, item, byPosition, menu, index)) return FALSE;
  // Fields the mask leaves out keep the defaults: a string item, enabled, with id 0 and no text.
  MenuItem it;
  ApplyItemInfo(it, info);
  menu->items.insert(menu->items.begin() + static_cast<ptrdiff_t>(index), std::move(it));
  return TRUE;
}

extern "C" BOOL WINAPI InsertMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  Menu* menu;
  size_t index;
  if (!InsertionPoint(handle, position, flags & MF_BYPOSITION, menu, index)) return FALSE;
  MenuItem item;
  // Built before the insertion, so a refused item leaves the menu as it was.
  if (!ItemFromFlags(flags, idNewItem, text, item)) return FALSE;
  menu->items.insert(menu->items.begin() + static_cast<ptrdiff_t>(index), std::move(item));
  return TRUE;
}

extern "C" BOOL WINAPI AppendMenuW(HMENU handle, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
  // The largest position is clamped to the item count by InsertionPoint, which puts the item last.
  return InsertMenuW(handle, static_cast<UINT>(-1), (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, idNewItem, text);
}

extern "C" BOOL WINAPI ModifyMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  ItemRef ref = FindItem(handle, position, flags & MF_BYPOSITION);
  if (!ref.menu) return FALSE;
  // The replacement is completed first; if its flags are refused, the old item and its submenu
  // stay.
  MenuItem replacement;
  if (!ItemFromFlags(flags, idNewItem, text, replacement)) return FALSE;
  // A replaced popup item takes its old submenu with it.
  HMENU oldSubmenu = ref.item()->submenu;
  // The flags carry no item data, so the old value is kept across the change.
  replacement.data = ref.item()->data;
  *ref.item() = std::move(replacement);
  // When the same submenu is passed back, as in a change of text only, it must survive because the
  // new item still points to it.
  if (oldSubmenu && oldSubmenu != ref.item()->submenu) DestroyTree(oldSubmenu, 0);
  return TRUE;
}

namespace {
BOOL TakeOut(HMENU handle, UINT position, UINT flags, bool destroySubmenu) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  ItemRef ref = FindItem(handle, position, flags & MF_BYPOSITION);
  if (!ref.menu) return FALSE;
  // Read before the erase, after which the reference no longer names this item.
  HMENU submenu = ref.item()->submenu;
  ref.menu->items.erase(ref.menu->items.begin() + static_cast<ptrdiff_t>(ref.index));
  // Only a removal by position can get here with a submenu, because the search by command skips
  // popup items.
  if (submenu && destroySubmenu) DestroyTree(submenu, 0);
  return TRUE;
}
}  // namespace

extern "C" BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags) { return TakeOut(menu, position, flags, true); }
extern "C" BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags) {
  return TakeOut(menu, position, flags, false);
}

extern "C" DWORD WINAPI CheckMenuItem(HMENU handle, UINT item, UINT check) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  ItemRef ref = FindItem(handle, item, check & MF_BYPOSITION);
  if (!ref.menu) return static_cast<DWORD>(-1);
  MenuItem& it = *ref.item();
  const DWORD previous = it.state & MF_CHECKED;
  // MF_UNCHECKED is 0, so a call without MF_CHECKED clears the mark. Other state bits stay.
  it.state = (it.state & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

extern "C" BOOL WINAPI EnableMenuItem(HMENU handle, UINT item, UINT enable) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  ItemRef ref = FindItem(handle, item, enable & MF_BYPOSITION);
  if (!ref.menu) return -1;
  MenuItem& it = *ref.item();
  const UINT previous = it.state & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together: state 0x9 with MF_DISABLED becomes 0xA and the call answers
  // 1, the old grayed bit. MF_ENABLED is 0 and clears both.
  it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(previous);
}

extern "C" BOOL WINAPI CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  const bool byPosition = flags & MF_BYPOSITION;
  ItemRef firstRef = FindItem(handle, first, byPosition), lastRef = FindItem(handle, last, byPosition);
  ItemRef checkRef = FindItem(handle, check, byPosition);
  // All three items must be in one menu, since the loop below walks a single item list by index;
  // by command they could be found in different submenus.
  if (!firstRef.menu || !lastRef.menu || !checkRef.menu || firstRef.menu != lastRef.menu ||
      checkRef.menu != firstRef.menu) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // The ends may be given in either order.
  for (size_t i = std::min(firstRef.index, lastRef.index); i <= std::max(firstRef.index, lastRef.index); ++i) {
    MenuItem& it = firstRef.menu->items[i];
    if (i == checkRef.index) {
      it.state |= MF_CHECKED;
      it.type |= MFT_RADIOCHECK;
    } else {
      // Only the check goes; an item that was once chosen keeps its radio type bit.
      it.state &= ~MF_CHECKED;
    }
  }
  return TRUE;
}

extern "C" BOOL WINAPI SetMenuDefaultItem(HMENU handle, UINT item, UINT byPosition) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  Menu* menu = FindMenu(handle);
  if (menu == nullptr) return FALSE;
  // The item count stands for no choice, as no index equals it; with item -1 the last loop then
  // just clears the old default.
  size_t chosen = menu->items.size();  // -1: no default item
  if (item != static_cast<UINT>(-1)) {
    // Only an item of this menu itself can be its default.
    for (size_t i = 0; i < menu->items.size(); ++i)
      if (byPosition ? i == item : (menu->items[i].submenu == nullptr && menu->items[i].id == item)) chosen = i;
    if (chosen == menu->items.size()) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
  }
  // Setting one item and clearing the rest keeps at most one default in the menu.
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (i == chosen) menu->items[i].state |= MFS_DEFAULT;
    else menu->items[i].state &= ~MFS_DEFAULT;
  }
  return TRUE;
}

extern "C" UINT WINAPI GetMenuDefaultItem(HMENU handle, UINT byPosition, UINT flags) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  Menu* menu = FindMenu(handle);
  if (menu == nullptr) return static_cast<UINT>(-1);
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& it = menu->items[i];
    if (!(it.state & MFS_DEFAULT)) continue;
    // MFS_GRAYED covers both the grayed and the disabled bit, so either one hides the default
    // unless GMDI_USEDISABLED is given.
    if ((it.state & MFS_GRAYED) && !(flags & GMDI_USEDISABLED)) break;
    if (it.submenu && (flags & GMDI_GOINTOPOPUPS)) {
      // The submenu's own default is preferred, and a position returned from there counts within
      // that submenu. When it has none, the popup item itself is the answer.
      const UINT inner = GetMenuDefaultItem(it.submenu, byPosition, flags);
      if (inner != static_cast<UINT>(-1)) return inner;
    }
    return byPosition ? static_cast<UINT>(i) : it.id;
  }
  return static_cast<UINT>(-1);
}
