// Input from the user's devices as a display backend sees it (or a test that
// plays the user). Every call may come from any thread: the event becomes
// queued input of the thread that owns the window it is for, and wakes that
// thread's GetMessage or MsgWaitForMultipleObjects. Points are in screen
// coordinates; times are taken when the call is made.
//
// Mouse events go to the window with the mouse capture, otherwise to the window
// under the point (window regions, WM_NCHITTEST and HTTRANSPARENT decide).
// Keys and text go to the focus window of the foreground window's thread.
// Each call answers whether the event was queued (FALSE: no thread of this
// process can take it).
#pragma once

#include "base/wintypes.h"

enum PelkoMouseButton {
  PELKO_BUTTON_LEFT = 0,
  PELKO_BUTTON_RIGHT = 1,
  PELKO_BUTTON_MIDDLE = 2,
  PELKO_BUTTON_X1 = 3,
  PELKO_BUTTON_X2 = 4,
};

// Flags of PelkoInjectKey.
// The key is on the extended part of the keyboard (right Ctrl and Alt,
// arrows and the editing block, numpad Enter and divide).
#define PELKO_KEY_EXTENDED 0x0001
// The characters this key types arrive on their own through PelkoInjectText
// (as SDL text input does): TranslateMessage then makes WM_CHAR only for the
// control characters (Enter, Tab, Backspace, Esc, Ctrl+letter).
#define PELKO_KEY_TEXT_SEPARATE 0x0002

// The pointer moved. Moves queued for a thread and not yet read merge into the last one.
PELKO_API BOOL PelkoInjectMouseMove(int screenX, int screenY);
PELKO_API BOOL PelkoInjectMouseButton(PelkoMouseButton button, BOOL down, int screenX, int screenY);
// delta: WHEEL_DELTA (120) per notch, positive away from the user. It goes to
// the focus window (the active window without one) and DefWindowProc passes
// it up to the parents.
PELKO_API BOOL PelkoInjectMouseWheel(int delta, int screenX, int screenY);
// The horizontal wheel (or a tilt of the vertical one) as WM_MOUSEHWHEEL:
// positive to the right, otherwise as above.
PELKO_API BOOL PelkoInjectMouseHWheel(int delta, int screenX, int screenY);

// virtualKey: a VK_ code; give the sided ones for modifiers (VK_LSHIFT,
// VK_RCONTROL, VK_LMENU...): windows see VK_SHIFT, VK_CONTROL and VK_MENU
// as Windows sends them, GetKeyState knows both forms. scanCode 0 takes the
// US layout's code for the key. Unknown keys (0 or above 0xFE) are dropped.
PELKO_API BOOL PelkoInjectKey(UINT virtualKey, UINT scanCode, BOOL down, DWORD flags);
// Typed text (IME results included), UTF-16: one WM_CHAR per code unit.
PELKO_API BOOL PelkoInjectText(LPCWSTR text);

// The desktop gave the keyboard to one of this process's top-level windows,
// which becomes the foreground window, or (null) to another program: the
// foreground window is deactivated (its thread's menus end; WM_NCACTIVATE,
// WM_ACTIVATE WA_INACTIVE, WM_ACTIVATEAPP to its thread's windows,
// WM_KILLFOCUS). Both happen on the window's own thread.
PELKO_API BOOL PelkoInjectFocus(HWND topLevel);

// Files dropped at a screen point: the deepest window there with
// WS_EX_ACCEPTFILES, itself or up its parents, gets WM_DROPFILES. Paths are
// native UTF-8 paths and reach the window in Windows form; a path that has
// none is left out and named in a box the window owns, which comes after
// WM_DROPFILES. A disabled window, or one inside it, takes no drop. FALSE
// when no window takes the drop.
PELKO_API BOOL PelkoInjectDrop(const char* const* nativePaths, int count, int screenX, int screenY);
