/*
 * Stateless arithmetic on play rates: the caller keeps the current rate and passes it in again for
 * each change.
 */
#include "RateSteps.h"

RateStep RateForStep(int step) {
  if (step < -5) step = -5;
  switch (step) {
    case -5: return {-8.0f, 11};
    case -4: return {-4.0f, 10};
    case -3: return {-2.0f, 9};
    case -2: return {-1.0f, 12};
    case -1: return {-0.5f, 8};
    default: return {1.0f, 2};
  }
}

// The cap holds under repeated calls: 1.9 rises to 2.1 and comes back as 2.0.
float RateAfterSpeedUp(float rate) {
  const float raised = rate + 0.2f;
  return raised > 2.0f ? 2.0f : raised;
}

float RateAfterSpeedDown(float rate) {
  const float lowered = rate - 0.2f;
  return lowered < 0.2f ? 0.2f : lowered;
}

bool RateAllowed(int sourceKind, float rate) { return sourceKind != 1 || rate == 1.0f; }

CString RateText(float rate) {
  // The comparison is exact, so a rate merely near 1.0 prints as "1.0".
  if (rate == 1.0f) return u"1";
  CString text;
  text.Format(u"%2.1f", (double)rate);
  return text;
}
