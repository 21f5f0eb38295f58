// How far time-shifted reads may run ahead of the picture. A graph reads
// ahead of what it shows as far as its queues let it, most of a minute of a
// one-segment broadcast, and more while it is paused; behind a full ring the
// picture would then be that much further behind the air. So while the
// graph is active the reader enters a new one-second segment of the ring
// only as the graph plays one: a few from the start, for the pause to hold
// its picture and the play to start from, then one for each second the
// graph runs. What the ring drops when it is full is then what the graph has
// not taken, and the delay behind the air stays within the ring's length. A
// reader before the graph first pauses is not held: no graph plays.
#pragma once

#include <cstdint>

#include "dshow/strmif.h"

class TimeShiftPace {
 public:
  static constexpr int64_t kLeadSegments = 3;

  // Time-shift starts: nothing played yet.
  void Start(ULONGLONG nowMs);
  // True when the graph was running and pauses now.
  bool SetState(FILTER_STATE state, ULONGLONG nowMs);
  // How many segments the reader may have entered since the start, by now.
  int64_t EntryLimit(ULONGLONG nowMs) const;

 private:
  FILTER_STATE state_ = State_Stopped;
  ULONGLONG runningSince_ = 0;
  ULONGLONG playedMs_ = 0;  // running time before runningSince_
};
