// Big-endian bit reader over a byte range. Bits beyond the range read as
// zero: no byte outside it is ever touched.
#pragma once

#include <cstddef>
#include <cstdint>

class BitReader {
 public:
  BitReader(const uint8_t* bytes, size_t bitCount) : m_bytes(bytes), m_bits(bitCount) {}
  // n in 1..25.
  uint32_t read(int n);
  void skip(int n) { m_position += size_t(n); }
  size_t position() const { return m_position; }

 private:
  const uint8_t* m_bytes;
  size_t m_bits;
  size_t m_position = 0;
};
