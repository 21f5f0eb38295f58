/*
 * Extracts each field from a four-byte big-endian window.
 */
#include "BitReader.h"

uint32_t BitReader::read(int n) {
  const size_t byteCount = (m_bits + 7) / 8;
  const size_t first = m_position / 8;
  uint32_t word = 0;
  for (size_t i = 0; i < 4; ++i) {
    const size_t at = first + i;
    word = (word << 8) | (at < byteCount ? m_bytes[at] : 0u);
  }
  // Up to 7 bits are shifted out first, which leaves 25 usable bits of the 32.
  const uint32_t value = (word << (m_position % 8)) >> (32 - n);
  m_position += size_t(n);
  return value;
}
