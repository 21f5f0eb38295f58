// What every live bench stands on: a home of its own, the two filter servers
// registered, and the simulated tuner open on the sample broadcast with
// sound going nowhere.
#pragma once

#include <string>

namespace live_bench {

// The sample broadcast's station on UHF 27, in the Tokyo region's list.
constexpr int kSampleRegion = 31;
constexpr int kSampleStationKHz = 557143;
constexpr int kSampleStationBitRate = 416;

// Once per process; false when a filter server does not register or the
// tuner does not open. A developer's own settings are never touched.
bool PrepareLiveBroadcast();

// A stored stream of the sample broadcast, for the peer program.
std::string SampleBroadcastFile(const char* name);

}  // namespace live_bench
