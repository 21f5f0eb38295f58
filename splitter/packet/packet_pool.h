// CPacketPool: packets that went out, kept with their buffers for the demux
// thread to fill again. The demux thread takes, the delivery threads give
// back, so a stream in steady flow allocates nothing per packet, and no thread
// frees memory another thread's allocator handed out.
#pragma once

#include <deque>
#include <mutex>

#include "packet/packet.h"

// On a cache line of its own: the demux thread and the delivery threads both
// take its lock for every packet, and the filter's other locks lie beside it.
class alignas(64) CPacketPool {
 public:
  CPacketPool() = default;
  ~CPacketPool();
  CPacketPool(const CPacketPool&) = delete;
  CPacketPool& operator=(const CPacketPool&) = delete;

  // The taking thread only: a packet as a new one is, possibly with room
  // already in its buffer.
  CPacket* Take();
  // Takes ownership of the packet (or null); keeps it for reuse unless the
  // pool is full or its buffer is larger than worth keeping.
  void Give(CPacket* packet);
  // The taking thread only, with a packet it took and did not hand on (one
  // merged into the packet before it, or left unfilled): kept for its next
  // take without the lock, which the delivery threads take for each packet.
  void GiveBack(CPacket* packet);

 private:
  // Room for every packet the queues may hold (a stored file fills the video
  // queue up to its byte limit, several hundred units, then it drains), so
  // that a stream in flow neither allocates nor frees; the byte bound keeps a
  // run of large units from staying on after them.
  static constexpr size_t kMostKept = 512;
  static constexpr long long kMostKeptBytes = 4 * 1024 * 1024;
  static constexpr int kLargestKept = 256 * 1024;

  std::mutex m_lock;
  // Roomier packets at the back, where takes come from: a packet's buffer
  // grows to the exact size of a larger unit, so a small one handed out for
  // a video unit would be reallocated on the way.
  std::deque<CPacket*> m_free;
  long long m_keptBytes = 0;
  CPacket* m_takersOwn = nullptr;  // the taking thread's alone
};
