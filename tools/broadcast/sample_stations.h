// The stations of the sample broadcast: three services on UHF channels of the built-in Tokyo
// region (region code 31), so that both that region's list and a channel scan find them.
#pragma once

#include <vector>

#include "station.h"

namespace broadcast {

constexpr int kSampleRegionCode = 31;

// Station `index` (0, 1, 2) with its programmes around `start`.
StationInfo SampleStation(int index, JstSeconds start);
int SampleStationCount();

}  // namespace broadcast
