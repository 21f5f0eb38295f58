/*
 * Builds the text of the channel map in memory: a header with the region, then one section per
 * entry in the order given. Strings go in verbatim, and an empty list still gives the header and
 * region.
 */
#include "channel_map.h"

namespace broadcast {

std::string FormatChannelMap(int regionCode, const std::vector<ChannelMapEntry>& entries) {
  std::string out =
      "; Channel map of a Pelko broadcast folder, written by PelkoBroadcast.\n"
      "; One [UHF<n>] section per UHF channel that carries a station.\n"
      "[broadcast]\n"
      "region=" + std::to_string(regionCode) + "\n";
  for (const ChannelMapEntry& e : entries) {
    out += "\n[UHF" + std::to_string(e.uhfChannel) + "]\n";
    out += "file=" + e.file + "\n";
    out += "frequency_khz=" + std::to_string(e.frequencyKHz) + "\n";
    out += "station=" + e.stationName + "\n";
    out += "signal_level=" + std::to_string(e.signalLevel) + "\n";
    out += "remote_key=" + std::to_string(e.remoteKey) + "\n";
  }
  return out;
}

}  // namespace broadcast
