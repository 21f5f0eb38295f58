// The memory ring between a capture thread and its reader. The writer never
// waits for the reader: a reader that falls a whole ring behind loses data.
// Copies out take only bytes the writer has filled.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/wintypes.h"
#include "kernel/populated_memory.h"

class PacketRing {
 public:
  static constexpr int kDefaultSize = 0x200000;  // 2 MB

  PacketRing() = default;
  PacketRing(const PacketRing&) = delete;
  PacketRing& operator=(const PacketRing&) = delete;
  // Hands its storage on to the next ring of its size.
  ~PacketRing();

  // Replaces the ring by one of `bytes`; false when bytes <= 0 or equal to the
  // current size. The storage of a ring that went before is taken again when
  // its size fits, so that a new tune writes into pages already touched.
  bool Allocate(int bytes);
  int Size() const { return size_; }
  bool HasStorage() const { return size_ > 0; }

  // Appends `length` bytes, wrapping at the end of the ring.
  void Write(const BYTE* data, int length);
  // Unread bytes between the read and the write offset. Read without the
  // lock: a reader polls it while the writer stores.
  int64_t Available() const { return unread_.load(std::memory_order_acquire); }
  // Copies `length` bytes from the read offset and advances it; false (and
  // nothing copied) when fewer than `length` bytes are available.
  bool Read(BYTE* destination, int64_t length);
  void Skip(int64_t bytes);
  // Empties the ring (positions back to 0).
  void Clear();

  // Stream position of ring offset 0; grows by the ring size at each wrap.
  int64_t BasePosition() const { return base_; }
  int WriteOffset() const { return write_; }
  int ReadOffset() const { return read_; }

 private:
  mutable std::mutex lock_;
  // Only written bytes are ever read.
  PelkoPopulatedMemory ring_;
  int size_ = 0;
  int64_t base_ = 0;
  int write_ = 0;
  int read_ = 0;
  // Written bytes not yet read, so that a full ring is told from an empty
  // one. Changed under the lock only.
  std::atomic<int64_t> unread_{0};
};
