/*
 * Lays out single 188-byte transport packets by hand, header first and payload last, and strings
 * null packets together from the same routine.
 */
#include "test_packets.h"

#include <algorithm>
#include <cstring>

std::vector<uint8_t> TsPacket(int pid, bool unitStart, const std::vector<uint8_t>& payload, int continuity,
                              bool error) {
  std::vector<uint8_t> p(188, 0xFF);
  p[0] = 0x47;
  p[1] = uint8_t((error ? 0x80 : 0) | (unitStart ? 0x40 : 0) | ((pid >> 8) & 0x1F));
  p[2] = uint8_t(pid);
  const size_t n = std::min<size_t>(payload.size(), 184);
  if (n == 184) {
    p[3] = uint8_t(0x10 | (continuity & 15));
    std::memcpy(p.data() + 4, payload.data(), 184);
  } else {
    p[3] = uint8_t(0x30 | (continuity & 15));
    // The length byte does not count itself, so 188 less 4 header bytes, itself and the payload
    // remains. A payload of 100 gives 83: one flags byte and 82 of stuffing; 183 gives 0 and no
    // flags byte.
    const size_t fieldLength = 183 - n;
    p[4] = uint8_t(fieldLength);
    if (fieldLength > 0) p[5] = 0x00;
    if (n > 0) std::memcpy(p.data() + 188 - n, payload.data(), n);
  }
  return p;
}

std::vector<uint8_t> NullPackets(int count) {
  std::vector<uint8_t> out;
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t> p = TsPacket(0x1FFF, false, std::vector<uint8_t>(184, 0xFF));
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}
