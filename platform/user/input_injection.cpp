// Input entering the layer: the system-wide pointer and key state change at
// once, and the event is queued for the thread whose window it is for, where
// it is routed when that thread reads its queue.
#include "user/input_injection.h"

#include <atomic>

#include "kernel/clock.h"
#include "user/hit_test.h"
#include "user/input_queue.h"
#include "user/keyboard_layout.h"

namespace {

PelkoSystemInput& Sys() { return PelkoSystemInputLocked(); }

// Lock held.
DWORD ThreadOfLiveLocked(HWND hwnd) {
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  return w && !w->destroying ? w->threadId : 0;
}

BOOL QueueFor(DWORD thread, const PelkoInputEvent& event) {
  if (thread == 0) return FALSE;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    if (!PelkoQueueInputLocked(thread, event)) return FALSE;
  }
  PelkoWakeQueue(thread);
  return TRUE;
}

// The thread of the capture window, else of the window under the point,
// else the thread that had the mouse last.
DWORD MouseThread(POINT pt) {
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    if (DWORD thread = ThreadOfLiveLocked(Sys().capture)) return Sys().mouseThread = thread;
  }
  HWND under = PelkoWindowAtPoint(pt, {});
  std::lock_guard<std::mutex> g(PelkoUserLock());
  if (DWORD thread = ThreadOfLiveLocked(under)) return Sys().mouseThread = thread;
  return Sys().mouseThread;
}

DWORD ForegroundThread() {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  return ThreadOfLiveLocked(Sys().foreground);
}

void SetAsyncKey(UINT key, bool down) {
  BYTE& state = Sys().keys[key];
  if (down) {
    if (!(state & 0x80)) state ^= 0x01;
    state |= 0x80 | 0x02;
  } else {
    state &= ~0x80;
  }
}

// The pointer moves to where a press or a turn of the wheel happens first,
// as a device reports it.
void MoveTo(POINT pt) {
  bool moved;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    moved = Sys().cursor.x != pt.x || Sys().cursor.y != pt.y;
  }
  if (moved) PelkoInjectMouseMove(pt.x, pt.y);
}

BOOL InjectKeyEvent(PelkoInputEvent event) {
  // A key let go after the window that had the keys went goes to the thread
  // that had them, which lets it go rather than keep it held.
  static std::atomic<DWORD> lastKeyThread{0};
  DWORD thread = ForegroundThread();
  if (thread == 0 && (event.message == WM_KEYUP || event.message == WM_SYSKEYUP)) thread = lastKeyThread;
  if (thread != 0) lastKeyThread = thread;
  return QueueFor(thread, event);
}

BOOL InjectWheel(UINT message, int delta, int x, int y) {
  MoveTo(POINT{x, y});
  PelkoInputEvent event;
  event.kind = PelkoInputEvent::Kind::Wheel;
  event.message = message;
  event.pt = POINT{x, y};
  event.time = (DWORD)PelkoNow();
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    event.wParam = MAKEWPARAM(PelkoMouseKeyFlagsLocked(), (WORD)(short)delta);
  }
  return InjectKeyEvent(event);
}

}  // namespace

PelkoSystemInput& PelkoSystemInputLocked() {
  static PelkoSystemInput* state = new PelkoSystemInput;
  return *state;
}

WORD PelkoMouseKeyFlagsLocked() {
  const BYTE* keys = Sys().keys;
  WORD flags = 0;
  if (keys[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (keys[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
  if (keys[VK_XBUTTON1] & 0x80) flags |= MK_XBUTTON1;
  if (keys[VK_XBUTTON2] & 0x80) flags |= MK_XBUTTON2;
  if (keys[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

BOOL PelkoInjectMouseMove(int x, int y) {
  PelkoInputEvent event;
  event.kind = PelkoInputEvent::Kind::Mouse;
  event.message = WM_MOUSEMOVE;
  event.pt = POINT{x, y};
  event.time = (DWORD)PelkoNow();
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    Sys().cursor = event.pt;
    event.wParam = PelkoMouseKeyFlagsLocked();
  }
  return QueueFor(MouseThread(event.pt), event);
}

BOOL PelkoInjectMouseButton(PelkoMouseButton button, BOOL down, int x, int y) {
  static const UINT kPress[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN, WM_XBUTTONDOWN};
  static const UINT kKey[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
  if (button < PELKO_BUTTON_LEFT || button > PELKO_BUTTON_X2) return FALSE;
  MoveTo(POINT{x, y});
  PelkoInputEvent event;
  event.kind = PelkoInputEvent::Kind::Mouse;
  event.message = kPress[button] + (down ? 0 : 1);
  event.pt = POINT{x, y};
  event.time = (DWORD)PelkoNow();
  const WORD xButton = button == PELKO_BUTTON_X1 ? XBUTTON1 : button == PELKO_BUTTON_X2 ? XBUTTON2 : 0;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    SetAsyncKey(kKey[button], down);
    if (down) Sys().altAlone = false;
    event.wParam = MAKEWPARAM(PelkoMouseKeyFlagsLocked(), xButton);
  }
  return QueueFor(MouseThread(event.pt), event);
}


BOOL PelkoInjectMouseWheel(int delta, int x, int y) { return InjectWheel(WM_MOUSEWHEEL, delta, x, y); }

BOOL PelkoInjectMouseHWheel(int delta, int x, int y) { return InjectWheel(WM_MOUSEHWHEEL, delta, x, y); }

BOOL PelkoInjectKey(UINT key, UINT scanCode, BOOL down, DWORD flags) {
  if (key == 0 || key > 0xFE) return FALSE;
  const UINT generic = PelkoGenericKey(key);
  if (scanCode == 0) scanCode = PelkoScanCodeOf(key);
  const bool extended = (flags & PELKO_KEY_EXTENDED) || PelkoIsExtendedKey(key);
  PelkoInputEvent event;
  event.kind = PelkoInputEvent::Kind::Key;
  event.wParam = generic;
  event.sidedKey = key;
  event.textSeparate = (flags & PELKO_KEY_TEXT_SEPARATE) != 0;
  event.time = (DWORD)PelkoNow();
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoSystemInput& sys = Sys();
    event.pt = sys.cursor;
    const bool wasDown = (sys.keys[key] & 0x80) != 0;
    SetAsyncKey(key, down);
    if (generic != key) {
      const UINT left = PelkoLeftKeyOf(generic);
      SetAsyncKey(generic, ((sys.keys[left] | sys.keys[left + 1]) & 0x80) != 0);
    }
    const bool alt = (sys.keys[VK_MENU] & 0x80) != 0, ctrl = (sys.keys[VK_CONTROL] & 0x80) != 0;
    // Alt and F10 make system keys, unless Ctrl is down too (Ctrl+Alt is a
    // character chord). Alt released with nothing pressed in between is a
    // system key-up, which is what opens a menu bar.
    const bool system = (alt && !ctrl) || generic == VK_F10;
    if (down) {
      event.message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
      if (generic == VK_MENU) {
        if (!wasDown) sys.altAlone = true;
      } else {
        sys.altAlone = false;
      }
    } else if (generic == VK_MENU) {
      event.message = sys.altAlone && !ctrl ? WM_SYSKEYUP : WM_KEYUP;
      sys.altAlone = false;
    } else {
      event.message = system ? WM_SYSKEYUP : WM_KEYUP;
    }
    const bool previous = down ? wasDown : true;
    event.lParam = (LPARAM)(DWORD)(1u | ((scanCode & 0xFF) << 16) | (extended ? 1u << 24 : 0) |
                                   (alt ? 1u << 29 : 0) | (previous ? 1u << 30 : 0) | (down ? 0 : 1u << 31));
  }
  return InjectKeyEvent(event);
}

BOOL PelkoInjectText(LPCWSTR text) {
  if (text == nullptr || text[0] == 0) return FALSE;
  const DWORD thread = ForegroundThread();
  BOOL queued = FALSE;
  for (const WCHAR* c = text; *c; ++c) {
    PelkoInputEvent event;
    event.kind = PelkoInputEvent::Kind::Char;
    event.message = WM_CHAR;
    event.wParam = *c;
    event.lParam = 1;
    event.time = (DWORD)PelkoNow();
    queued = QueueFor(thread, event) || queued;
  }
  return queued;
}
