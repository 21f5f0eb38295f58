/*
 * Reads and applies a window's show state and restored rectangle, both held in the window record
 * under the user lock. Reading is one locked snapshot. Applying alternates locked steps with
 * SetWindowPos and ShowWindow, called with the lock released, so the window is looked up afresh
 * afterwards.
 */
#include "user/placement.h"

#include <mutex>

#include "base/errors.h"
#include "user/user_state.h"
#include "user/window.h"

extern "C" BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  if (placement == nullptr || placement->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(PelkoUserLock());
  const PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The stored flag counts only while the window is minimised.
  const bool restoresMaximized = (w->style & WS_MINIMIZE) && w->restoreToMaximized;
  placement->flags = restoresMaximized ? WPF_RESTORETOMAXIMIZED : 0;
  // Minimised is tested first, so it wins when both style bits are set.
  placement->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  // Only here does the current rectangle differ from the one a restore returns to.
  const bool away = w->parent == nullptr && ((w->style & WS_MAXIMIZE) || restoresMaximized);
  placement->rcNormalPosition = away ? w->normalRect : w->rect;
  return TRUE;
}

extern "C" BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  if (placement == nullptr || placement->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECT& normal = placement->rcNormalPosition;
  bool maximized = false;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // A maximised window stays where it is until restored.
    maximized = w->parent == nullptr && (w->style & WS_MAXIMIZE);
    if (maximized) w->normalRect = normal;
  }
  // Edges become a size: left 100 and right 500 give width 400.
  if (!maximized && !SetWindowPos(hwnd, nullptr, normal.left, normal.top, normal.right - normal.left,
                                  normal.bottom - normal.top, SWP_NOZORDER | SWP_NOACTIVATE))
    return FALSE;
  ShowWindow(hwnd, (int)placement->showCmd);
  // Asked after ShowWindow, since showCmd decides whether the window is now minimised; it may also
  // have vanished by then.
  if ((placement->flags & WPF_RESTORETOMAXIMIZED) && IsIconic(hwnd)) {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    if (PelkoWindow* w = PelkoFindWindowLocked(hwnd)) {
      w->restoreToMaximized = true;
      w->normalRect = normal;
    }
  }
  return TRUE;
}
