/*
 * Stores a menu handle in a window's record and hands the menu work itself to function pointers
 * kept for the whole process. The functions that use those pointers take a copy under a private
 * lock and call through it, and a null pointer makes them do nothing or report failure. SetMenu
 * and GetMenu work on the handle under the user lock instead. A change of handle ends in a frame
 * change, so that the bar's row is added or removed.
 */
#include "user/menu_bar.h"

#include <mutex>

#include "base/errors.h"
#include "gdi/rectangles.h"
#include "user/non_client.h"
#include "user/user_state.h"
#include "user/usererrors.h"

namespace {

std::mutex& HooksLock() {
  static std::mutex lock;
  return lock;
}

PelkoMenuBarHooks& Hooks() {
  static PelkoMenuBarHooks hooks{};
  return hooks;
}

// Returns a copy so that a hook runs with the mutex released; a hook that came back into this code
// would otherwise lock a non-recursive mutex twice.
PelkoMenuBarHooks CurrentHooks() {
  std::lock_guard<std::mutex> hold(HooksLock());
  return Hooks();
}

}  // namespace

void PelkoSetMenuBarHooks(const PelkoMenuBarHooks& hooks) {
  std::lock_guard<std::mutex> hold(HooksLock());
  Hooks() = hooks;
}

HMENU PelkoLoadMenuForDialog(HINSTANCE instance, LPCWSTR name) {
  const PelkoMenuBarHooks hooks = CurrentHooks();
  return hooks.load ? hooks.load(instance, name) : nullptr;
}

// Until an isMenu hook is set no handle passes, so SetMenu then accepts only null.
bool PelkoIsMenu(HMENU menu) {
  const PelkoMenuBarHooks hooks = CurrentHooks();
  return menu != nullptr && hooks.isMenu && hooks.isMenu(menu);
}

void PelkoDestroyMenuBar(HMENU menu) {
  const PelkoMenuBarHooks hooks = CurrentHooks();
  if (menu && hooks.destroy) hooks.destroy(menu);
}

void PelkoDrawMenuBar(HWND window, HMENU menu, HDC dc, const RECT& bar) {
  const PelkoMenuBarHooks hooks = CurrentHooks();
  if (hooks.draw) hooks.draw(window, menu, dc, bar);
}

namespace {

// The window's bar on the screen; false without a window rectangle.
bool BarOnScreen(HWND window, RECT& bar) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return false;
  bar = PelkoFramePartsFor((DWORD)GetWindowLongW(window, GWL_STYLE), (DWORD)GetWindowLongW(window, GWL_EXSTYLE),
                           r.right - r.left, r.bottom - r.top, true)
            .menuBar;
  // The frame parts are worked out from the window's size alone, so the bar is relative to its
  // corner: a bar at top 20 in a window at y 300 ends up at 320.
  OffsetRect(&bar, r.left, r.top);
  return true;
}

}  // namespace

void PelkoTrackMenuBar(HWND window, POINT screen) {
  const PelkoMenuBarHooks hooks = CurrentHooks();
  HMENU menu = GetMenu(window);
  RECT bar{};
  // GetMenu also gives null for a child window, so such a window stops here.
  if (menu == nullptr || hooks.track == nullptr || !BarOnScreen(window, bar)) return;
  hooks.track(window, menu, bar, screen);
}

bool PelkoMenuBarKeys(HWND window, WCHAR mnemonic) {
  const PelkoMenuBarHooks hooks = CurrentHooks();
  HMENU menu = GetMenu(window);
  RECT bar{};
  if (menu == nullptr || hooks.keys == nullptr || !BarOnScreen(window, bar)) return false;
  hooks.keys(window, menu, bar, mnemonic);
  // True means the bar was handed the keys, not that an item had the mnemonic, as the hook returns
  // nothing.
  return true;
}

extern "C" BOOL WINAPI SetMenu(HWND window, HMENU menu) {
  if (menu != nullptr && !PelkoIsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  {
    // This scope frees the lock before SetWindowPos, during which a window procedure may call
    // GetMenu and wait for the same mutex.
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(window);
    if (w == nullptr || (w->style & WS_CHILD)) {
      SetLastError(w ? ERROR_CHILD_WINDOW_MENU : ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    w->menu = menu;
  }
  // The caller keeps a menu it takes away; the bar changes the frame.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

extern "C" HMENU WINAPI GetMenu(HWND window) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(window);
  return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

extern "C" BOOL WINAPI DrawMenuBar(HWND window) {
  if (GetMenu(window) == nullptr) return FALSE;
  PelkoDrawFrame(window);
  return TRUE;
}
