// Focus and activation. Each thread has its active window and its focus
// window; the foreground window is the active window of the thread that gets
// the keyboard. Activation sends WM_ACTIVATEAPP (when the foreground thread
// changes), WM_NCACTIVATE and WM_ACTIVATE; DefWindowProc's WM_ACTIVATE gives
// the window the focus. A thread's menus end when another program takes the
// activation.
#include "user/focus.h"

#include "base/errors.h"
#include "kernel/threads.h"
#include "resources/menus.h"
#include "user/dialogs.h"
#include "user/input.h"
#include "user/input_injection.h"
#include "user/input_queue.h"
#include "user/usererrors.h"

namespace {

PelkoSystemInput& Sys() { return PelkoSystemInputLocked(); }

// The person's acts being handled on this thread (PelkoPersonsAct).
thread_local int t_personsActs = 0;

// Lock held.
HWND Live(HWND hwnd) {
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  return w && !w->destroying ? hwnd : nullptr;
}

DWORD ThreadOfLocked(HWND hwnd) {
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  return w ? w->threadId : 0;
}

HWND RootLocked(HWND hwnd) {
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  while (w && w->parent) w = PelkoFindWindowLocked(w->parent);
  return w ? w->hwnd : nullptr;
}

bool EnabledWithAncestorsLocked(HWND hwnd) {
  for (PelkoWindow* w = PelkoFindWindowLocked(hwnd); w; w = PelkoFindWindowLocked(w->parent))
    if (w->style & WS_DISABLED) return false;
  return true;
}

// `window` is `ancestor` or lies inside it.
bool WithinLocked(HWND window, HWND ancestor) {
  for (PelkoWindow* w = PelkoFindWindowLocked(window); w; w = PelkoFindWindowLocked(w->parent))
    if (w->hwnd == ancestor) return true;
  return false;
}

std::vector<HWND> TopLevelWindowsOfLocked(DWORD thread) {
  std::vector<HWND> out;
  for (auto& [hwnd, w] : PelkoWindowsLocked())
    if (w->threadId == thread && w->parent == nullptr && !w->destroying) out.push_back(hwnd);
  return out;
}

// Tells a window of another thread without waiting for it (that thread may be
// waiting for this one).
void Tell(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { SendNotifyMessageW(hwnd, message, wParam, lParam); }

// The focus leaves a window that is hidden, disabled or destroyed with
// `window`; answers the window that had it.
HWND DropFocusWithin(HWND window) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  for (auto& [id, queue] : PelkoQueuesLocked()) {
    HWND focus = queue->input.focus;
    if (focus != nullptr && (focus == window || WithinLocked(focus, window))) {
      queue->input.focus = nullptr;
      return focus;
    }
  }
  return nullptr;
}

bool DropCaptureWithin(HWND window) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  HWND capture = Sys().capture;
  if (capture == nullptr || (capture != window && !WithinLocked(capture, window))) return false;
  Sys().capture = nullptr;
  return true;
}

// The window that comes to the front when one it owns goes away, as a
// dialog's owner does: the nearest owner still shown, or the modal dialog in
// front of it when one holds it off.
HWND ActivatedAfterOwned(HWND owner) {
  for (HWND w = owner; w != nullptr; w = GetWindow(w, GW_OWNER)) {
    if (!IsWindowVisible(w)) continue;
    if (IsWindowEnabled(w)) return w;
    HWND popup = GetLastActivePopup(w);
    return popup != w && IsWindowEnabled(popup) ? popup : nullptr;
  }
  return nullptr;
}

}  // namespace

UINT PelkoActivateRequestMessage() {
  static const UINT message = RegisterWindowMessageW(u"PelkoActivateRequest");
  return message;
}

void PelkoActivate(HWND top, WORD how) {
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  HWND oldActive, oldForeground;
  DWORD oldThread;
  std::vector<HWND> ours, theirs;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(top);
    if (w == nullptr || w->destroying || w->parent != nullptr || w->threadId != queue.threadId ||
        (w->style & WS_DISABLED))
      return;
    oldActive = Live(queue.input.active);
    oldForeground = Live(Sys().foreground);
    if (oldActive == top && oldForeground == top) return;
    oldThread = oldForeground ? ThreadOfLocked(oldForeground) : 0;
    queue.input.active = top;
    Sys().foreground = top;
    static uint64_t activations = 0;
    w->activatedAt = ++activations;
    PelkoPlaceTopLevelLocked(top, HWND_TOP);
    if (oldThread != queue.threadId) {
      ours = TopLevelWindowsOfLocked(queue.threadId);
      if (oldThread != 0) theirs = TopLevelWindowsOfLocked(oldThread);
    }
  }
  if (oldActive && oldActive != top) {
    PelkoCallWindow(oldActive, WM_NCACTIVATE, FALSE, 0);
    PelkoCallWindow(oldActive, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(oldActive) ? 1 : 0), (LPARAM)top);
  }
  if (oldForeground && oldThread != queue.threadId) {
    Tell(oldForeground, WM_NCACTIVATE, FALSE, 0);
    Tell(oldForeground, WM_ACTIVATE, WA_INACTIVE, (LPARAM)top);
    for (HWND h : theirs) Tell(h, WM_ACTIVATEAPP, FALSE, (LPARAM)queue.threadId);
  }
  for (HWND h : ours) PelkoCallWindow(h, WM_ACTIVATEAPP, TRUE, (LPARAM)oldThread);
  PelkoCallWindow(top, WM_NCACTIVATE, TRUE, 0);
  PelkoCallWindow(top, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(top) ? 1 : 0), (LPARAM)oldActive);
  // A focus left in another top-level window goes.
  HWND stale = nullptr;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    HWND focus = Live(queue.input.focus);
    if (focus != nullptr && RootLocked(focus) != Live(queue.input.active)) {
      queue.input.focus = nullptr;
      stale = focus;
    }
  }
  if (stale) PelkoCallWindow(stale, WM_KILLFOCUS, 0, 0);
}

void PelkoDeactivate(HWND top) {
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  HWND focus;
  std::vector<HWND> ours;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    if (Live(Sys().foreground) != top || Live(queue.input.active) != top) return;
    Sys().foreground = nullptr;
    queue.input.active = nullptr;
    focus = Live(queue.input.focus);
    queue.input.focus = nullptr;
    ours = TopLevelWindowsOfLocked(queue.threadId);
  }
  // The platform ends a menu when another program takes the activation:
  // nothing of it stays over that program's window.
  EndMenu();
  PelkoCallWindow(top, WM_NCACTIVATE, FALSE, 0);
  PelkoCallWindow(top, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(top) ? 1 : 0), 0);
  for (HWND h : ours) PelkoCallWindow(h, WM_ACTIVATEAPP, FALSE, 0);
  if (focus) PelkoCallWindow(focus, WM_KILLFOCUS, 0, 0);
}

BOOL PelkoInjectFocus(HWND topLevel) {
  // The desktop may give the keyboard to a window a modal dialog holds off;
  // the dialog in front of it takes it, as a click there gives it.
  if (topLevel != nullptr && !IsWindowEnabled(topLevel)) topLevel = GetLastActivePopup(topLevel);
  if (topLevel != nullptr) return SetForegroundWindow(topLevel);
  HWND foreground = GetForegroundWindow();
  return foreground != nullptr && SendNotifyMessageW(foreground, PelkoActivateRequestMessage(), TRUE, 0);
}

void PelkoInputWindowHidden(HWND window) {
  if (HWND focus = DropFocusWithin(window)) {
    SendNotifyMessageW(focus, WM_KILLFOCUS, 0, 0);
    // As on the platform, a hidden child that had the focus gives it back to
    // its parent: keys then still reach the window that holds it.
    const HWND parent = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
    if (focus == window && parent != nullptr && GetWindowThreadProcessId(parent, nullptr) == GetCurrentThreadId())
      SetFocus(parent);
  }
  if (DropCaptureWithin(window)) SendNotifyMessageW(window, WM_CAPTURECHANGED, 0, 0);
  HWND owner = nullptr;
  bool wasActive = false;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    for (auto& [id, queue] : PelkoQueuesLocked()) {
      if (queue->input.active != window) continue;
      queue->input.active = nullptr;
      wasActive = true;
    }
    if (Sys().foreground == window) Sys().foreground = nullptr;
    if (PelkoWindow* w = PelkoFindWindowLocked(window)) owner = w->owner;
  }
  if (!wasActive) return;
  SendNotifyMessageW(window, WM_NCACTIVATE, FALSE, 0);
  SendNotifyMessageW(window, WM_ACTIVATE, WA_INACTIVE, (LPARAM)owner);
  if (HWND next = ActivatedAfterOwned(owner)) SetForegroundWindow(next);
}

void PelkoInputWindowDisabled(HWND window) {
  if (HWND focus = DropFocusWithin(window)) SendNotifyMessageW(focus, WM_KILLFOCUS, 0, 0);
  if (DropCaptureWithin(window)) SendNotifyMessageW(window, WM_CAPTURECHANGED, 0, 0);
}

void PelkoInputWindowDestroyed(HWND window) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoSystemInput& sys = Sys();
  auto forget = [window](HWND& h) {
    if (h == window) h = nullptr;
  };
  forget(sys.capture);
  forget(sys.foreground);
  forget(sys.mouseOver);
  for (auto& [id, queue] : PelkoQueuesLocked()) {
    PelkoThreadInput& input = queue->input;
    forget(input.focus);
    forget(input.active);
    forget(input.clickWindow);
    if (input.tracking.window == window) input.tracking = PelkoMouseTracking{};
  }
}

extern "C" HWND WINAPI GetFocus(void) {
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  std::lock_guard<std::mutex> g(PelkoUserLock());
  return Live(queue.input.focus);
}

extern "C" HWND WINAPI GetActiveWindow(void) {
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  std::lock_guard<std::mutex> g(PelkoUserLock());
  return Live(queue.input.active);
}

extern "C" HWND WINAPI GetForegroundWindow(void) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  return Live(Sys().foreground);
}

extern "C" HWND WINAPI SetFocus(HWND window) {
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  if (window == nullptr) {
    HWND old;
    {
      std::lock_guard<std::mutex> g(PelkoUserLock());
      old = Live(queue.input.focus);
      queue.input.focus = nullptr;
    }
    if (old) PelkoCallWindow(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  HWND top, active;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(window);
    if (w == nullptr || w->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (w->threadId != queue.threadId || !EnabledWithAncestorsLocked(window)) {
      SetLastError(ERROR_ACCESS_DENIED);  // another thread's window, or one that takes no input
      return nullptr;
    }
    top = RootLocked(window);
    active = Live(queue.input.active);
  }
  if (top != active) PelkoActivate(top, WA_ACTIVE);
  HWND old;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    old = Live(queue.input.focus);
  }
  if (old == window) return old;
  if (old) PelkoCallWindow(old, WM_KILLFOCUS, (WPARAM)window, 0);
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    if (Live(window) == nullptr) return old;
    queue.input.focus = window;
  }
  PelkoCallWindow(window, WM_SETFOCUS, (WPARAM)old, 0);
  return old;
}

extern "C" HWND WINAPI SetActiveWindow(HWND window) {
  const HWND old = GetActiveWindow();
  HWND top = GetAncestor(window, GA_ROOT);
  if (top == nullptr || GetWindowThreadProcessId(top, nullptr) != GetCurrentThreadId()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  PelkoActivate(top, WA_ACTIVE);
  return old;
}

PelkoPersonsAct::PelkoPersonsAct() { ++t_personsActs; }
PelkoPersonsAct::~PelkoPersonsAct() { --t_personsActs; }

extern "C" BOOL WINAPI SetForegroundWindow(HWND window) {
  HWND top = GetAncestor(window, GA_ROOT);
  if (top == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (GetWindowThreadProcessId(top, nullptr) == GetCurrentThreadId()) {
    PelkoActivate(top, WA_ACTIVE);
  } else {
    // Activation runs on the window's own thread, as its messages must.
    SendNotifyMessageW(top, PelkoActivateRequestMessage(), 0, 0);
  }
  if (PelkoHandlingForegroundGrant() || t_personsActs > 0) {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    Sys().desktopForeground = top;
    ++Sys().desktopForegroundGrants;
  }
  return TRUE;
}
