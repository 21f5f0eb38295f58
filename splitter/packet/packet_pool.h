// CPacketPool: packets that went out, kept with their buffers for the demux
// thread to fill again. The demux thread takes, the delivery threads give
// back, so a stream in steady flow allocates nothing per packet, and no thread
// frees memory another thread's allocator handed out.
#pragma once

#include <mutex>
#include <vector>

#include "packet/packet.h"

class CPacketPool {
 public:
  CPacketPool() = default;
  ~CPacketPool();
  CPacketPool(const CPacketPool&) = delete;
  CPacketPool& operator=(const CPacketPool&) = delete;

  // A packet as a new one is, possibly with room already in its buffer.
  CPacket* Take();
  // Takes ownership of the packet (or null); keeps it for reuse unless the
  // pool is full or its buffer is larger than worth keeping.
  void Give(CPacket* packet);

 private:
  static constexpr size_t kMostKept = 64;
  static constexpr int kLargestKept = 256 * 1024;

  std::mutex m_lock;
  std::vector<CPacket*> m_free;
};
