// The layer's clock handed to child processes: every process started through
// the layer gets PELKO_CLOCK_ORIGIN with its parent's clock at that moment
// (speed, and the monotonic and wall clock at one real instant), and takes it
// over, so that the processes of a test agree on "now" on a sped-up clock.
#pragma once

#include <string>

#include "base/wintypes.h"

constexpr const char* kPelkoClockOriginVariable = "PELKO_CLOCK_ORIGIN";
// The value for a child started now.
PELKO_API std::string PelkoClockOrigin();
