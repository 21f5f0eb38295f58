/*
 * Turns tables and PES data into 188-byte packets: PesPacket puts a header before a payload and
 * PacketizePes cuts the result, while PacketizeSection cuts sections directly. Header leaves the
 * continuity counter at 0, and a PCR field stays zero with carriesPcr set. Both are to be filled
 * in when the packet is placed, the PCR in the layout WritePcr produces.
 */
#include "ts_packets.h"

#include <algorithm>
#include <stdexcept>

namespace broadcast {

namespace {

// pid must fit in 13 bits, as higher ones would spill into the flag bits of byte 1.
// adaptationControl is 1 for payload only, 2 for adaptation field only, 3 for both.
void Header(TsPacket& p, uint16_t pid, bool unitStart, int adaptationControl) {
  p.bytes[0] = 0x47;
  p.bytes[1] = static_cast<uint8_t>((unitStart ? 0x40 : 0) | (pid >> 8));
  p.bytes[2] = static_cast<uint8_t>(pid);
  p.bytes[3] = static_cast<uint8_t>(adaptationControl << 4);  // continuity counter set when placed
}

// Splits the 33 bits into 3, 15 and 15, each group followed by a marker bit of 1. With marker 2,
// ts 90000 (one second) becomes 0x21, 0x0005, 0xBF21.
void WriteTimeStamp(ByteWriter& w, unsigned marker, int64_t ts) {
  ts &= (int64_t{1} << 33) - 1;
  w.u8(static_cast<unsigned>((marker << 4) | ((ts >> 29) & 0x0E) | 1));
  w.u16(static_cast<unsigned>(((ts >> 14) & 0xFFFE) | 1));
  w.u16(static_cast<unsigned>(((ts << 1) & 0xFFFE) | 1));
}

}  // namespace

std::vector<TsPacket> PacketizeSection(uint16_t pid, const Bytes& section) {
  std::vector<TsPacket> out;
  size_t pos = 0;
  bool first = true;
  // Testing first makes an empty section still yield one packet. The pointer byte leaves room for
  // 183 bytes in the first packet, 184 in later ones.
  while (pos < section.size() || first) {
    TsPacket p;
    Header(p, pid, first, 1);
    size_t at = 4;
    if (first) p.bytes[at++] = 0;  // pointer_field
    size_t n = std::min(section.size() - pos, kTsPacketSize - at);
    std::copy_n(section.begin() + pos, n, p.bytes.begin() + at);
    std::fill(p.bytes.begin() + at + n, p.bytes.end(), 0xFF);
    pos += n;
    first = false;
    out.push_back(p);
  }
  return out;
}

std::vector<TsPacket> PacketizePes(uint16_t pid, const Bytes& pes, bool withPcr, bool randomAccess) {
  std::vector<TsPacket> out;
  size_t pos = 0;
  while (pos < pes.size()) {
    bool first = pos == 0;
    bool flagged = first && (withPcr || randomAccess);
    size_t minField = flagged ? 2 + (withPcr ? 6 : 0) : 0;  // length, flags, PCR
    size_t remaining = pes.size() - pos;
    size_t payload = std::min(remaining, kTsPacketSize - 4 - minField);
    // Space the payload leaves free goes into the adaptation field, ahead of the data. A 200-byte
    // PES with PCR gives 176 bytes behind a field of 8, then 24 bytes behind a field of 160.
    size_t field = kTsPacketSize - 4 - payload;  // adaptation field bytes, length byte included
    TsPacket p;
    Header(p, pid, first, field > 0 ? 3 : 1);
    if (field > 0) {
      p.bytes[4] = static_cast<uint8_t>(field - 1);
      // A field of 1 is the length byte alone, holding 0; this stuffs exactly one byte when 183
      // bytes remain.
      if (field > 1) {
        p.bytes[5] = static_cast<uint8_t>((first && randomAccess ? 0x40 : 0) | (first && withPcr ? 0x10 : 0));
        size_t stuffingFrom = 6 + (first && withPcr ? 6 : 0);
        std::fill(p.bytes.begin() + stuffingFrom, p.bytes.begin() + 4 + field, 0xFF);
      }
    }
    std::copy_n(pes.begin() + pos, payload, p.bytes.begin() + 4 + field);
    pos += payload;
    p.carriesPcr = first && withPcr;
    out.push_back(p);
  }
  return out;
}

Bytes PesPacket(uint8_t streamId, std::optional<int64_t> pts, bool dataAligned, bool bounded, const Bytes& payload) {
  ByteWriter w;
  w.u24(0x000001);
  w.u8(streamId);
  size_t headerData = pts ? 5 : 0;
  // The length counts what follows it: 3 bytes of flags and header length, the time stamp and the
  // payload. 100 payload bytes with a PTS give 108.
  size_t length = 3 + headerData + payload.size();
  if (bounded && length > 0xFFFF) throw std::length_error("PES packet longer than 65535 bytes");
  w.u16(bounded ? static_cast<unsigned>(length) : 0);
  w.u8(0x80 | (dataAligned ? 0x04 : 0));
  w.u8(pts ? 0x80 : 0x00);
  w.u8(static_cast<unsigned>(headerData));
  if (pts) WriteTimeStamp(w, 0x2, *pts);
  w.bytes(payload);
  return w.take();
}

TsPacket NullPacket() {
  TsPacket p;
  Header(p, kNullPid, false, 1);
  std::fill(p.bytes.begin() + 4, p.bytes.end(), 0xFF);
  return p;
}

TsPacket PcrOnlyPacket(uint16_t pid) {
  TsPacket p;
  Header(p, pid, false, 2);
  p.bytes[4] = kTsPacketSize - 5;
  p.bytes[5] = 0x10;
  std::fill(p.bytes.begin() + 12, p.bytes.end(), 0xFF);
  p.carriesPcr = true;
  return p;
}

void WritePcr(uint8_t* at, int64_t pcr27MHz) {
  // 27000299 splits into base 90000 and extension 299, written as 00 00 AF C8 7F 2B.
  int64_t base = (pcr27MHz / 300) & ((int64_t{1} << 33) - 1);
  int ext = static_cast<int>(pcr27MHz % 300);
  at[0] = static_cast<uint8_t>(base >> 25);
  at[1] = static_cast<uint8_t>(base >> 17);
  at[2] = static_cast<uint8_t>(base >> 9);
  at[3] = static_cast<uint8_t>(base >> 1);
  at[4] = static_cast<uint8_t>(((base & 1) << 7) | 0x7E | (ext >> 8));
  at[5] = static_cast<uint8_t>(ext);
}

}  // namespace broadcast
