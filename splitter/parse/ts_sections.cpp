// Section collection over transport packets. The buffer holds the payload of
// a unit start (pointer field first) and every continuation behind it; the
// section being collected starts at skip + 1, an offset kept in 16 bits so
// that it can lie anywhere in the buffer.
#include <cstring>
#include <new>

#include "parse/ts_demux.h"

namespace {

int SectionLength(const BYTE* s) { return ((s[1] & 0x0F) << 8) | s[2]; }

// CRC-32/MPEG-2: polynomial 0x04C11DB7, all ones at the start, no reflection.
struct Crc32Table {
  DWORD entry[256];
  Crc32Table() {
    for (DWORD i = 0; i < 256; ++i) {
      DWORD crc = i << 24;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
      entry[i] = crc;
    }
  }
};

}  // namespace

DWORD TsSectionCrc32(const BYTE* section, int length) {
  static const Crc32Table table;
  DWORD crc = 0xFFFFFFFF;
  for (int i = 0; i < length; ++i) crc = (crc << 8) ^ table.entry[((crc >> 24) ^ section[i]) & 0xFF];
  return crc;
}

int TsCollectSection(TsParser*, TsSectionCollector* c, int start, const BYTE* bytes, int length) {
  if (length <= 0) return 0;
  if (start) {
    if (!c->buffer) {
      c->buffer.reset(new (std::nothrow) BYTE[TS_SECTION_BUFFER]);
      if (!c->buffer) return 0;
    }
    const int pointer = bytes[0];
    if (pointer == 0 || c->collected == 0) {
      // A fresh start; a tail whose section start was missed is passed over.
      c->collected = 0;
      c->skip = WORD(pointer);
    } else {
      // The section being collected ends behind the pointer field; the
      // next one follows it in the same payload.
      ++bytes;
      --length;
    }
  } else if (c->collected == 0) {
    return 0;
  }
  if (c->collected + length > TS_SECTION_BUFFER) {
    c->collected = 0;
    return 0;
  }
  std::memcpy(c->buffer.get() + c->collected, bytes, size_t(length));
  c->collected = WORD(c->collected + length);

  const BYTE* buf = c->buffer.get();
  const int collected = c->collected;
  const int offset = c->skip + 1;
  if (offset + 3 > collected) return 0;
  const BYTE tableId = buf[offset];
  int end = offset + 3 + SectionLength(buf + offset);
  if (end > collected) return 0;
  // A second section of the same table right behind the first is awaited,
  // so that both are handed on together.
  if (collected > end && buf[end] == tableId) {
    if (end + 3 > collected) return 0;
    int end2 = end + 3 + SectionLength(buf + end);
    if (end2 > collected) return 0;
    end = end2;
  }
  // Later packets continue whatever section starts behind those handed on.
  c->skip = WORD(end - 1);
  return offset;
}
