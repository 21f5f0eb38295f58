// Cutting sections and PES packets into 188-byte transport packets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "bytes.h"

namespace broadcast {

constexpr int kTsPacketSize = 188;
constexpr uint16_t kNullPid = 0x1FFF;

struct TsPacket {
  std::array<uint8_t, kTsPacketSize> bytes{};
  // The adaptation field holds a PCR whose value the multiplexer writes when it places the packet.
  bool carriesPcr = false;

  uint16_t pid() const { return static_cast<uint16_t>(((bytes[1] & 0x1F) << 8) | bytes[2]); }
};

// A section behind a pointer field of 0, the last packet filled up with 0xFF.
std::vector<TsPacket> PacketizeSection(uint16_t pid, const Bytes& section);

// A PES packet; the first transport packet gets an adaptation field with a PCR when `withPcr` and
// with the random-access indicator when `randomAccess`; the last one is stuffed to full length.
std::vector<TsPacket> PacketizePes(uint16_t pid, const Bytes& pes, bool withPcr, bool randomAccess);

// PES header and payload. `bounded` writes PES_packet_length (audio, captions); video leaves it 0.
// Time stamps are 33-bit 90 kHz values.
Bytes PesPacket(uint8_t streamId, std::optional<int64_t> pts, bool dataAligned, bool bounded, const Bytes& payload);

TsPacket NullPacket();
// A packet of only an adaptation field that carries a PCR (filled in when placed).
TsPacket PcrOnlyPacket(uint16_t pid);

// Writes the 6-byte PCR field (33-bit base at 90 kHz, 6 reserved bits, 9-bit extension) at `at`.
void WritePcr(uint8_t* at, int64_t pcr27MHz);

}  // namespace broadcast
