// The mouse capture, mouse tracking (leave and hover), the pointer's position
// and the cursor shape.
#include "base/errors.h"
#include "display/display_backend.h"
#include "kernel/threads.h"
#include "kernel/clock.h"
#include "user/input_injection.h"
#include "user/input_queue.h"
#include "user/usererrors.h"

namespace {

// Milliseconds, used when the caller passes HOVER_DEFAULT.
constexpr DWORD kDefaultHoverTime = 400;
constexpr UINT kDoubleClickTime = 500;

// Every use in this file happens with PelkoUserLock() held, and new callers must hold it too.
PelkoSystemInput& Sys() { return PelkoSystemInputLocked(); }

// Turns a stale handle into null, so a capture whose window is gone or being destroyed counts as
// no capture without anyone clearing the field.
HWND LiveLocked(HWND hwnd) {
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  return w && !w->destroying ? hwnd : nullptr;
}

// Guarded by its own lock, not the user lock. The cursor counts as shown while showCount is 0 or
// more, so it starts out shown.
struct CursorShape {
  std::mutex lock;
  HCURSOR current = nullptr;
  int showCount = 0;
};

// Allocated once and not freed, so calls made while the process shuts down still find it.
CursorShape& Shape() {
  static CursorShape* shape = new CursorShape;
  return *shape;
}

// A popup menu being tracked holds the mouse as the platform's menu mode
// does: SetCapture and ReleaseCapture from other windows leave it with the
// menu, which alone takes it and lets it go. A window that lets the mouse go
// as the pointer leaves it for the menu (on WM_MOUSELEAVE) would end the menu.
bool MenuHoldsCaptureLocked() { return Sys().captureForMenu && LiveLocked(Sys().capture) != nullptr; }

// Gives the mouse to a window of the calling thread and returns the previous live holder. Null can
// mean failure or simply that nobody held it; only failures set the last error here.
HWND TakeCapture(HWND window, bool forMenu) {
  HWND old;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(window);
    if (w == nullptr || w->destroying || w->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (!forMenu && MenuHoldsCaptureLocked()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    old = LiveLocked(Sys().capture);
    Sys().capture = window;
    Sys().captureForMenu = forMenu;
  }
  // Sent after the lock is released, because the receiver may call GetCapture, which takes the
  // same non-recursive mutex. Capturing again with the same window sends nothing.
  if (old && old != window) SendNotifyMessageW(old, WM_CAPTURECHANGED, 0, (LPARAM)window);
  return old;
}

// Has nothing to do when another thread's window holds the mouse, and reports that as success.
// FALSE comes back only when a menu holds it and the caller is not the menu code.
BOOL LetCaptureGo(bool forMenu) {
  HWND old;
  POINT cursor;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    old = LiveLocked(Sys().capture);
    PelkoWindow* w = PelkoFindWindowLocked(old);
    if (w == nullptr || w->threadId != GetCurrentThreadId()) return TRUE;  // not this thread's to release
    if (!forMenu && MenuHoldsCaptureLocked()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    Sys().capture = nullptr;
    Sys().captureForMenu = false;
    cursor = Sys().cursor;
  }
  // The capture is already cleared and the lock free, so a handler that asks GetCapture no longer
  // sees this window.
  PelkoCallWindow(old, WM_CAPTURECHANGED, 0, 0);
  // The window under the pointer learns it is there again.
  PelkoInjectMouseMove(cursor.x, cursor.y);
  return TRUE;
}

}  // namespace

extern "C" HWND WINAPI SetCapture(HWND window) { return TakeCapture(window, false); }
extern "C" BOOL WINAPI ReleaseCapture(void) { return LetCaptureGo(false); }
HWND PelkoSetMenuCapture(HWND menu) { return TakeCapture(menu, true); }
void PelkoReleaseMenuCapture() { LetCaptureGo(true); }

// Answers only for the calling thread: a capture held by another thread's window reads as null.
// Loops that hold the mouse compare this with their own window to notice that they lost it.
extern "C" HWND WINAPI GetCapture(void) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  HWND capture = LiveLocked(Sys().capture);
  PelkoWindow* w = PelkoFindWindowLocked(capture);
  return w && w->threadId == GetCurrentThreadId() ? capture : nullptr;
}

// Each thread queue keeps one tracking record, so a request for another window replaces the
// earlier one.
extern "C" BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  PelkoMouseTracking& tracking = queue.input.tracking;
  const HWND window = track->hwndTrack;
  const bool nonClient = (track->dwFlags & TME_NONCLIENT) != 0;
  const DWORD kinds = track->dwFlags & (TME_LEAVE | TME_HOVER);
  bool leaveNow = false;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    // Handled before the window check, since a query needs no valid hwndTrack.
    if (track->dwFlags & TME_QUERY) {
      track->dwFlags = tracking.window ? tracking.flags : 0;
      track->hwndTrack = tracking.window;
      track->dwHoverTime = tracking.hoverTime;
      return TRUE;
    }
    PelkoWindow* w = PelkoFindWindowLocked(window);
    if (w == nullptr || w->threadId != queue.threadId) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (track->dwFlags & TME_CANCEL) {
      // Cancelling removes only the named kinds: with leave and hover both on, cancelling hover
      // keeps leave. Once neither is left the whole record is reset. A cancel for a window not
      // being tracked succeeds and changes nothing.
      if (tracking.window == window) {
        tracking.flags &= ~kinds;
        if (!(tracking.flags & (TME_LEAVE | TME_HOVER))) tracking = PelkoMouseTracking{};
      }
      return TRUE;
    }
    const bool over = Sys().mouseOver == window && Sys().mouseOverClient == !nonClient;
    if (!over) {
      // Asked too late: the pointer has left already.
      leaveNow = (kinds & TME_LEAVE) != 0;
    } else {
      // The same window and area adds to the running request, so asking for hover after leave
      // keeps both. A different window or area starts from an empty record.
      if (tracking.window != window || ((tracking.flags & TME_NONCLIENT) != 0) != nonClient)
        tracking = PelkoMouseTracking{};
      tracking.window = window;
      tracking.flags |= kinds | (nonClient ? TME_NONCLIENT : 0);
      if (kinds & TME_HOVER) {
        tracking.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? kDefaultHoverTime : track->dwHoverTime;
        tracking.hoverDue = PelkoNow() + tracking.hoverTime;
        tracking.hoverAnchor = Sys().cursor;
      }
    }
  }
  // Posted once the lock is released. A late request for hover alone is dropped, yet still returns
  // TRUE.
  if (leaveNow) PostMessageW(window, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
  return TRUE;
}

extern "C" UINT WINAPI GetDoubleClickTime(void) { return kDoubleClickTime; }

extern "C" BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (point == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(PelkoUserLock());
  *point = Sys().cursor;
  return TRUE;
}

extern "C" BOOL WINAPI SetCursorPos(int x, int y) {
  PelkoInjectMouseMove(x, y);
  return TRUE;
}

extern "C" HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  CursorShape& shape = Shape();
  HCURSOR previous;
  {
    std::lock_guard<std::mutex> hold(shape.lock);
    previous = shape.current;
    shape.current = cursor;
  }
  // Told outside shape.lock, and only when the handle really changed.
  if (previous != cursor) PelkoDisplayNoteChange();  // the desktop's pointer follows at once
  return previous;
}

extern "C" HCURSOR WINAPI GetCursor(void) {
  CursorShape& shape = Shape();
  std::lock_guard<std::mutex> hold(shape.lock);
  return shape.current;
}

extern "C" int WINAPI ShowCursor(BOOL show) {
  CursorShape& shape = Shape();
  int count;
  {
    std::lock_guard<std::mutex> hold(shape.lock);
    count = shape.showCount += show ? 1 : -1;
  }
  // Visibility flips between these two counts: 0 to -1 hides, -1 to 0 shows. A step from 1 to 2
  // changes nothing on screen.
  if (count == 0 || count == -1) PelkoDisplayNoteChange();  // shown or hidden now
  return count;
}

extern "C" BOOL WINAPI GetCursorInfo(PCURSORINFO info) {
  if (info == nullptr || info->cbSize != sizeof(CURSORINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The two locks are taken one after the other and not nested, so no lock order arises between
  // them.
  CursorShape& shape = Shape();
  {
    std::lock_guard<std::mutex> hold(shape.lock);
    info->hCursor = shape.current;
    info->flags = shape.showCount >= 0 ? CURSOR_SHOWING : 0;
  }
  std::lock_guard<std::mutex> g(PelkoUserLock());
  info->ptScreenPos = Sys().cursor;
  return TRUE;
}
