#include "parse/bit_mem_file.h"

#include <cstdio>

CBitMemFile::CBitMemFile(const BYTE* buffer, int size, int) : m_buffer(buffer), m_size(size) {}

DWORD CBitMemFile::GetBits(int n, bool peek) {
  while (m_cachedBits < n) {
    if (m_bytesRead >= m_size) return 0;  // a short read of the memory block
    m_cache = (m_cache << 8) | m_buffer[m_bytesRead++];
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
      std::printf("FindSync= %02x%02x\n", data[i], data[i + 1]);
      return i;
    }
  }
  return -1;
}
