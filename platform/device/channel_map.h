// The broadcast folder the simulated tuner sends from, and its channel map
// (channels.ini: one [UHF<n>] section per channel that carries a station).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct PelkoTunerChannel {
  int uhfChannel = 0;
  int frequencyKHz = 0;
  std::string file;        // native path of the transport-stream file
  int signalLevel = 100;   // 0 (nothing) to 100 (perfect reception)
  int bitRate = 0;         // bit/s to pace by when the file carries no PCR; 0 = none given
};

struct PelkoTunerChannelMap {
  std::string folder;
  std::vector<PelkoTunerChannel> channels;

  // The channel on a frequency; a tune within 1 MHz of its centre finds it.
  const PelkoTunerChannel* Find(int frequencyKHz) const;
};

// The broadcast folder: $PELKO_TUNER_DIR, else <program folder>/../broadcast.
std::string PelkoTunerBroadcastFolder();
// Reads <folder>/channels.ini; an unreadable map is an empty one.
PelkoTunerChannelMap PelkoReadTunerChannelMap(const std::string& folder);
