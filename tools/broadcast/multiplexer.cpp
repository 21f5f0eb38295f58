/*
 * Lays queued packets out on a constant-rate grid of slots. Add records packets with due times;
 * Run sorts them, gives each slot a PCR, a due packet or a null packet, and numbers the continuity
 * counters as it goes.
 */
#include "multiplexer.h"

#include <algorithm>
#include <array>

namespace broadcast {

Multiplexer::Multiplexer(int packetsPerSecond, int64_t pcrOrigin, uint16_t pcrPid)
    : packetsPerSecond_(packetsPerSecond), pcrOrigin_(pcrOrigin), pcrPid_(pcrPid) {}

void Multiplexer::Add(double due, std::vector<TsPacket> packets, double spread) {
  // Four packets over a spread of 0.2 s are due 0.05 s apart, the last 0.15 s after the first.
  double step = packets.empty() ? 0 : spread / static_cast<double>(packets.size());
  for (size_t i = 0; i < packets.size(); ++i) queue_.push_back({due + step * static_cast<double>(i), nextOrder_++, packets[i]});
}

Bytes Multiplexer::Run(int64_t slots) {
  std::stable_sort(queue_.begin(), queue_.end(), [](const Queued& a, const Queued& b) {
    return a.due < b.due || (a.due == b.due && a.order < b.order);
  });
  std::array<uint8_t, 8192> continuity{};
  const TsPacket null = NullPacket();
  Bytes out;
  out.reserve(static_cast<size_t>(slots) * kTsPacketSize);
  const TsPacket pcrOnly = PcrOnlyPacket(pcrPid_);
  const int64_t pcrGap = packetsPerSecond_ * 8 / 100;  // 80 ms, below the 100 ms receivers need
  int64_t lastPcrSlot = 0;
  size_t next = 0;
  int64_t slot = 0;
  // Goes on past `slots` until the queue is empty, so late packets are kept and the excess shows
  // in `overrun_`.
  for (; slot < slots || next < queue_.size(); ++slot) {
    TsPacket p = null;
    const bool pcrDue = slot - lastPcrSlot >= pcrGap && (next >= queue_.size() || !queue_[next].packet.carriesPcr);
    if (pcrDue) {
      // Without payload the continuity counter stays that of the PID's last packet.
      p = pcrOnly;
      // `continuity` holds the next value, and adding 15 modulo 16 steps back by one: 5 gives 4, 0
      // gives 15.
      p.bytes[3] = static_cast<uint8_t>((p.bytes[3] & 0xF0) | ((continuity[pcrPid_] + 15) & 0x0F));
    } else if (next < queue_.size() && queue_[next].due <= SlotSeconds(slot) + 1e-9) {
      p = queue_[next++].packet;
      uint16_t pid = p.pid();
      p.bytes[3] = static_cast<uint8_t>((p.bytes[3] & 0xF0) | continuity[pid]);
      continuity[pid] = (continuity[pid] + 1) & 0x0F;
    }
    if (p.carriesPcr) {
      WritePcr(&p.bytes[6], PcrOfSlot(slot));
      lastPcrSlot = slot;
    }
    out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  }
  overrun_ = slot - slots;
  queue_.clear();
  return out;
}

}  // namespace broadcast
