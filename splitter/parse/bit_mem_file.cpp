/*
 * Reads bit fields by shifting bytes from the memory file into a cache and cutting values off its
 * top, and finds the first ADTS sync pattern in a buffer.
 */
#include "parse/bit_mem_file.h"

#include "parse/splitter_trace.h"

// The memory file only reads the buffer: it is never written through.
CBitMemFile::CBitMemFile(const BYTE* buffer, int size, int growBytes)
    : CMemFile(const_cast<BYTE*>(buffer), UINT(size), UINT(growBytes)), m_size(size) {}

DWORD CBitMemFile::GetBits(int n, bool peek) {
  // At most 31 + 8 = 39 bits are ever cached, well within 64. Bits gathered before a short read
  // stay there.
  while (m_cachedBits < n) {
    BYTE b = 0;
    if (Read(&b, 1) != 1) return 0;
    ++m_bytesRead;
    m_cache = (m_cache << 8) | b;
    m_cachedBits += 8;
  }
  const DWORD value = DWORD((m_cache >> (m_cachedBits - n)) & ((1ULL << n) - 1));
  if (!peek) {
    m_cachedBits -= n;
    m_cache &= (1ULL << m_cachedBits) - 1;
  }
  return value;
}

int AdtsFindSync(const BYTE* data, int length) {
  if (!data || length < 2) return -1;
  for (int i = 0; i < length - 1; ++i) {
    if (data[i] == 0xFF && (data[i + 1] & 0xF0) == 0xF0) {
      SplitterTrace("FindSync= %02x%02x\n", data[i], data[i + 1]);
      return i;
    }
  }
  return -1;
}
