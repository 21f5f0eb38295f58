// The tuner's presence, shared by the user's processes through a state file
// "tuner/presence" in the runtime folder: "present" or "absent" and the
// number of plugs and unplugs so far. A handle opened before a plug or an
// unplug is dead afterwards, as on a real bus.
#pragma once

#include <cstdint>

struct PelkoTunerPresenceState {
  bool present = true;       // no state file: the tuner is plugged in
  uint64_t generation = 0;   // plugs and unplugs announced so far
};

PelkoTunerPresenceState PelkoReadTunerPresence();
