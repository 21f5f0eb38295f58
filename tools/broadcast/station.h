// What one station broadcasts besides its pictures and sound: identities, names and programmes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arib_text.h"
#include "jst_time.h"

namespace broadcast {

struct ProgrammeEvent {
  uint16_t eventId = 0;
  JstSeconds start = 0;
  int durationSeconds = 0;  // -1: undefined (BCD FF FF FF)
  AribText title;
  AribText text;
};

// Elementary-stream PIDs of the one-segment service; the PMT of the first service is on 0x1FC8.
struct ServicePids {
  uint16_t pmt = 0x1FC8;
  uint16_t video = 0x1081;
  uint16_t caption = 0x1082;
  uint16_t audio = 0x1083;
};

struct StationInfo {
  int uhfChannel = 27;
  uint16_t networkId = 0x7FE0;
  uint16_t transportStreamId = 0x7FE0;
  // One-segment services carry their PMT on 0x1FC8 + (service id & 7).
  uint16_t serviceId = 0x0400;
  uint8_t remoteKey = 1;
  AribText networkName;
  AribText tsName;
  std::string pictureName;  // ASCII, drawn into the pictures
  double toneHz = 440.0;
  int signalLevel = 80;
  ServicePids pids;
  std::vector<ProgrammeEvent> events;  // present, following, ... in time order

  int FrequencyKHz() const { return 6000 * uhfChannel + 395143; }
};

}  // namespace broadcast
