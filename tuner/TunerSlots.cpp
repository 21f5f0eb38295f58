/*
 * Maps a slot number to its shared state, or to a per-thread scratch state when out of range.
 */
#include "TunerSlots.h"

#include "TunerDevice.h"

namespace {
TunerSlotState g_slots[MAX_TUNER_SLOTS];
thread_local TunerSlotState t_scratch;
}  // namespace

TunerSlotState& TunerSlotOf(int slot) { return IsValidTunerSlot(slot) ? g_slots[slot] : t_scratch; }
