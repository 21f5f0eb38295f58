// The tables of a one-segment transport stream: PAT, PMT, NIT, EIT present/following and TOT,
// each returned as one complete section with its CRC.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "bytes.h"
#include "station.h"

namespace broadcast {

struct PmtStream {
  uint8_t streamType = 0;
  uint16_t pid = 0;
  Bytes descriptors;
};

// Component tags of the one-segment service, carried in stream identifier descriptors.
constexpr uint8_t kVideoComponentTag = 0x81;
constexpr uint8_t kAudioComponentTag = 0x83;
constexpr uint8_t kCaptionComponentTag = 0x87;

// The three streams of a one-segment service with their descriptors: H.264 (0x1B), AAC (0x0F)
// and ARIB captions (0x06 with a data component descriptor for caption coding).
std::vector<PmtStream> OneSegStreams(const ServicePids& pids);

// programs: {program number, PMT PID}; program 0 points at the NIT.
Bytes PatSection(uint16_t transportStreamId, int version, const std::vector<std::pair<uint16_t, uint16_t>>& programs);
Bytes PmtSection(uint16_t programNumber, int version, uint16_t pcrPid, const std::vector<PmtStream>& streams);
// `extraServices` are listed in the service list after the station's own service.
Bytes NitSection(const StationInfo& station, int version, const std::vector<uint16_t>& extraServices = {});
// sectionNumber 0 = present, 1 = following; a null event gives a section without events.
Bytes EitPfSection(const StationInfo& station, int version, int sectionNumber, const ProgrammeEvent* event);
Bytes TotSection(JstSeconds now);

// Fills in the section length of `section` (table id first, CRC space excluded) and appends the CRC.
void FinishSection(Bytes& section);

}  // namespace broadcast
