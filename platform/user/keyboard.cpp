// Key state and the translation of keys into characters.
#include "base/errors.h"
#include "user/input_queue.h"
#include "user/keyboard_layout.h"

namespace {

SHORT StateOf(BYTE keys) { return (SHORT)((keys & 0x80 ? 0x8000 : 0) | (keys & 0x01)); }

bool ValidKey(int key) { return key > 0 && key < 256; }

bool SameMessage(const MSG& a, const MSG& b) {
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
         a.time == b.time;
}

}  // namespace

// As on the platform: the thread's state as of the key messages it has
// retrieved (GetMessage, PeekMessage with PM_REMOVE), however many more wait;
// a peek that leaves the message, a posted key message and other threads'
// reads move nothing. GetAsyncKeyState is the keyboard now.
extern "C" SHORT WINAPI GetKeyState(int key) {
  if (!ValidKey(key)) return 0;
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  std::lock_guard<std::mutex> g(PelkoUserLock());
  return StateOf(queue.input.keys[key]);
}

extern "C" SHORT WINAPI GetAsyncKeyState(int key) {
  if (!ValidKey(key)) return 0;
  std::lock_guard<std::mutex> g(PelkoUserLock());
  BYTE& state = PelkoSystemInputLocked().keys[key];
  const SHORT answer = (SHORT)((state & 0x80 ? 0x8000 : 0) | (state & 0x02 ? 1 : 0));
  state &= ~0x02;
  return answer;
}

extern "C" BOOL WINAPI GetKeyboardState(PBYTE state) {
  if (state == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  std::lock_guard<std::mutex> g(PelkoUserLock());
  for (int i = 0; i < 256; ++i) state[i] = queue.input.keys[i];
  return TRUE;
}

extern "C" UINT WINAPI MapVirtualKeyW(UINT code, UINT mapType) {
  switch (mapType) {
    case MAPVK_VK_TO_VSC: return PelkoScanCodeOf(code);
    case MAPVK_VK_TO_CHAR: {
      const WCHAR c = PelkoCharOfKey(code, false, false, false);
      return c >= 'a' && c <= 'z' ? (UINT)(c - 'a' + 'A') : (UINT)c;
    }
  }
  return 0;
}

extern "C" BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  const UINT message = msg->message;
  if (message == WM_KEYUP || message == WM_SYSKEYUP) return TRUE;
  if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return FALSE;
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  std::lock_guard<std::mutex> g(PelkoUserLock());
  const BYTE* keys = queue.input.keys;
  const bool shift = keys[VK_SHIFT] & 0x80, ctrl = keys[VK_CONTROL] & 0x80, alt = keys[VK_MENU] & 0x80;
  if (ctrl && alt) return TRUE;  // no AltGr characters on this layout
  const WCHAR c = PelkoCharOfKey((UINT)msg->wParam, shift, keys[VK_CAPITAL] & 0x01, ctrl);
  if (c == 0) return TRUE;
  // Printable characters of a key whose text comes on its own are not typed twice.
  const bool printable = c >= 0x20 && c != 0x7F;
  if (message == WM_KEYDOWN && printable && queue.input.lastKeyTextSeparate && SameMessage(*msg, queue.input.lastKey))
    return TRUE;
  // The character is the next message read.
  queue.posted.push_front(
      MSG{msg->hwnd, message == WM_SYSKEYDOWN ? (UINT)WM_SYSCHAR : (UINT)WM_CHAR, c, msg->lParam, msg->time, msg->pt});
  return TRUE;
}
