#include "TsSync.h"

int TsPacketOffset(const BYTE* slot) {
  // Bit 7 of the byte after the sync byte is the transport error indicator.
  if (slot[0] == kTsSyncByte) return (slot[1] & 0x80) ? -1 : 0;
  if (slot[1] == kTsSyncByte) return (slot[2] & 0x80) ? -1 : 1;
  return -1;
}
