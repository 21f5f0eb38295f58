// Popup menus: the owner prepares the popup as it would for a user
// (WM_INITMENU, WM_INITMENUPOPUP), then the popup closes with the command a
// test chose, or, on a display a person sees, with what the person chose in
// the menu's window; headless and unscripted, with nothing.
#include <atomic>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "display/display_backend.h"
#include "resources/menu_objects.h"
#include "resources/popup_menu_window.h"
#include "user/messages.h"
#include "user/window.h"

using namespace pelko::resources;

namespace {

constexpr UINT kNoChoice = 0;
std::atomic<UINT> g_nextChoice{kNoChoice};

// The submenus a user opens on the way to a command, with each one's
// position in its parent; false when the menu does not hold the command.
bool PathTo(HMENU menu, UINT command, std::vector<std::pair<HMENU, UINT>>& path, int depth) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  Menu* m = FindMenu(menu);
  if (m == nullptr || depth > 16) return false;
  for (UINT i = 0; i < m->items.size(); ++i) {
    const MenuItem& item = m->items[i];
    if (item.submenu == nullptr && item.id == command) return true;
    if (item.submenu) {
      path.emplace_back(item.submenu, i);
      if (PathTo(item.submenu, command, path, depth + 1)) return true;
      path.pop_back();
    }
  }
  return false;
}

bool Enabled(HMENU menu, UINT command) {
  std::lock_guard<std::recursive_mutex> hold(MenuLock());
  ItemRef ref = FindItem(menu, command, false);
  return ref.menu != nullptr && !(ref.item()->state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

void PelkoChooseMenuItem(UINT command) { g_nextChoice = command; }

bool PelkoMenuChoiceScripted() { return g_nextChoice != kNoChoice; }

extern "C" BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (FindMenu(menu) == nullptr) return FALSE;
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool notify = !(flags & TPM_NONOTIFY);
  if (notify) {
    SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  const UINT choice = g_nextChoice.exchange(kNoChoice);
  UINT chosen = 0;
  if (choice == kNoChoice && PelkoDisplayIsInteractive()) {
    chosen = PelkoRunPopupMenu(menu, x, y, owner, notify, flags);
  } else {
    std::vector<std::pair<HMENU, UINT>> opened;
    const bool held = choice != kNoChoice && PathTo(menu, choice, opened, 0);
    // The submenus on the way open as the user goes there, and are set up then.
    if (notify)
      for (const auto& [submenu, position] : opened)
        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu), position);
    chosen = held && Enabled(menu, choice) ? choice : 0;
    if (notify)
      for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        SendMessageW(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(it->first), 0);
  }
  if (notify) {
    SendMessageW(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // Without TPM_RETURNCMD the owner is told of a choice as a menu command,
  // and a popup closed without one has still been shown: success either way.
  if (chosen != 0 && notify) PostMessageW(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}
