// Visibility, enabled state, text, position and the update flag of windows.
#include <algorithm>
#include <mutex>
#include <vector>

#include "base/errors.h"
#include "display/display_backend.h"
#include "display/paint.h"
#include "gdi/rectangles.h"
#include "kernel/threads.h"
#include "user/focus.h"
#include "user/input.h"
#include "user/modal_holds.h"
#include "user/user_state.h"
#include "user/monitors.h"
#include "user/non_client.h"
#include "user/usererrors.h"
#include "user/window_directory.h"

namespace {

PelkoWindow* Need(HWND hwnd) {
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// Reads one field of a local window; false (ERROR_INVALID_WINDOW_HANDLE) when gone.
template <class F>
bool ReadWindow(HWND hwnd, F read) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = Need(hwnd);
  if (w == nullptr) return false;
  read(*w);
  return true;
}

// WM_SIZE for a change of size state that did not change the size, with no
// client area while minimised, as Windows does.
void ReportSizeState(HWND hwnd, DWORD sizeState) {
  if (sizeState == WS_MINIMIZE) {
    PelkoCallWindow(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    return;
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  PelkoCallWindow(hwnd, WM_SIZE, sizeState == WS_MAXIMIZE ? SIZE_MAXIMIZED : SIZE_RESTORED,
                  MAKELPARAM(client.right, client.bottom));
}

// Where a top-level window goes when maximised: the work area of its
// monitor, as far as its WM_GETMINMAXINFO allows.
RECT MaximizedRect(HWND hwnd) {
  MONITORINFO monitor{sizeof monitor};
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  MINMAXINFO limits{};
  limits.ptMaxPosition = POINT{work.left, work.top};
  limits.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
  limits.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  limits.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN) + 2 * GetSystemMetrics(SM_CXSIZEFRAME),
                                GetSystemMetrics(SM_CYVIRTUALSCREEN) + 2 * GetSystemMetrics(SM_CYSIZEFRAME)};
  PelkoCallWindow(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&limits);
  const int width = std::min(limits.ptMaxSize.x, limits.ptMaxTrackSize.x);
  const int height = std::min(limits.ptMaxSize.y, limits.ptMaxTrackSize.y);
  return RECT{limits.ptMaxPosition.x, limits.ptMaxPosition.y, limits.ptMaxPosition.x + width,
              limits.ptMaxPosition.y + height};
}

// Maximising fills the work area and restoring returns to the rectangle
// before; minimising keeps the rectangle. True when the window's size changed
// (its WM_WINDOWPOSCHANGED then made the WM_SIZE).
bool PlaceForSizeState(HWND hwnd, DWORD before, DWORD after) {
  bool topLevel = false;
  RECT normal{};
  ReadWindow(hwnd, [&](PelkoWindow& w) {
    topLevel = w.parent == nullptr;
    if (!(before & WS_MAXIMIZE) && !(before & WS_MINIMIZE && w.restoreToMaximized)) w.normalRect = w.rect;
    w.restoreToMaximized = (after & WS_MINIMIZE) && (before & WS_MAXIMIZE || (before & WS_MINIMIZE && w.restoreToMaximized));
    normal = w.normalRect;
  });
  if (!topLevel || after == WS_MINIMIZE) return false;
  RECT was{}, now{};
  GetWindowRect(hwnd, &was);
  const RECT to = after == WS_MAXIMIZE ? MaximizedRect(hwnd) : normal;
  SetWindowPos(hwnd, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top, SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(hwnd, &now);
  return now.right - now.left != was.right - was.left || now.bottom - now.top != was.bottom - was.top;
}

bool MarkForPaint(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!ReadWindow(hwnd, [](PelkoWindow& w) {
        PelkoMarkNeedsPaintLocked(w);
        PelkoWakeQueue(w.threadId);
      }))
    return false;
  PelkoNoteInvalidated(hwnd, rect, erase);  // the drawing side keeps the area
  return true;
}

// The visible children under an area of the window's client area paint
// again where it covers them, frames included, and theirs in turn: the
// window's own painting there lands on them. A window with WS_CLIPCHILDREN
// keeps its children out of it, unless `all` (a window shown) takes them all.
void InvalidateChildren(HWND hwnd, const RECT& area, BOOL erase, bool all) {
  if (!all && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CLIPCHILDREN)) return;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT place{}, frame{}, covered{};
    bool visible = false;
    if (!ReadWindow(child, [&](PelkoWindow& w) {
          visible = (w.style & WS_VISIBLE) != 0;
          place = w.rect;
          frame = w.nonClient;
        }) ||
        !visible || !IntersectRect(&covered, &place, &area))
      continue;
    // In the child's client coordinates; what lies outside its client area is its frame.
    OffsetRect(&covered, -place.left - frame.left, -place.top - frame.top);
    RECT client{}, inside{};
    GetClientRect(child, &client);
    const bool inClient = IntersectRect(&inside, &covered, &client) != FALSE;
    if (!inClient || !EqualRect(&inside, &covered)) PelkoFrameChanged(child);
    if (!inClient) continue;
    MarkForPaint(child, &inside, erase);
    InvalidateChildren(child, inside, erase, all);
  }
}

}  // namespace

extern "C" BOOL WINAPI ShowWindow(HWND hwnd, int command) {
  bool wasVisible = false;
  if (!ReadWindow(hwnd, [&](PelkoWindow& w) { wasVisible = (w.style & WS_VISIBLE) != 0; })) return FALSE;
  const bool show = command != SW_HIDE;
  if (show != wasVisible) {
    PelkoCallWindow(hwnd, WM_SHOWWINDOW, show, 0);
    ReadWindow(hwnd, [&](PelkoWindow& w) {
      if (show) {
        w.style |= WS_VISIBLE;
        PelkoMarkNeedsPaintLocked(w);
      } else {
        w.style &= ~WS_VISIBLE;
      }
      PelkoWakeQueue(w.threadId);
    });
    // Shown, it paints whole with its visible children, also when a part was
    // invalidated while hidden.
    if (show) {
      PelkoNoteInvalidated(hwnd, nullptr, TRUE);
      PelkoFrameChanged(hwnd);
      RECT client{};
      GetClientRect(hwnd, &client);
      InvalidateChildren(hwnd, client, TRUE, true);
    }
  }
  if (!show && wasVisible) {
    PelkoInputWindowHidden(hwnd);
    // What the child covered shows its parent again.
    HWND parent = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
    RECT covered;
    if (parent != nullptr && GetWindowRect(hwnd, &covered)) {
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&covered), 2);
      InvalidateRect(parent, &covered, TRUE);
    }
  }
  // SW_SHOW and SW_SHOWNA show the window in the size state it already has.
  bool restored = false;  // from minimised
  if (show && command != SW_SHOW && command != SW_SHOWNA) {
    DWORD sizeState = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE ||
                              command == SW_FORCEMINIMIZE
                          ? WS_MINIMIZE
                      : command == SW_MAXIMIZE ? WS_MAXIMIZE
                                               : 0;
    // A desktop that cannot minimise a window leaves it on the screen; marked
    // minimised, it would be taken for one the person can bring back.
    if (sizeState == WS_MINIMIZE) {
      bool topLevel = false;
      DWORD kept = 0;
      ReadWindow(hwnd, [&](PelkoWindow& w) {
        topLevel = w.parent == nullptr;
        kept = w.style & (WS_MINIMIZE | WS_MAXIMIZE);
      });
      if (topLevel && !PelkoDisplayCanMinimize(hwnd)) sizeState = kept;
    }
    DWORD sizeStateBefore = 0;
    ReadWindow(hwnd, [&](PelkoWindow& w) {
      sizeStateBefore = w.style & (WS_MINIMIZE | WS_MAXIMIZE);
      // A window minimised from maximised is restored maximised.
      if (command == SW_RESTORE && (w.style & WS_MINIMIZE) && w.restoreToMaximized) sizeState = WS_MAXIMIZE;
      w.style = (w.style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | sizeState;
    });
    if (sizeState != sizeStateBefore && !PlaceForSizeState(hwnd, sizeStateBefore, sizeState))
      ReportSizeState(hwnd, sizeState);
    restored = (sizeStateBefore & WS_MINIMIZE) && !(sizeState & WS_MINIMIZE);
  }
  // Showing a top-level window of this thread brings it to the front, unless asked not to.
  const bool activates = command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED || command == SW_SHOW ||
                         command == SW_RESTORE || command == SW_SHOWDEFAULT;
  bool ownTopLevel = false;
  ReadWindow(hwnd, [&](PelkoWindow& w) { ownTopLevel = !(w.style & WS_CHILD) && w.threadId == GetCurrentThreadId(); });
  if (show && activates && ownTopLevel) PelkoActivate(hwnd, WA_ACTIVE);
  // Restored from minimised, the window takes the focus itself, also when it
  // stayed active, as on Windows: a control clicked to minimise it (its
  // minimise button) does not keep the keys.
  if (restored && activates && ownTopLevel) SetFocus(hwnd);
  return wasVisible;
}

extern "C" BOOL WINAPI IsWindowVisible(HWND hwnd) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  for (PelkoWindow* w = PelkoFindWindowLocked(hwnd); w; w = PelkoFindWindowLocked(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (w->parent == nullptr) return TRUE;
  }
  return FALSE;
}

extern "C" BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled = false, disabled = false;
  if (!ReadWindow(hwnd, [&](PelkoWindow& w) {
        wasDisabled = (w.style & WS_DISABLED) != 0;
        // A window a modal loop holds off stays disabled until the loop ends;
        // what the program asks meanwhile is what it comes back as.
        if (!PelkoKeepBeneathModalHoldsLocked(w, enable != FALSE))
          w.style = enable ? (w.style & ~WS_DISABLED) : (w.style | WS_DISABLED);
        disabled = (w.style & WS_DISABLED) != 0;
      }))
    return FALSE;
  if (disabled && !wasDisabled) PelkoInputWindowDisabled(hwnd);
  if (wasDisabled != disabled) PelkoCallWindow(hwnd, WM_ENABLE, !disabled, 0);
  return wasDisabled;
}

extern "C" BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  bool enabled = false;
  ReadWindow(hwnd, [&](PelkoWindow& w) { enabled = !(w.style & WS_DISABLED); });
  return enabled;
}

extern "C" BOOL WINAPI IsIconic(HWND hwnd) {
  bool yes = false;
  ReadWindow(hwnd, [&](PelkoWindow& w) { yes = (w.style & WS_MINIMIZE) != 0; });
  return yes;
}

extern "C" BOOL WINAPI IsZoomed(HWND hwnd) {
  bool yes = false;
  ReadWindow(hwnd, [&](PelkoWindow& w) { yes = (w.style & WS_MAXIMIZE) != 0; });
  return yes;
}

extern "C" BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd) || PelkoIsRemoteWindow(hwnd)) {
    SetLastError(PelkoIsRemoteWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return (BOOL)SendMessageW(hwnd, WM_SETTEXT, 0, (LPARAM)text);
}

extern "C" int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  if (text == nullptr || maxCount <= 0) return 0;
  text[0] = 0;
  if (PelkoIsRemoteWindow(hwnd)) {
    // Another process's window answers with the title it published.
    PelkoPublishedWindow remote;
    if (!PelkoFindRemoteWindow(hwnd, remote)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    const size_t n = std::min(remote.title.size(), (size_t)maxCount - 1);
    std::copy_n(remote.title.begin(), n, text);
    text[n] = 0;
    return (int)n;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return (int)SendMessageW(hwnd, WM_GETTEXT, (WPARAM)maxCount, (LPARAM)text);
}

extern "C" int WINAPI GetWindowTextLengthW(HWND hwnd) {
  if (!IsWindow(hwnd) || PelkoIsRemoteWindow(hwnd)) return 0;
  return (int)SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

namespace {

// A window's place among its siblings (top-level windows: among all
// top-level windows), topmost first. True when a child's order changed.
bool PlaceAmongSiblings(HWND hwnd, HWND insertAfter) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  if (w == nullptr || insertAfter == hwnd) return false;
  if (w->parent == nullptr) {
    // Top-level windows each paint a framebuffer of their own: nothing to repaint.
    PelkoPlaceTopLevelLocked(hwnd, insertAfter);
    return false;
  }
  std::vector<HWND>& siblings = PelkoFindWindowLocked(w->parent)->children;
  const std::vector<HWND> before = siblings;
  siblings.erase(std::find(siblings.begin(), siblings.end(), hwnd));
  auto at = siblings.begin();  // HWND_TOP; for children the topmost forms mean the same
  if (insertAfter == HWND_BOTTOM) {
    at = siblings.end();
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    auto sibling = std::find(siblings.begin(), siblings.end(), insertAfter);
    if (sibling != siblings.end()) at = sibling + 1;
  }
  siblings.insert(at, hwnd);
  return siblings != before;
}

// A visible child that moved or changed size: what it covered before (in
// its parent's client coordinates) is painted again by the parent and the
// siblings under it, and the child paints itself at its new place.
void RepaintAfterMove(HWND hwnd, const RECT& before) {
  const HWND parent = GetAncestor(hwnd, GA_PARENT);
  if (parent == nullptr || parent == GetDesktopWindow() || !IsWindowVisible(hwnd)) return;
  InvalidateRect(parent, &before, TRUE);
  for (HWND sibling = GetWindow(parent, GW_CHILD); sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == hwnd || !IsWindowVisible(sibling)) continue;
    RECT place{}, overlap{};
    if (!PelkoGetWindowRectInParent(sibling, &place) || !IntersectRect(&overlap, &place, &before)) continue;
    MapWindowPoints(parent, sibling, reinterpret_cast<POINT*>(&overlap), 2);
    InvalidateRect(sibling, &overlap, TRUE);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

extern "C" BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  RECT before{}, after{};
  if (!ReadWindow(hwnd, [&](PelkoWindow& w) { before = w.rect; })) return FALSE;
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    pos.x = before.left;
    pos.y = before.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = before.right - before.left;
    pos.cy = before.bottom - before.top;
  }
  // The window may change the place or size it is given.
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
    PelkoCallWindow(hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
  if (!ReadWindow(hwnd, [&](PelkoWindow& w) {
        if (!(pos.flags & SWP_NOMOVE)) {
          w.rect.right += pos.x - w.rect.left;
          w.rect.bottom += pos.y - w.rect.top;
          w.rect.left = pos.x;
          w.rect.top = pos.y;
        }
        if (!(pos.flags & SWP_NOSIZE)) {
          w.rect.right = w.rect.left + pos.cx;
          w.rect.bottom = w.rect.top + pos.cy;
        }
        after = w.rect;
      }))
    return FALSE;
  // WINDOWPOSCHANGED says what changed; DefWindowProc makes WM_MOVE and WM_SIZE of it.
  const bool moved = after.left != before.left || after.top != before.top;
  const bool sized = after.right - after.left != before.right - before.left ||
                     after.bottom - after.top != before.bottom - before.top;
  // A new size or frame style asks the window for its client area again.
  if (sized || (flags & SWP_FRAMECHANGED)) {
    PelkoRecalcNonClient(hwnd);
    PelkoFrameChanged(hwnd);
  }
  if ((flags & SWP_FRAMECHANGED) && !sized && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
  if (moved || sized) {
    WINDOWPOS changed{hwnd,           pos.hwndInsertAfter, after.left, after.top, after.right - after.left,
                      after.bottom - after.top,
                      pos.flags | (moved ? 0u : (UINT)SWP_NOMOVE) | (sized ? 0u : (UINT)SWP_NOSIZE)};
    PelkoCallWindow(hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&changed);
    if (!(flags & SWP_NOREDRAW)) RepaintAfterMove(hwnd, before);
  }
  // A window raised over its siblings paints what it now covers.
  if (!(flags & SWP_NOZORDER) && PlaceAmongSiblings(hwnd, insertAfter) && !(flags & SWP_NOREDRAW))
    InvalidateRect(hwnd, nullptr, TRUE);
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

extern "C" BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

extern "C" BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hwnd == GetDesktopWindow()) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  if (!PelkoGetWindowRectInParent(hwnd, rect)) return FALSE;
  POINT origin{0, 0};
  const HWND parent = GetAncestor(hwnd, GA_PARENT);
  if (parent != nullptr && parent != GetDesktopWindow() && !ClientToScreen(parent, &origin)) return FALSE;
  rect->left += origin.x;
  rect->right += origin.x;
  rect->top += origin.y;
  rect->bottom += origin.y;
  return TRUE;
}

extern "C" BOOL WINAPI PelkoGetWindowRectInParent(HWND hwnd, LPRECT rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ReadWindow(hwnd, [&](PelkoWindow& w) { *rect = w.rect; });
}

namespace {

// Where the window's client area starts on the screen: inside its frame.
bool ClientOrigin(HWND hwnd, POINT& origin) {
  RECT rect, frame{};
  if (!GetWindowRect(hwnd, &rect)) return false;
  ReadWindow(hwnd, [&](PelkoWindow& w) { frame = w.nonClient; });
  origin = POINT{rect.left + frame.left, rect.top + frame.top};
  return true;
}

RECT ClientSize(const PelkoWindow& w) {
  const RECT& f = w.nonClient;
  return RECT{0, 0, std::max<LONG>(0, w.rect.right - w.rect.left - f.left - f.right),
              std::max<LONG>(0, w.rect.bottom - w.rect.top - f.top - f.bottom)};
}

}  // namespace

extern "C" BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  POINT origin;
  if (point == nullptr || !ClientOrigin(hwnd, origin)) return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

extern "C" BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  POINT origin;
  if (point == nullptr || !ClientOrigin(hwnd, origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

extern "C" int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT fromOrigin{0, 0}, toOrigin{0, 0};
  if ((from != nullptr && !ClientOrigin(from, fromOrigin)) || (to != nullptr && !ClientOrigin(to, toOrigin))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const int dx = fromOrigin.x - toOrigin.x, dy = fromOrigin.y - toOrigin.y;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  SetLastError(ERROR_SUCCESS);
  return MAKELONG(dx, dy);
}

extern "C" BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ReadWindow(hwnd, [&](PelkoWindow& w) { *rect = ClientSize(w); });
}

extern "C" BOOL WINAPI BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void PelkoInvalidateChildrenUnder(HWND hwnd, const RECT& area, BOOL erase) { InvalidateChildren(hwnd, area, erase, false); }

void PelkoFitMaximizedWindow(HWND hwnd) {
  const RECT to = MaximizedRect(hwnd);
  SetWindowPos(hwnd, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

extern "C" BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!MarkForPaint(hwnd, rect, erase)) return FALSE;
  RECT client{}, area{};
  GetClientRect(hwnd, &client);
  if (rect == nullptr ? CopyRect(&area, &client) : IntersectRect(&area, rect, &client))
    InvalidateChildren(hwnd, area, erase, false);
  return TRUE;
}

extern "C" BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
  if (!ReadWindow(hwnd, [](PelkoWindow& w) { w.needsPaint = false; })) return FALSE;
  PelkoNoteValidated(hwnd, rect);
  return TRUE;
}

extern "C" BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  bool pending = false;
  ReadWindow(hwnd, [&](PelkoWindow& w) {
    pending = w.needsPaint;
    if (rect) *rect = pending ? ClientSize(w) : RECT{};
  });
  return pending;
}

extern "C" BOOL WINAPI UpdateWindow(HWND hwnd) {
  bool pending = false, visible = false;
  if (!ReadWindow(hwnd, [&](PelkoWindow& w) {
        visible = (w.style & WS_VISIBLE) != 0;
        pending = w.needsPaint && visible;
      }))
    return FALSE;
  if (pending) {
    PelkoPaintFrameIfDue(hwnd);
    PelkoCallWindow(hwnd, WM_PAINT, 0, 0);
  }
  // Then the children of this thread, each over the window, the topmost first.
  if (visible)
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
      if (GetWindowThreadProcessId(child, nullptr) == GetCurrentThreadId()) UpdateWindow(child);
  return TRUE;
}
