// Sync test of one packet slot as the tuner delivers it: shared by the
// library's and the source filter's capture loops.
#pragma once

#include "base/wintypes.h"

constexpr BYTE kTsSyncByte = 0x47;
constexpr int kTsPacketSize = 188;

// Where the packet starts in the slot: 0, or 1 when the tuner delivered it
// one byte late; -1 when the packet is bad (no sync byte at either place, or
// the transport error bit set). The slot must hold at least 189 bytes.
int TsPacketOffset(const BYTE* slot);

// Counts consecutive bad packets across reads; only a good packet clears it.
// The library gives up after 300; the source filter's limit depends on the chip.
class TsSyncWatch {
 public:
  static constexpr int kBadPacketLimit = 300;
  explicit TsSyncWatch(int limit = kBadPacketLimit) : limit_(limit) {}
  // Takes the offset TsPacketOffset gave; true when the run of bad packets
  // has just gone past the limit (the packet is then not to be stored).
  bool SyncLost(int packetOffset) {
    if (packetOffset >= 0) {
      bad_ = 0;
      return false;
    }
    return ++bad_ > limit_;
  }
  void Clear() { bad_ = 0; }

 private:
  int limit_;
  int bad_ = 0;
};
