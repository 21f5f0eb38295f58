// A transport-stream file played as one endless broadcast: every packet has
// an air time taken from the file's PCR, and each pass after the first is
// rewritten so that continuity counters, PCR, PTS and DTS run on across the
// seam instead of jumping back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/wintypes.h"
#include "kernel/populated_memory.h"

class PELKO_API PelkoTsLoop {
 public:
  // Paces by the file's PCR; `fallbackBitRate` (bit/s) when it has none. Packets
  // of 192 or 204 bytes are cut to their 188 transport-stream bytes.
  // False when the file cannot be read or holds no 188-byte packets.
  bool Load(const std::string& path, int fallbackBitRate);

  size_t PacketCount() const { return packetCount_; }
  // Air time of one pass, in nanoseconds.
  int64_t LoopDurationNs() const { return loopNs_; }
  // Index of the endless stream's packet that goes on air at `ns` (≥ 0)
  // after the broadcast began, and the air time of packet `n`.
  uint64_t PacketAt(int64_t ns) const;
  int64_t AirTimeNs(uint64_t n) const;
  // Packet `n` of the endless stream (n counts across passes).
  void Packet(uint64_t n, BYTE out[188]) const;
  // Packet `index` of the file as it is.
  const BYTE* FilePacket(size_t index) const { return packets_.data() + index * 188; }

 private:
  struct Pass;
  // Air times from the PCRs (packet index, PCR) of one PID, in order.
  void Time(int fallbackBitRate, std::vector<std::pair<size_t, int64_t>> pcrs);

  // The file as it was read, its packets moved to the front at 188 bytes each.
  PelkoPopulatedMemory packets_;
  size_t packetCount_ = 0;
  std::vector<int64_t> offsetNs_;  // air time of each file packet within a pass
  int64_t loopNs_ = 0;
  int64_t loopPcr_ = 0;            // 27 MHz ticks per pass, a whole number of 90 kHz ticks
  std::array<BYTE, 8192> ccStep_{};  // continuity-counter advance per pass, per PID
};
