// The multi-line grid's vertical scrolling in steps of 12 pixels: how many
// steps a content height gives and where a scroll request or a wheel notch
// takes the current step.
#pragma once

#include <windows.h>

constexpr int kGridScrollStep = 12;

// (total height - 10) / 12, truncated toward zero.
int GridScrollSteps(int totalHeight);
// The step after a WM_VSCROLL code (position for SB_THUMBPOSITION and
// SB_THUMBTRACK); other codes leave it.
int GridStepAfterScroll(int code, int position, int step, int steps);
// One step per wheel message whatever its size: down for a negative delta.
int GridStepAfterWheel(int delta, int step, int steps);
