// A reader of transport streams written for these tests alone, so that the generator is checked
// against code that shares nothing with it: packets, continuity, PCR, sections and PES packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tsscan {

using Bytes = std::vector<uint8_t>;

struct Section {
  uint16_t pid;
  size_t packet;  // index of the packet that completed it
  Bytes bytes;    // table id to CRC
  uint8_t tableId() const { return bytes[0]; }
};

struct Pes {
  uint16_t pid;
  size_t packet;      // index of its first packet
  size_t lastPacket;  // index of its last packet
  Bytes bytes;        // from the start code
};

struct Pcr {
  size_t packet;
  int64_t value;  // 27 MHz
};

struct Scan {
  size_t packets = 0;
  std::map<uint16_t, size_t> packetsPerPid;
  std::vector<Section> sections;
  std::vector<Pes> pes;
  std::vector<Pcr> pcrs;
  size_t continuityErrors = 0;
  size_t transportErrors = 0;
  size_t abandonedSections = 0;  // sections cut off by the next unit start
  size_t randomAccessPoints = 0;
};

// Reads 188-byte packets found every `packetSize` bytes from `offset` on (192: 4 bytes before the
// packet, 204: 16 after). PIDs in `sectionPids` are read as sections, all others but 0x1FFF as PES.
Scan ScanStream(const Bytes& data, int packetSize, size_t offset, const std::set<uint16_t>& sectionPids);

// CRC-32/MPEG-2 over `n` bytes; 0 over a whole section with its CRC.
uint32_t Crc32(const uint8_t* p, size_t n);

struct PesHeader {
  uint8_t streamId = 0;
  unsigned packetLength = 0;
  bool dataAligned = false;
  std::optional<int64_t> pts, dts;
  size_t payloadOffset = 0;
};
std::optional<PesHeader> ParsePesHeader(const Bytes& pes);

Bytes ReadFile(const std::string& path);

}  // namespace tsscan
