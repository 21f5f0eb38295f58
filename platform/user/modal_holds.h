// What each running modal loop holds off: the windows of its owner's chain,
// the ones made while it runs too (layer-internal).
#pragma once

#include "base/wintypes.h"

struct PelkoWindow;

// Holds off, for the modal loop of `dialog`, its owner, the top of the
// owner's chain and every top-level window that top owns at any depth but
// through the dialog; and, until the loop gives them back, every such window
// made meanwhile.
void PelkoHoldOffForModal(HWND dialog, HWND owner);
// Gives back what the loop of `dialog` holds off, once: a window is enabled
// again when no other loop holds it and the program left it enabled.
void PelkoGiveBackForModal(HWND dialog);
// A top-level window just made, under the user lock: held off by each running
// loop whose held-off top owns it. Made disabled, it is told nothing.
void PelkoHoldOffNewWindowLocked(PelkoWindow& window);
// EnableWindow and a style set by the program on a window loops hold off
// (under the user lock): the state is kept for when the last loop gives the
// window back, and the window stays disabled until then. False when no loop
// holds the window.
bool PelkoKeepBeneathModalHoldsLocked(PelkoWindow& window, bool enabled);
