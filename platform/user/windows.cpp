// Creating and destroying windows, their data, hierarchy and state.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <utility>

#include "base/errors.h"
#include "display/paint.h"
#include "kernel/threads.h"
#include "user/focus.h"
#include "user/menu_bar.h"
#include "user/modal_holds.h"
#include "user/non_client.h"
#include "user/user_state.h"
#include "user/usererrors.h"
#include "user/window_directory.h"
#include "user/work_area_change.h"

// Keeps the process's windows as records in one shared map and implements the calls that create,
// destroy, relink, query and enumerate them. Records are read and changed under PelkoUserLock, but
// window procedures, hooks and enumeration callbacks run with it released, since they may call
// back into these functions. Code that crosses such a call keeps the HWND and looks the record up
// again. Creation links the record first and then sends its messages; destruction marks the whole
// tree, sends its messages and then erases the records.
std::shared_ptr<PelkoWindowClass> PelkoFindClassLocked(LPCWSTR name);

namespace {

// The low half of a handle, with the process id in the high half. With process id 5 the first
// window is 0x500020000 and the next 0x500020002.
std::atomic<uint32_t> g_nextSerial{0x20000};

// One hook per thread, good for a single window: CreateWindowExW clears it before calling it.
thread_local PelkoCreateHook t_createHook = nullptr;
thread_local void* t_createHookContext = nullptr;

HWND NewHandle() { return (HWND)(((uintptr_t)getpid() << 32) | g_nextSerial.fetch_add(2)); }

bool IsTopLevel(const PelkoWindow& w) { return (w.style & WS_CHILD) == 0; }

// Looks a local window up; sets ERROR_INVALID_WINDOW_HANDLE when gone. Lock held.
PelkoWindow* Need(HWND hwnd) {
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// The windows to take down with `hwnd`, parents before children, owned popups first.
void CollectForDestroy(HWND hwnd, std::vector<HWND>& order) {
  // Pushed before the recursion, so a parent precedes its children. For A with children B and C,
  // and D inside B, the order is A, B, D, C; read backwards, as for WM_NCDESTROY, each child
  // precedes its parent.
  order.push_back(hwnd);
  if (PelkoWindow* w = PelkoFindWindowLocked(hwnd))
    for (HWND child : w->children) CollectForDestroy(child, order);
}

// Takes the window out of its parent's child list only; w.parent itself stays as it was, for the
// caller to change.
void Unlink(PelkoWindow& w) {
  if (w.parent)
    if (PelkoWindow* p = PelkoFindWindowLocked(w.parent)) std::erase(p->children, w.hwnd);
}

}  // namespace

void PelkoSetNextCreateHook(PelkoCreateHook hook, void* context) {
  t_createHook = hook;
  t_createHookContext = context;
}

// Copies the procedure under the lock and calls it after release, because the procedure may call
// functions that take the same mutex. A window that is gone yields 0, which CreateWindowExW reads
// as a refused WM_NCCREATE.
LRESULT PelkoCallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    if (w == nullptr) return 0;
    proc = w->proc;
  }
  // Another thread's request to (de)activate this window runs here, on the window's own thread.
  if (message == PelkoActivateRequestMessage()) {
    if (wParam)
      PelkoDeactivate(hwnd);
    else
      PelkoActivate(hwnd, WA_ACTIVE);
    // The request ends here, so the window procedure never sees this private message.
    return 0;
  }
  if (message == PelkoWorkAreaChangeMessage()) {
    PelkoTakeWorkAreaChange(hwnd);
    return 0;
  }
  return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

// Works in two halves. Under the lock the arguments are checked and the record is linked in; each
// failure there returns before a record exists, so nothing needs undoing. With the lock released,
// the hook, WM_NCCREATE and WM_CREATE run against the linked record, and a refusal is undone
// through DestroyWindow.
extern "C" HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                                       int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                       LPVOID param) {
  PelkoCurrentQueue();
  HWND hwnd = nullptr;
  bool topLevel = false;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    auto cls = PelkoFindClassLocked(className);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // Must precede the lookup, since HWND_MESSAGE is a marker and not a window. It then counts as
    // no parent, so combined with WS_CHILD it fails the check below.
    if (parent == HWND_MESSAGE) parent = nullptr;
    PelkoWindow* parentWindow = nullptr;
    if (parent != nullptr && (parentWindow = PelkoFindWindowLocked(parent)) == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if ((style & WS_CHILD) && parentWindow == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);  // a child needs a parent
      return nullptr;
    }
    auto w = std::make_unique<PelkoWindow>();
    hwnd = w->hwnd = NewHandle();
    w->windowClass = cls;
    w->proc = cls->info.lpfnWndProc;
    w->style = style & ~WS_VISIBLE;  // shown after WM_CREATE
    w->exStyle = exStyle;
    w->instance = instance;
    // Zeroed bytes that GetWindowLongPtrW and SetWindowLongPtrW reach with indexes from 0 up.
    w->extra.assign((size_t)cls->info.cbWndExtra, 0);
    w->threadId = GetCurrentThreadId();
    // The marker in x also overrides y, and the one in width overrides height. With x =
    // CW_USEDEFAULT, y = 50 and a size of 300 by 200, the rectangle is 0, 0, 300, 200.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    w->rect = RECT{x, y, x + width, y + height};
    if (style & WS_CHILD) {
      w->parent = parent;
      // For a child the menu argument carries the control id, which GetDlgItem matches.
      w->id = (LONG_PTR)menu;
      parentWindow->children.push_back(hwnd);
    } else {
      w->menu = menu;  // checked below, outside the lock
    }
    if (!(style & WS_CHILD) && parentWindow != nullptr) {
      // A top-level window's "parent" is its owner, always a top-level window.
      HWND root = parent;
      // Given a button inside a panel inside a frame, the climb ends with the frame as owner.
      for (PelkoWindow* p = parentWindow; p && p->parent; p = PelkoFindWindowLocked(p->parent)) root = p->parent;
      w->owner = root;
    }
    topLevel = IsTopLevel(*w);
    // Paired with the decrement in DestroyWindow, just before the record is erased.
    ++cls->windowCount;
    // A window made under a modal loop that holds off its owner's chain
    // takes no input until that loop ends, as the ones there before.
    if (topLevel) PelkoHoldOffNewWindowLocked(*w);
    // The move leaves w empty, so whatever needs the record has to come before this line.
    PelkoWindowsLocked()[hwnd] = std::move(w);
    if (topLevel) PelkoPlaceTopLevelLocked(hwnd, HWND_TOP);  // a new window comes in front
  }
  if (PelkoCreateHook hook = t_createHook) {
    // Cleared before the call, so a window created by the hook itself does not set it off again.
    t_createHook = nullptr;
    hook(hwnd, t_createHookContext);
  }
  // A top-level window's menu is its menu bar, when it is one.
  if (!(style & WS_CHILD) && menu != nullptr && !PelkoIsMenu(menu)) {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    // Looked up afresh, as the hook ran without the lock and may have destroyed the window.
    if (PelkoWindow* w = PelkoFindWindowLocked(hwnd)) w->menu = nullptr;
  }
  // The structure lists height before width and y before x. The position and size have their
  // defaults filled in, and the style still has the WS_VISIBLE bit that the record lacks.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, (LONG)style, windowName, className, exStyle};
  // The two messages refuse differently: WM_NCCREATE with 0, WM_CREATE with -1. A refused
  // WM_NCCREATE skips the steps after it.
  bool ok = PelkoCallWindow(hwnd, WM_NCCREATE, 0, (LPARAM)&cs) != 0;
  if (ok) PelkoRecalcNonClient(hwnd);
  if (ok) ok = PelkoCallWindow(hwnd, WM_CREATE, 0, (LPARAM)&cs) != -1;
  if (!ok) {
    // Comes before SetLastError, so that nothing the teardown calls can replace the error reported
    // to the caller.
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // creation refused by the window
    return nullptr;
  }
  if (topLevel) PelkoPublishTopLevelWindows();
  // Tests the caller's argument, because the bit was masked out of the record.
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  // Handlers run by the calls above may have destroyed the window, so its handle is checked before
  // it is returned.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

extern "C" BOOL WINAPI DestroyWindow(HWND hwnd) {
  std::vector<HWND> order;
  bool topLevel = false;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = Need(hwnd);
    if (w == nullptr) return FALSE;
    if (w->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);  // only the owning thread destroys a window
      return FALSE;
    }
    // A handler that destroys a window already on its way out gets success here, not a second
    // teardown.
    if (w->destroying) return TRUE;
  }
  // Owned windows go first, each whole, while their owner is still whole;
  // another thread's are only let go, as that thread alone destroys them.
  for (;;) {
    // One owned window per turn, with a fresh scan each time: destroying it erases map entries and
    // runs handlers, so an iterator could not be kept across the call.
    HWND owned = nullptr;
    {
      std::lock_guard<std::mutex> g(PelkoUserLock());
      for (auto& [h, o] : PelkoWindowsLocked()) {
        if (o->owner != hwnd || o->destroying) continue;
        if (o->threadId != GetCurrentThreadId()) {
          o->owner = nullptr;
          continue;
        }
        owned = h;
        break;
      }
    }
    if (owned == nullptr) break;
    DestroyWindow(owned);
  }
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    if (w == nullptr || w->destroying) return TRUE;  // an owned window's WM_DESTROY took it
    topLevel = IsTopLevel(*w);
    // Collected only now, since handlers of the owned windows may have changed the children.
    // Listing and marking share one hold of the lock, so no listed window can start a teardown of
    // its own in between.
    CollectForDestroy(hwnd, order);
    for (HWND h : order)
      if (PelkoWindow* d = PelkoFindWindowLocked(h)) d->destroying = true;
  }
  if (IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_HIDE);
  for (HWND h : order) PelkoInputWindowDestroyed(h);
  // WM_DESTROY goes parent first, WM_NCDESTROY children first.
  for (HWND h : order) PelkoCallWindow(h, WM_DESTROY, 0, 0);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    PelkoCallWindow(*it, WM_NCDESTROY, 0, 0);
    HMENU menuBar = nullptr;
    {
      std::lock_guard<std::mutex> g(PelkoUserLock());
      PelkoWindow* w = PelkoFindWindowLocked(*it);
      if (w == nullptr) continue;
      // Detached under the lock and destroyed after it is released, so the record no longer names
      // the menu by then.
      menuBar = std::exchange(w->menu, nullptr);
    }
    PelkoDestroyMenuBar(menuBar);  // a window's menu goes with it
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(*it);
    if (w == nullptr) continue;
    // Children come first in this loop, so a child's parent still has its record here. The pointer
    // w must not be used after the erase below.
    Unlink(*w);
    --w->windowClass->windowCount;
    PelkoPurgeWindowLocked(*it);
    PelkoWindowsLocked().erase(*it);
    std::erase(PelkoTopLevelOrderLocked(), *it);
  }
  for (HWND h : order) PelkoForgetWindowDrawing(h);
  if (topLevel) PelkoPublishTopLevelWindows();
  return TRUE;
}

extern "C" BOOL WINAPI IsWindow(HWND hwnd) {
  if (hwnd == nullptr) return FALSE;
  if (PelkoIsRemoteWindow(hwnd)) {
    PelkoPublishedWindow remote;
    return PelkoFindRemoteWindow(hwnd, remote);
  }
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  return w != nullptr;
}

// Calls the given procedure directly, without the lookup or the private messages of
// PelkoCallWindow. A subclassing procedure uses it to pass messages on to the one
// SetWindowLongPtrW returned.
extern "C" LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return 0;
  return proc(hwnd, message, wParam, lParam);
}

extern "C" LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = Need(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWLP_WNDPROC: return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE: return (LONG_PTR)w->instance;
    case GWLP_HWNDPARENT: return (LONG_PTR)(w->parent ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return (LONG)w->style;
    case GWL_EXSTYLE: return (LONG)w->exStyle;
    case GWLP_USERDATA: return w->userData;
  }
  // The whole value has to fit. With 12 extra bytes and an 8-byte LONG_PTR, index 4 passes (4 + 8
  // = 12) and 5 fails. Negative indexes not handled above are refused before the cast to size_t
  // would make them huge.
  if (index < 0 || (size_t)index + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR value;
  // Copied bytewise because the offset need not be aligned for a LONG_PTR.
  std::memcpy(&value, w->extra.data() + index, sizeof value);
  return value;
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = Need(hwnd);
  if (w == nullptr) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC: old = (LONG_PTR)w->proc; w->proc = (WNDPROC)value; break;
    case GWLP_HINSTANCE: old = (LONG_PTR)w->instance; w->instance = (HINSTANCE)value; break;
    case GWLP_ID: old = w->id; w->id = value; break;
    case GWL_STYLE:
      old = (LONG)w->style;
      w->style = (DWORD)value;
      // Called once the new style is stored; the flag is true when that style lacks WS_DISABLED.
      PelkoKeepBeneathModalHoldsLocked(*w, !(value & WS_DISABLED));
      break;
    case GWL_EXSTYLE: old = (LONG)w->exStyle; w->exStyle = (DWORD)value; break;
    case GWLP_USERDATA: old = w->userData; w->userData = value; break;
    case GWLP_HWNDPARENT:
      old = (LONG_PTR)w->owner;
      if (!w->parent) w->owner = (HWND)value;
      break;
    default:
      if (index < 0 || (size_t)index + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
      }
      std::memcpy(&old, w->extra.data() + index, sizeof old);
      std::memcpy(w->extra.data() + index, &value, sizeof value);
  }
  SetLastError(ERROR_SUCCESS);  // lets a caller tell a zero old value from a failure
  return old;
}

extern "C" LONG WINAPI GetWindowLongW(HWND hwnd, int index) { return (LONG)GetWindowLongPtrW(hwnd, index); }
extern "C" LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value) {
  return (LONG)SetWindowLongPtrW(hwnd, index, value);
}

// The style decides: a child gets its parent, a popup its owner. Another owned window gets null
// here, though GWLP_HWNDPARENT still reports its owner.
extern "C" HWND WINAPI GetParent(HWND hwnd) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = Need(hwnd);
  if (w == nullptr) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

extern "C" HWND WINAPI SetParent(HWND child, HWND newParent) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = Need(child);
  if (w == nullptr) return nullptr;
  PelkoWindow* p = nullptr;
  // Checked before Unlink, so an invalid new parent leaves the tree as it was.
  if (newParent != nullptr && (p = Need(newParent)) == nullptr) return nullptr;
  HWND old = w->parent;
  Unlink(*w);
  w->parent = newParent;
  // Appended at the end, so setting the same parent again moves the child to last place.
  if (p) p->children.push_back(child);
  return old;
}

extern "C" HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = Need(hwnd);
  if (w == nullptr) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent;
    // For a button in a dialog owned by a frame, GA_ROOT gives the dialog and GA_ROOTOWNER the
    // frame. An owner no longer in the map ends the climb.
    case GA_ROOT:
    case GA_ROOTOWNER: {
      while (w->parent) w = PelkoFindWindowLocked(w->parent);
      if (flags == GA_ROOTOWNER)
        while (w->owner && PelkoFindWindowLocked(w->owner)) w = PelkoFindWindowLocked(w->owner);
      return w->hwnd;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

extern "C" HWND WINAPI GetWindow(HWND hwnd, UINT relation) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = Need(hwnd);
  if (w == nullptr) return nullptr;
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  // Children stand in the order they were linked, top-level windows front to back. Among A, B, C,
  // GW_HWNDNEXT from B gives C, and from C gives null.
  const auto& siblings = w->parent ? PelkoFindWindowLocked(w->parent)->children : PelkoTopLevelOrderLocked();
  auto at = std::find(siblings.begin(), siblings.end(), hwnd);
  if (at == siblings.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV: return at == siblings.begin() ? nullptr : *(at - 1);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// Climbs from the window through its parents, so descendants at any depth count but a window is
// not its own child.
extern "C" BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  for (PelkoWindow* w = PelkoFindWindowLocked(hwnd); w && w->parent; w = PelkoFindWindowLocked(w->parent))
    if (w->parent == parent) return TRUE;
  return FALSE;
}

extern "C" HWND WINAPI GetDlgItem(HWND dialog, int id) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = Need(dialog);
  if (w == nullptr) return nullptr;
  // Looks at direct children only; if an id occurs twice, the first in the list wins.
  for (HWND child : w->children)
    if (PelkoFindWindowLocked(child)->id == id) return child;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

extern "C" int WINAPI GetDlgCtrlID(HWND hwnd) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = Need(hwnd);
  return (w && w->parent) ? (int)w->id : 0;
}

// The high half is zero, where NewHandle puts the process id, so no created window gets this
// value.
extern "C" HWND WINAPI GetDesktopWindow(void) { return (HWND)(uintptr_t)0x10010; }

namespace {
// Gathers handles under the lock, then calls back without it, so the callback may create or
// destroy windows. The match function runs with the lock held and must not take it again.
BOOL EnumMatching(WNDENUMPROC proc, LPARAM lParam, const std::function<bool(const PelkoWindow&)>& match) {
  std::vector<HWND> found;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    for (auto& [h, w] : PelkoWindowsLocked())
      if (match(*w)) found.push_back(h);
  }
  // Skips windows destroyed since the list was made, perhaps by an earlier callback. A callback
  // returning FALSE ends the enumeration.
  for (HWND h : found)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

// Top-level windows front to back.
BOOL EnumTopLevel(WNDENUMPROC proc, LPARAM lParam, DWORD threadId) {
  // The same snapshot scheme as EnumMatching, but taken from the ordered list; a threadId of 0
  // admits all threads.
  std::vector<HWND> found;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    for (HWND h : PelkoTopLevelOrderLocked()) {
      PelkoWindow* w = PelkoFindWindowLocked(h);
      if (w && (threadId == 0 || w->threadId == threadId)) found.push_back(h);
    }
  }
  for (HWND h : found)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}
}  // namespace

extern "C" BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  return EnumTopLevel(proc, lParam, 0);
}

extern "C" BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  // Must not go on to EnumTopLevel, where 0 stands for all threads.
  if (threadId == 0) return TRUE;
  return EnumTopLevel(proc, lParam, threadId);
}

extern "C" BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  return EnumMatching(proc, lParam, [parent](const PelkoWindow& w) {
    // Climbing the parents finds descendants at any depth, not just direct children.
    for (PelkoWindow* p = PelkoFindWindowLocked(w.parent); p; p = PelkoFindWindowLocked(p->parent))
      if (p->hwnd == parent) return true;
    return false;
  });
}

extern "C" DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  if (PelkoIsRemoteWindow(hwnd)) {
    PelkoPublishedWindow remote;
    if (!PelkoFindRemoteWindow(hwnd, remote)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (processId) *processId = (DWORD)remote.pid;
    return remote.threadId;
  }
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = Need(hwnd);
  if (w == nullptr) return 0;
  if (processId) *processId = (DWORD)getpid();
  return w->threadId;
}

extern "C" int WINAPI GetClassNameW(HWND hwnd, LPWSTR out, int maxCount) {
  std::u16string name;
  if (PelkoIsRemoteWindow(hwnd)) {
    PelkoPublishedWindow remote;
    if (!PelkoFindRemoteWindow(hwnd, remote)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    name = remote.className;
  } else {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = Need(hwnd);
    if (w == nullptr) return 0;
    name = w->windowClass->name;
  }
  if (out == nullptr || maxCount <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Leaves room for the terminator. "Button" with maxCount 4 gives "But" and returns 3; with
  // maxCount 1 it gives an empty string and 0.
  const size_t n = std::min(name.size(), (size_t)maxCount - 1);
  std::copy_n(name.begin(), n, out);
  out[n] = 0;
  return (int)n;
}
