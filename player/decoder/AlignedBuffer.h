// Plane buffers at an aligned address, and word fills.
#pragma once

#include <cstddef>
#include <cstdint>

// A block whose address is a multiple of `alignment` (0: the processor's
// cache-line size). The underlying allocation's address lies in the word
// below the returned one; alignedFree releases it.
void* alignedMalloc(size_t size, size_t alignment);
void alignedFree(void* block);

// Owns one aligned block and knows its size.
class AlignedBuffer {
 public:
  AlignedBuffer() = default;
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  AlignedBuffer(AlignedBuffer&& other) noexcept : m_block(other.m_block), m_size(other.m_size) {
    other.m_block = nullptr, other.m_size = 0;
  }
  AlignedBuffer& operator=(AlignedBuffer&& other) noexcept {
    if (this != &other) {
      alignedFree(m_block);
      m_block = other.m_block, m_size = other.m_size;
      other.m_block = nullptr, other.m_size = 0;
    }
    return *this;
  }
  ~AlignedBuffer() { alignedFree(m_block); }
  // Keeps the block when it holds `size` bytes, else replaces it. False when out of memory.
  bool ensure(size_t size, size_t alignment = 0);
  uint8_t* data() const { return static_cast<uint8_t*>(m_block); }
  size_t size() const { return m_size; }

 private:
  void* m_block = nullptr;
  size_t m_size = 0;
};

// Writes bytes / 4 32-bit values.
void fillWords(void* destination, uint32_t value, size_t bytes);
