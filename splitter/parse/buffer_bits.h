// Bit access to a byte buffer held in memory, most significant bit first.
// Every read is bounded by the buffer's length: bits past its end read as 0,
// so a header that ends early can never make a read leave the buffer.
#pragma once

#include "base/wintypes.h"

// count (1 to 8) bits at bitPos, in the low bits of the result.
BYTE GetBufferBits(const BYTE* buffer, unsigned length, unsigned bitPos, int count);

// Up to 32 bits at *bitPos, read in chunks of at most 8; *bitPos moves on.
DWORD ReadBufferBits(const BYTE* buffer, unsigned length, unsigned* bitPos, int count);

// Exp-Golomb ue(v) at *bitPos. A code whose leading zeros run past the end of
// the buffer gives 0 with *bitPos at the end; more than 31 leading zeros
// (no valid code of the streams read here) give 0 and stop there too.
DWORD ReadBufferUe(const BYTE* buffer, unsigned length, unsigned* bitPos);

// Exp-Golomb se(v) at *bitPos.
LONG ReadBufferSe(const BYTE* buffer, unsigned length, unsigned* bitPos);
