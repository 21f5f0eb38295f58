/*
 * Cuts bit fields out of a buffer and builds Exp-Golomb decoding on top. GetBufferBits does the
 * bounds checks, and the other readers reach the bytes through it while moving the caller's
 * position.
 */
#include "parse/buffer_bits.h"

BYTE GetBufferBits(const BYTE* buffer, unsigned length, unsigned bitPos, int count) {
  unsigned byteIndex = bitPos >> 3;
  unsigned shift = bitPos & 7;
  // Two bytes suffice: an offset of at most 7 plus 8 bits is 15.
  unsigned window = 0;
  if (byteIndex < length) window = unsigned(buffer[byteIndex]) << 8;
  if (byteIndex + 1 < length) window |= buffer[byteIndex + 1];
  window <<= shift;
  return BYTE((window >> (16 - count)) & ((1u << count) - 1));
}

DWORD ReadBufferBits(const BYTE* buffer, unsigned length, unsigned* bitPos, int count) {
  DWORD value = 0;
  while (count > 0) {
    int chunk = count > 8 ? 8 : count;
    value = (value << chunk) | GetBufferBits(buffer, length, *bitPos, chunk);
    *bitPos += chunk;
    count -= chunk;
  }
  return value;
}

DWORD ReadBufferUe(const BYTE* buffer, unsigned length, unsigned* bitPos) {
  unsigned endBit = length * 8u;
  int zeros = 0;
  while (true) {
    if (*bitPos >= endBit) {
      *bitPos = endBit;
      return 0;
    }
    BYTE bit = GetBufferBits(buffer, length, *bitPos, 1);
    ++*bitPos;
    if (bit) break;
    if (++zeros > 31) return 0;
  }
  // For 00101 there are two zeros, so the result is 3 plus the trailing bits 01, which is 4.
  return ((DWORD(1) << zeros) - 1) + ReadBufferBits(buffer, length, bitPos, zeros);
}

LONG ReadBufferSe(const BYTE* buffer, unsigned length, unsigned* bitPos) {
  DWORD k = ReadBufferUe(buffer, length, bitPos);
  // Odd codes are positive: 3 gives 2, 4 gives -2.
  return (k & 1) ? LONG((k + 1) / 2) : -LONG(k / 2);
}
