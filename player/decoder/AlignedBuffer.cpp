/*
 * Over-allocates with malloc, rounds the address up and keeps the original pointer just below the
 * result, so blocks from alignedMalloc must go back through alignedFree.
 */
#include "AlignedBuffer.h"

#include <cstdlib>
#include <cstring>

#include "CpuCapsRecord.h"

namespace {

// A cache line too small or not a power of two cannot serve as an alignment.
size_t usableAlignment(size_t alignment) {
  if (alignment == 0) alignment = size_t(processCpuCaps().cacheLineSize);
  if (alignment < sizeof(void*) || (alignment & (alignment - 1))) alignment = 64;
  return alignment;
}

}  // namespace

void* alignedMalloc(size_t size, size_t alignment) {
  alignment = usableAlignment(alignment);
  // Refuses sizes whose padded total would wrap around to a small allocation.
  if (size > SIZE_MAX - alignment - sizeof(void*)) return nullptr;
  void* raw = std::malloc(size + alignment + sizeof(void*));
  if (!raw) return nullptr;
  const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
  // With 8-byte pointers, alignment 64 and raw at 0x1010, first is 0x1018, the block starts at
  // 0x1040 and raw is stored at 0x1038.
  const uintptr_t aligned = (first + alignment - 1) & ~uintptr_t(alignment - 1);
  std::memcpy(reinterpret_cast<void*>(aligned - sizeof(void*)), &raw, sizeof(void*));
  return reinterpret_cast<void*>(aligned);
}

void alignedFree(void* block) {
  if (!block) return;
  void* raw;
  std::memcpy(&raw, static_cast<uint8_t*>(block) - sizeof(void*), sizeof(void*));
  std::free(raw);
}

bool AlignedBuffer::ensure(size_t size, size_t alignment) {
  if (m_block && m_size >= size) return true;
  // Allocated before the old block is freed, so a failure leaves the buffer as it was. The old
  // contents are not copied.
  void* block = alignedMalloc(size, alignment);
  if (!block) return false;
  alignedFree(m_block);
  m_block = block;
  m_size = size;
  return true;
}

void fillWords(void* destination, uint32_t value, size_t bytes) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  // memcpy lets the destination be unaligned; of 10 bytes, the last 2 stay untouched.
  for (size_t i = 0; i < bytes / 4; ++i) std::memcpy(d + 4 * i, &value, 4);
}
