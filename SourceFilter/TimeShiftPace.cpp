/*
 * Turns the graph's running time, summed over its runs and standing still between them, into a cap
 * on ring segments entered.
 */
#include "TimeShiftPace.h"

namespace {
constexpr ULONGLONG kSegmentMs = 1000;
}

void TimeShiftPace::Start(ULONGLONG nowMs) {
  playedMs_ = 0;
  runningSince_ = nowMs;
}

bool TimeShiftPace::SetState(FILTER_STATE state, ULONGLONG nowMs) {
  const bool pauses = state_ == State_Running && state == State_Paused;
  if (state_ == State_Running && state != State_Running) playedMs_ += nowMs - runningSince_;
  if (state_ != State_Running && state == State_Running) runningSince_ = nowMs;
  state_ = state;
  return pauses;
}

int64_t TimeShiftPace::EntryLimit(ULONGLONG nowMs) const {
  if (state_ == State_Stopped) return INT64_MAX;
  const ULONGLONG played = playedMs_ + (state_ == State_Running ? nowMs - runningSince_ : 0);
  // Whole seconds count: 2500 ms played gives 3 + 2 = 5, and a pause holds it there.
  return kLeadSegments + int64_t(played / kSegmentMs);
}
