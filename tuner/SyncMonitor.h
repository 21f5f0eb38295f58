// The per-slot sync monitor: a thread that keeps a stream buffer reading so
// that a lost sync reaches the monitor window as WM_TUNER_SYNC_LOST.
#pragma once

#include "Darv_1Seg.h"

// Ends the slot's monitor thread, if any, and waits for it.
void StopMonitorThread(int slot);
