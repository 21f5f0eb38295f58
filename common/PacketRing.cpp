/*
 * Moves bytes from a writer to a reader through a circular buffer, with one lock around the copies
 * and position changes. The unread count limits what Read and Skip may take. Storage outlives its
 * ring: the destructor and Allocate park old memory in a single shared place, where a later
 * Allocate looks first.
 */
#include "PacketRing.h"

#include <algorithm>
#include <cstring>

namespace {

// The storage of the last ring that went away. Each tune builds a new source
// with a new ring, which takes it instead of 2 MB more.
struct KeptStorage {
  std::mutex lock;
  PelkoPopulatedMemory bytes;
};

KeptStorage& Kept() {
  static KeptStorage* kept = new KeptStorage;  // outlives every ring, static ones too
  return *kept;
}

void Keep(PelkoPopulatedMemory bytes) {
  // A ring that never allocated must not displace the block already parked.
  if (bytes.empty()) return;
  KeptStorage& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  kept.bytes = std::move(bytes);
}

PelkoPopulatedMemory TakeKeptOrNew(int size) {
  KeptStorage& kept = Kept();
  {
    std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.bytes.size() == size_t(size)) return std::move(kept.bytes);
  }
  // Made after the lock is released, so other rings need not wait for it.
  return PelkoPopulatedMemory(size_t(size));
}

}  // namespace

PacketRing::~PacketRing() { Keep(std::move(ring_)); }

bool PacketRing::Allocate(int bytes) {
  if (bytes <= 0 || bytes == size_) return false;
  std::lock_guard<std::mutex> guard(lock_);
  // Held aside until the new block is taken: parking it first would overwrite a parked block that
  // may fit.
  PelkoPopulatedMemory replaced = std::move(ring_);
  ring_ = TakeKeptOrNew(bytes);
  Keep(std::move(replaced));
  size_ = bytes;
  base_ = 0;
  write_ = read_ = 0;
  unread_.store(0, std::memory_order_release);
  return true;
}

void PacketRing::Write(const BYTE* data, int length) {
  std::lock_guard<std::mutex> guard(lock_);
  if (size_ == 0 || length <= 0) return;
  length = std::min(length, size_);
  // With size_ 1000, write_ 900 and length 300, 100 bytes fill the end, 200 go to the front,
  // write_ becomes 200 and base_ grows by 1000.
  int first = std::min(length, size_ - write_);
  std::memcpy(ring_.data() + write_, data, size_t(first));
  write_ += first;
  if (first < length) {
    std::memcpy(ring_.data(), data + first, size_t(length - first));
    write_ = length - first;
    base_ += size_;
  } else if (write_ == size_) {
    write_ = 0;
    base_ += size_;
  }
  int64_t unread = unread_.load(std::memory_order_relaxed) + length;
  if (unread > size_) {
    // The writer overtook the reader: the oldest unread bytes are gone.
    unread = size_;
    // In a full ring the oldest byte left lies at the write offset, so reading resumes there.
    read_ = write_;
  }
  unread_.store(unread, std::memory_order_release);
}

bool PacketRing::Read(BYTE* destination, int64_t length) {
  std::lock_guard<std::mutex> guard(lock_);
  if (length < 0 || unread_.load(std::memory_order_relaxed) < length) return false;
  if (length == 0) return true;  // a reader asking for nothing may pass no buffer
  int first = int(std::min<int64_t>(length, size_ - read_));
  std::memcpy(destination, ring_.data() + read_, size_t(first));
  if (first < length) std::memcpy(destination + first, ring_.data(), size_t(length - first));
  read_ = int((read_ + length) % size_);
  unread_.store(unread_.load(std::memory_order_relaxed) - length, std::memory_order_release);
  return true;
}

void PacketRing::Skip(int64_t bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  if (size_ == 0 || bytes <= 0) return;
  // Clamped so that the read offset cannot pass the write offset.
  bytes = std::min(bytes, unread_.load(std::memory_order_relaxed));
  read_ = int((read_ + bytes) % size_);
  unread_.store(unread_.load(std::memory_order_relaxed) - bytes, std::memory_order_release);
}

void PacketRing::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  base_ = 0;
  write_ = read_ = 0;
  unread_.store(0, std::memory_order_release);
}
