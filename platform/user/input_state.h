// What the input side keeps (layer-internal): the input queued for a thread,
// its focus, active window, key state, click history and mouse tracking, and
// the system-wide capture, foreground window, pointer and key state.
// Guarded by the user lock.
#pragma once

#include <cstdint>
#include <deque>

#include "user/input.h"

struct PelkoInputEvent {
  enum class Kind : uint8_t { Mouse, Wheel, Key, Char };
  Kind kind = Kind::Mouse;
  UINT message = 0;     // mouse: the client message; key: WM_KEYDOWN..WM_SYSKEYUP; char: WM_CHAR
  WPARAM wParam = 0;    // mouse: MK_ flags (and the X button or wheel delta above); key: the VK; char: the code unit
  LPARAM lParam = 0;    // key: the repeat, scan code and state bits
  POINT pt{};           // the pointer, on the screen
  DWORD time = 0;
  UINT sidedKey = 0;    // key: VK_LSHIFT etc. for modifiers, else the VK
  bool textSeparate = false;
  uint8_t hops = 0;  // times handed on to another thread
};

// An input event made into the message a window will receive.
struct PelkoInputMessage {
  MSG msg{};
  UINT sidedKey = 0;
  bool textSeparate = false;
};

struct PelkoMouseTracking {
  HWND window = nullptr;
  DWORD flags = 0;  // TME_LEAVE, TME_HOVER, TME_NONCLIENT
  DWORD hoverTime = 0;
  uint64_t hoverDue = 0;
  POINT hoverAnchor{};
};

struct PelkoThreadInput {
  std::deque<PelkoInputEvent> events;      // not yet routed to a window
  std::deque<PelkoInputMessage> messages;  // routed, not yet read
  HWND focus = nullptr;
  HWND active = nullptr;
  BYTE keys[256]{};  // as of the last input message read: 0x80 down, 0x01 toggled
  // The last button press, for double clicks.
  UINT clickMessage = 0;
  HWND clickWindow = nullptr;
  DWORD clickTime = 0;
  POINT clickPoint{};
  PelkoMouseTracking tracking;
  // The last key message read, for TranslateMessage.
  MSG lastKey{};
  bool lastKeyTextSeparate = false;
};

// System-wide input state; lock held.
struct PelkoSystemInput {
  HWND capture = nullptr;
  bool captureForMenu = false;  // taken by a popup menu being tracked
  HWND foreground = nullptr;
  POINT cursor{};
  BYTE keys[256]{};  // 0x80 down, 0x01 toggled, 0x02 pressed since the last GetAsyncKeyState
  // Whether Alt went down with no other key pressed since (its release is then WM_SYSKEYUP).
  bool altAlone = false;
  // The window under the pointer and whether the pointer is on its client area.
  HWND mouseOver = nullptr;
  bool mouseOverClient = false;
  // The thread that got the last mouse event: it also gets events away from
  // every window, for a capture it may take before it reads them.
  DWORD mouseThread = 0;
  // The window last given the desktop's foreground over other programs, and
  // how often that happened: the display brings it in front with the keyboard.
  HWND desktopForeground = nullptr;
  uint64_t desktopForegroundGrants = 0;
};

PelkoSystemInput& PelkoSystemInputLocked();
// The capture a popup menu takes while it is tracked, and lets go when it ends:
// meanwhile SetCapture and ReleaseCapture leave it with the menu.
HWND PelkoSetMenuCapture(HWND menu);
void PelkoReleaseMenuCapture();
// The MK_ flags of the buttons and modifiers down now.
WORD PelkoMouseKeyFlagsLocked();
