// Constant-rate multiplexing: one transport packet per slot, the earliest-due queued packet first,
// a null packet when nothing is due. The slot position is the clock: the PCR of a packet is the
// time of its slot, so a reader pacing by PCR and one pacing by bit rate agree.
#pragma once

#include <cstdint>
#include <vector>

#include "bytes.h"
#include "ts_packets.h"

namespace broadcast {

class Multiplexer {
 public:
  // `pcrOrigin` is the PCR (27 MHz) of slot 0. When no packet has carried a PCR for 80 ms, a
  // packet of only an adaptation field with the PCR goes out on `pcrPid`.
  Multiplexer(int packetsPerSecond, int64_t pcrOrigin, uint16_t pcrPid);

  // Queues packets that may go out from `due` seconds on. With `spread` > 0 they are spaced evenly
  // over that many seconds, so that a large picture does not hold up the tables.
  void Add(double due, std::vector<TsPacket> packets, double spread = 0);

  // Places every queued packet, filling at least `slots` slots (more when packets are still
  // queued at the end), assigns continuity counters and PCRs, and returns the stream.
  Bytes Run(int64_t slots);

  double SlotSeconds(int64_t slot) const { return static_cast<double>(slot) / packetsPerSecond_; }
  int64_t PcrOfSlot(int64_t slot) const { return pcrOrigin_ + slot * 27000000 / packetsPerSecond_; }
  // Slots that were needed beyond the requested count to empty the queue.
  int64_t overrun() const { return overrun_; }

 private:
  struct Queued {
    double due;
    uint64_t order;
    TsPacket packet;
  };
  int packetsPerSecond_;
  int64_t pcrOrigin_;
  uint16_t pcrPid_;
  uint64_t nextOrder_ = 0;
  int64_t overrun_ = 0;
  std::vector<Queued> queue_;
};

}  // namespace broadcast
