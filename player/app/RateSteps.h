// Play rates: the reverse steps with the status codes the status text
// shows, the 0.2 speed steps of files, and the rule that live television
// plays at 1.0 only.
#pragma once

#include <afx.h>

struct RateStep {
  float rate;
  int status;  // 2 play, 8 reverse 0.5x, 12 reverse 1x, 9 reverse 2x, 10 reverse 4x, 11 reverse 8x
};

// -1..-5 (below -5 counts as -5) are the reverse rates; any other step plays at 1.0.
RateStep RateForStep(int step);
// +0.2 up to 2.0; -0.2 down to 0.2, in single precision as the player keeps the rate.
float RateAfterSpeedUp(float rate);
float RateAfterSpeedDown(float rate);
// Live television (source kind 1) takes no rate but 1.0.
bool RateAllowed(int sourceKind, float rate);
// "%2.1f" of the rate, "1" for 1.0.
CString RateText(float rate);
