// channels.ini: the channel map of a broadcast folder, read by the simulated tuner.
#pragma once

#include <string>
#include <vector>

namespace broadcast {

struct ChannelMapEntry {
  int uhfChannel = 0;
  std::string file;         // transport-stream file, relative to the folder
  int frequencyKHz = 0;
  std::string stationName;  // UTF-8, as the NIT's TS name decodes
  int signalLevel = 0;      // 0 to 100
  int remoteKey = 0;
};

std::string FormatChannelMap(int regionCode, const std::vector<ChannelMapEntry>& entries);

}  // namespace broadcast
