// Activation and focus changes the layer makes itself (layer-internal).
#pragma once

#include "base/wintypes.h"

// Makes a top-level window of the calling thread the active and foreground
// window, with the messages that go with it. `how` is WA_ACTIVE or WA_CLICKACTIVE.
void PelkoActivate(HWND topLevel, WORD how);
// A window is going away, was hidden or disabled: it loses focus, activation
// and capture (the owner of a lost active window is activated).
void PelkoInputWindowDestroyed(HWND window);
void PelkoInputWindowHidden(HWND window);
void PelkoInputWindowDisabled(HWND window);
// The keyboard went to another program: the calling thread's active window,
// if it is `topLevel` and the foreground window, loses activation and focus.
void PelkoDeactivate(HWND topLevel);
// The layer-internal message that asks a window's own thread to activate it
// (wParam FALSE) or to give activation up (wParam TRUE).
UINT PelkoActivateRequestMessage();
// While it lives, what the calling thread does for a person's act (a click
// on the tray icon) may take the desktop's foreground: SetForegroundWindow
// brings the window in front of other programs' with the keyboard, as a
// second start's request does.
class PelkoPersonsAct {
 public:
  PelkoPersonsAct();
  ~PelkoPersonsAct();
  PelkoPersonsAct(const PelkoPersonsAct&) = delete;
  PelkoPersonsAct& operator=(const PelkoPersonsAct&) = delete;
};
