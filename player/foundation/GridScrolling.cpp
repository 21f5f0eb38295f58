/*
 * Computes scroll steps without touching a window: the caller passes the current step and gets the
 * new one. Valid steps run from 0 to steps - 1.
 */
#include "GridScrolling.h"

#include <algorithm>

namespace {

constexpr int kPageSteps = 2;

}  // namespace

// A height of 130 gives 10 steps, 0 to 9.
int GridScrollSteps(int totalHeight) { return (totalHeight - 10) / kGridScrollStep; }

int GridStepAfterScroll(int code, int position, int step, int steps) {
  switch (code) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (position >= steps) position = steps - 1;
      // The lower bound comes last, so a grid with no steps gives 0 rather than -1.
      return std::max(0, position);
    case SB_PAGEUP:
      return std::max(0, step - kPageSteps);
    case SB_PAGEDOWN:
      // From step 8 of 10 the page would reach 10, so it stops at 9.
      return step + kPageSteps >= steps ? std::max(0, steps - 1) : step + kPageSteps;
    case SB_LINEUP:
      return step > 0 ? step - 1 : step;
    case SB_LINEDOWN:
      return step < steps - 1 ? step + 1 : step;
    default:
      return step;
  }
}

int GridStepAfterWheel(int delta, int step, int steps) {
  return GridStepAfterScroll(delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0, step, steps);
}
