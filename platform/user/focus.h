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
