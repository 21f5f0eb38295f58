// Routing queued input to windows. A mouse event goes to the capture window,
// else to the window under the pointer that does not answer HTTRANSPARENT to
// WM_NCHITTEST; that window gets WM_SETCURSOR and, pressed while its top-level
// window is not in front, WM_MOUSEACTIVATE; the event becomes a client or a
// non-client message, a double click where the class asks for them. Keys and
// text go to the focus window. This runs on the thread that reads the queue,
// as the messages it sends must.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "kernel/clock.h"
#include "kernel/threads.h"
#include "user/focus.h"
#include "user/hit_test.h"
#include "user/input_queue.h"
#include "user/keyboard_layout.h"
#include "user/monitors.h"

namespace {

// A mouse event handed between threads more often than this is dropped
// (windows moving under the pointer faster than it is routed).
constexpr int kMaxHops = 4;
constexpr UINT kClientToNonClient = WM_MOUSEMOVE - WM_NCMOUSEMOVE;

PelkoSystemInput& Sys() { return PelkoSystemInputLocked(); }

// Lock held.
HWND Live(HWND hwnd) {
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  return w && !w->destroying ? hwnd : nullptr;
}

DWORD ThreadOfLocked(HWND hwnd) {
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  return w ? w->threadId : 0;
}

bool EnabledWithAncestorsLocked(HWND hwnd) {
  for (PelkoWindow* w = PelkoFindWindowLocked(hwnd); w; w = PelkoFindWindowLocked(w->parent))
    if (w->style & WS_DISABLED) return false;
  return true;
}

HWND RootLocked(HWND hwnd) {
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  while (w && w->parent) w = PelkoFindWindowLocked(w->parent);
  return w ? w->hwnd : nullptr;
}

bool IsPress(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_XBUTTONDOWN;
}

void Forward(PelkoInputEvent event, DWORD thread) {
  if (++event.hops > kMaxHops) return;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    if (!PelkoQueueInputLocked(thread, event)) return;
  }
  PelkoWakeQueue(thread);
}

// A press on the window and button of the last one, soon and near enough,
// is a double click when the window's class wants them (non-client ones always).
UINT ClickOrDoubleClick(PelkoThreadInput& input, HWND hwnd, bool client, const PelkoInputEvent& event) {
  const UINT kind = event.message | (client ? 0 : 0x10000) | (UINT)(HIWORD(event.wParam) << 20);
  const int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2, halfHeight = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  const bool wantsDouble = !client || (w && (w->windowClass->info.style & CS_DBLCLKS));
  const bool isDouble = input.clickMessage == kind && input.clickWindow == hwnd &&
                        event.time - input.clickTime <= GetDoubleClickTime() &&
                        std::abs(event.pt.x - input.clickPoint.x) <= halfWidth &&
                        std::abs(event.pt.y - input.clickPoint.y) <= halfHeight;
  if (isDouble && wantsDouble) {
    input.clickMessage = 0;  // a third press starts over
    return event.message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
  }
  input.clickMessage = kind;
  input.clickWindow = hwnd;
  input.clickTime = event.time;
  input.clickPoint = event.pt;
  return event.message;
}

// The hover time starts again when the pointer leaves the small square around
// where it rested.
void RestartHoverLocked(PelkoMouseTracking& tracking, HWND hwnd, const PelkoInputEvent& event) {
  if (tracking.window != hwnd || !(tracking.flags & TME_HOVER)) return;
  if (std::abs(event.pt.x - tracking.hoverAnchor.x) <= 2 && std::abs(event.pt.y - tracking.hoverAnchor.y) <= 2) return;
  tracking.hoverAnchor = event.pt;
  tracking.hoverDue = (uint64_t)PelkoNow() + tracking.hoverTime;
}

void RouteMouse(PelkoThreadQueue& queue, const PelkoInputEvent& event) {
  HWND hwnd = nullptr;
  bool captured = false;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    if (HWND capture = Live(Sys().capture)) {
      hwnd = capture;
      captured = true;
    }
  }
  if (captured) {
    DWORD owner;
    {
      std::lock_guard<std::mutex> g(PelkoUserLock());
      owner = ThreadOfLocked(hwnd);
    }
    if (owner != queue.threadId) return Forward(event, owner);
  }
  int hit = HTCLIENT;
  if (!captured) {
    std::optional<DWORD> foreign;  // the thread of another thread's window, which takes the event
    const PelkoPointTaker taker = PelkoWindowTakingPoint(event.pt, [&](HWND found) -> int {
      DWORD owner;
      bool enabled;
      {
        std::lock_guard<std::mutex> g(PelkoUserLock());
        owner = ThreadOfLocked(found);
        enabled = EnabledWithAncestorsLocked(found);
      }
      if (owner != queue.threadId) {
        foreign = owner;
        return HTCLIENT;
      }
      if (!enabled) return HTERROR;
      return (int)PelkoCallWindow(found, WM_NCHITTEST, 0, MAKELPARAM(event.pt.x, event.pt.y));
    });
    if (foreign) return Forward(event, *foreign);
    hwnd = taker.window;
    hit = taker.hit;
  }
  const bool client = captured || hit == HTCLIENT;
  PelkoMouseIsOver(hwnd, client);
  if (hwnd == nullptr) return;
  if (!captured) {
    PelkoCallWindow(hwnd, WM_SETCURSOR, (WPARAM)hwnd, MAKELPARAM((WORD)hit, event.message));
    if (hit == HTERROR) return;  // a disabled window takes no clicks
    if (IsPress(event.message)) {
      HWND top, foreground;
      {
        std::lock_guard<std::mutex> g(PelkoUserLock());
        top = RootLocked(hwnd);
        foreground = Live(Sys().foreground);
      }
      if (top != nullptr && top != foreground) {
        const LRESULT answer =
            PelkoCallWindow(hwnd, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM((WORD)hit, event.message));
        if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) PelkoActivate(top, WA_CLICKACTIVE);
        if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT || !IsWindow(hwnd)) return;
      }
    }
  }
  UINT message = IsPress(event.message) ? ClickOrDoubleClick(queue.input, hwnd, client, event) : event.message;
  PelkoInputMessage routed;
  routed.msg = MSG{hwnd, message, event.wParam, 0, event.time, event.pt};
  if (client) {
    POINT p = event.pt;
    ScreenToClient(hwnd, &p);
    routed.msg.lParam = MAKELPARAM(p.x, p.y);
  } else {
    routed.msg.message = message - kClientToNonClient;
    const bool xButton = message == WM_XBUTTONDOWN || message == WM_XBUTTONUP || message == WM_XBUTTONDBLCLK;
    routed.msg.wParam = xButton ? MAKEWPARAM((WORD)hit, HIWORD(event.wParam)) : (WPARAM)(WORD)hit;
    routed.msg.lParam = MAKELPARAM(event.pt.x, event.pt.y);
  }
  std::lock_guard<std::mutex> g(PelkoUserLock());
  if (event.message == WM_MOUSEMOVE) RestartHoverLocked(queue.input.tracking, hwnd, event);
  queue.input.messages.push_back(routed);
}

void SetKey(BYTE* keys, UINT key, bool down, bool repeat) {
  if (down) {
    if (!repeat) keys[key] ^= 0x01;
    keys[key] |= 0x80;
  } else {
    keys[key] &= ~0x80;
  }
}

// The thread's state of a key (by its sided code) and of its generic key.
void NoteKeyLocked(PelkoThreadQueue& queue, UINT sided, bool down, bool repeat) {
  BYTE* keys = queue.input.keys;
  SetKey(keys, sided, down, repeat);
  const UINT generic = PelkoGenericKey(sided);
  if (generic != sided) {
    const UINT left = PelkoLeftKeyOf(generic);
    const bool anyDown = (keys[left] | keys[left + 1]) & 0x80;
    SetKey(keys, generic, anyDown, repeat || (!down && anyDown));
  }
}

// Keys, text and the wheel go to the focus window; without one keys reach
// the active window as system keys.
void RouteToFocus(PelkoThreadQueue& queue, const PelkoInputEvent& event) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  HWND target = Live(queue.input.focus);
  UINT message = event.message;
  LPARAM lParam = event.lParam;
  if (target == nullptr && event.kind != PelkoInputEvent::Kind::Char) {
    target = Live(queue.input.active);
    if (message == WM_KEYDOWN) message = WM_SYSKEYDOWN;
    if (message == WM_KEYUP) message = WM_SYSKEYUP;
  }
  if (target == nullptr || !EnabledWithAncestorsLocked(target)) {
    // A key let go where no window hears it is still let go for the thread,
    // or it would stay held (its window went while it was down).
    if (event.kind == PelkoInputEvent::Kind::Key && (message == WM_KEYUP || message == WM_SYSKEYUP))
      NoteKeyLocked(queue, event.sidedKey ? event.sidedKey : (UINT)event.wParam, false, false);
    return;
  }
  if (event.kind == PelkoInputEvent::Kind::Wheel) lParam = MAKELPARAM(event.pt.x, event.pt.y);
  PelkoInputMessage routed;
  routed.msg = MSG{target, message, event.wParam, lParam, event.time, event.pt};
  routed.sidedKey = event.sidedKey;
  routed.textSeparate = event.textSeparate;
  queue.input.messages.push_back(routed);
}

// The button key of a mouse message (client or non-client form), and whether it went down.
bool ButtonOf(const MSG& msg, UINT& key, bool& down) {
  UINT m = msg.message;
  if (m >= WM_NCMOUSEMOVE && m <= WM_NCXBUTTONDBLCLK) m += kClientToNonClient;
  switch (m) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: key = VK_LBUTTON; down = true; return true;
    case WM_LBUTTONUP: key = VK_LBUTTON; down = false; return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: key = VK_RBUTTON; down = true; return true;
    case WM_RBUTTONUP: key = VK_RBUTTON; down = false; return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: key = VK_MBUTTON; down = true; return true;
    case WM_MBUTTONUP: key = VK_MBUTTON; down = false; return true;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_XBUTTONUP:
      key = HIWORD(msg.wParam) == XBUTTON2 ? VK_XBUTTON2 : VK_XBUTTON1;
      down = m != WM_XBUTTONUP;
      return true;
  }
  return false;
}

}  // namespace

bool PelkoQueueInputLocked(DWORD threadId, const PelkoInputEvent& event) {
  PelkoThreadQueue* queue = PelkoQueueOfThreadLocked(threadId);
  if (queue == nullptr) return false;
  auto& events = queue->input.events;
  const bool isMove = event.kind == PelkoInputEvent::Kind::Mouse && event.message == WM_MOUSEMOVE;
  if (isMove && !events.empty() && events.back().kind == PelkoInputEvent::Kind::Mouse &&
      events.back().message == WM_MOUSEMOVE && events.back().time <= event.time) {
    events.back() = event;
    return true;
  }
  auto at = std::find_if(events.begin(), events.end(),
                         [&](const PelkoInputEvent& queued) { return (int32_t)(queued.time - event.time) > 0; });
  events.insert(at, event);
  return true;
}

void PelkoRouteNextInput() {
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  PelkoInputEvent event;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    if (queue.input.events.empty()) return;
    event = queue.input.events.front();
    queue.input.events.pop_front();
  }
  if (event.kind == PelkoInputEvent::Kind::Mouse) {
    RouteMouse(queue, event);
  } else {
    RouteToFocus(queue, event);
  }
}

void PelkoNoteInputReadLocked(PelkoThreadQueue& queue, const PelkoInputMessage& read) {
  BYTE* keys = queue.input.keys;
  const MSG& msg = read.msg;
  if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSKEYUP && msg.message != WM_CHAR &&
      msg.message != WM_DEADCHAR) {
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool repeat = down && (msg.lParam & (1 << 30));
    NoteKeyLocked(queue, read.sidedKey ? read.sidedKey : (UINT)msg.wParam, down, repeat);
    queue.input.lastKey = msg;
    queue.input.lastKeyTextSeparate = read.textSeparate;
    return;
  }
  UINT key;
  bool down;
  if (ButtonOf(msg, key, down)) SetKey(keys, key, down, false);
}

DWORD PelkoInputStatusLocked(const PelkoThreadQueue& queue) {
  DWORD status = 0;
  for (const PelkoInputEvent& e : queue.input.events) {
    if (e.kind == PelkoInputEvent::Kind::Key || e.kind == PelkoInputEvent::Kind::Char) {
      status |= QS_KEY;
    } else {
      status |= e.message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
    }
  }
  for (const PelkoInputMessage& m : queue.input.messages) {
    const UINT message = m.msg.message;
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) {
      status |= QS_KEY;
    } else {
      status |= message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
    }
  }
  return status;
}

void PelkoMouseIsOver(HWND hwnd, bool client) {
  std::vector<std::pair<HWND, UINT>> leaves;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    Sys().mouseOver = hwnd;
    Sys().mouseOverClient = client;
    for (auto& [id, queue] : PelkoQueuesLocked()) {
      PelkoMouseTracking& tracking = queue->input.tracking;
      if (tracking.window == nullptr) continue;
      const bool nonClient = (tracking.flags & TME_NONCLIENT) != 0;
      if (tracking.window == hwnd && nonClient != client) continue;  // still over the tracked part
      if (tracking.flags & TME_LEAVE) leaves.emplace_back(tracking.window, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE);
      tracking = PelkoMouseTracking{};
    }
  }
  for (auto& [window, message] : leaves) PostMessageW(window, message, 0, 0);
}

DWORD PelkoPostDueHover() {
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  HWND window;
  bool nonClient;
  POINT pt;
  WPARAM buttons;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoMouseTracking& tracking = queue.input.tracking;
    if (tracking.window == nullptr || !(tracking.flags & TME_HOVER)) return INFINITE;
    const uint64_t now = PelkoNow();
    if (now < tracking.hoverDue) return (DWORD)std::min<uint64_t>(tracking.hoverDue - now, 0x7FFFFFFF);
    tracking.flags &= ~TME_HOVER;
    window = tracking.window;
    nonClient = (tracking.flags & TME_NONCLIENT) != 0;
    pt = Sys().cursor;
    buttons = PelkoMouseKeyFlagsLocked();
  }
  if (nonClient) {
    const LRESULT hit = PelkoCallWindow(window, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    PostMessageW(window, WM_NCMOUSEHOVER, (WPARAM)(WORD)hit, MAKELPARAM(pt.x, pt.y));
  } else {
    ScreenToClient(window, &pt);
    PostMessageW(window, WM_MOUSEHOVER, buttons, MAKELPARAM(pt.x, pt.y));
  }
  return INFINITE;
}
