// LockWindowUpdate: one window of the process at a time draws nothing (its
// DCs and its children's see no pixels) until it is unlocked; then it and
// its children are painted anew.
#include "base/errors.h"
#include "display/window_update_lock.h"
#include "display/paint.h"
#include "user/window.h"

#include <mutex>

namespace {

std::mutex g_lock;
HWND g_locked = nullptr;

BOOL CALLBACK InvalidateChild(HWND child, LPARAM) {
  InvalidateRect(child, nullptr, TRUE);
  return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI LockWindowUpdate(HWND window) {
  HWND unlocked = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (window != nullptr) {
      if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      if (g_locked != nullptr && IsWindow(g_locked)) return FALSE;  // one at a time
      g_locked = window;
      return TRUE;
    }
    unlocked = g_locked;
    g_locked = nullptr;
  }
  if (unlocked != nullptr && IsWindow(unlocked)) {
    InvalidateRect(unlocked, nullptr, TRUE);
    EnumChildWindows(unlocked, InvalidateChild, 0);
  }
  return TRUE;
}

bool PelkoWindowUpdateLocked(HWND window) {
  HWND locked;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    locked = g_locked;
  }
  return locked != nullptr && window != nullptr && (window == locked || IsChild(locked, window));
}
