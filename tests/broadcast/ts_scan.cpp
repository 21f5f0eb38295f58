/*
 * Walks a transport stream packet by packet, counting errors and collecting clock references, and
 * joins the payloads of each PID into sections or PES packets. ScanStream keeps the per-PID state
 * for one call; TakeSections cuts finished sections out of a PID's buffer. Section CRCs and PES
 * headers are not examined during the scan: callers apply Crc32 and ParsePesHeader to the
 * collected bytes.
 */
#include "ts_scan.h"

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tsscan {

// Works from the top bit down, a byte at a time, with a table built on the first call. The
// register starts as all ones and is returned without a final inversion.
uint32_t Crc32(const uint8_t* p, size_t n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      for (int k = 0; k < 8; ++k) c = (c << 1) ^ ((c & 0x80000000u) ? 0x04C11DB7u : 0);
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xFF];
  return crc;
}

namespace {

struct SectionState {
  Bytes buffer;
  bool collecting = false;
};

// The 12-bit length counts the bytes after the first three: B0 0D in bytes 1 and 2 gives 3 + 13 =
// 16. Needs three bytes in the buffer.
size_t SectionLength(const Bytes& b) { return 3 + (((b[1] & 0x0F) << 8) | b[2]); }

// Moves every complete section out of the buffer.
void TakeSections(uint16_t pid, size_t packet, SectionState& s, Scan& scan) {
  // Loops because one packet can finish several short sections; an incomplete one stays buffered
  // for the next packet.
  while (s.buffer.size() >= 3 && s.buffer[0] != 0xFF && s.buffer.size() >= SectionLength(s.buffer)) {
    size_t n = SectionLength(s.buffer);
    scan.sections.push_back({pid, packet, Bytes(s.buffer.begin(), s.buffer.begin() + static_cast<std::ptrdiff_t>(n))});
    s.buffer.erase(s.buffer.begin(), s.buffer.begin() + static_cast<std::ptrdiff_t>(n));
  }
  // A table id of 0xFF is stuffing up to the packet's end, so collecting stops until the next unit
  // start.
  if (!s.buffer.empty() && s.buffer[0] == 0xFF) {
    s.buffer.clear();
    s.collecting = false;
  }
}

}  // namespace

Scan ScanStream(const Bytes& data, int packetSize, size_t offset, const std::set<uint16_t>& sectionPids) {
  Scan scan;
  std::map<uint16_t, int> lastCc;
  std::map<uint16_t, SectionState> sections;
  std::map<uint16_t, Pes> pending;
  const size_t lead = packetSize == 192 ? 4 : 0;
  for (size_t at = offset; at + static_cast<size_t>(packetSize) <= data.size(); at += static_cast<size_t>(packetSize)) {
    const uint8_t* p = &data[at + lead];
    if (p[0] != 0x47) throw std::runtime_error("lost sync at byte " + std::to_string(at + lead));
    const size_t index = scan.packets++;
    const uint16_t pid = static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]);
    ++scan.packetsPerPid[pid];
    if (pid == 0x1FFF) continue;
    // Skipped before the counter is stored, so counters 5, damaged 6, 7 also give a continuity
    // error at 7.
    if (p[1] & 0x80) {
      ++scan.transportErrors;
      continue;
    }
    const bool start = p[1] & 0x40;
    const int control = (p[3] >> 4) & 3;
    const int cc = p[3] & 0x0F;
    // The counter advances only on packets with payload, and wraps from 15 to 0.
    if (control & 1) {
      auto it = lastCc.find(pid);
      if (it != lastCc.end() && ((it->second + 1) & 0x0F) != cc) ++scan.continuityErrors;
      lastCc[pid] = cc;
    }
    size_t payload = 4;
    if (control & 2) {
      const int length = p[4];
      if (length > 0 && (p[5] & 0x10)) {
        // A 33-bit base at 90 kHz and a 9-bit extension at 27 MHz: base 90000 with extension 0
        // gives 27000000, one second.
        int64_t base = (int64_t{p[6]} << 25) | (p[7] << 17) | (p[8] << 9) | (p[9] << 1) | (p[10] >> 7);
        int ext = ((p[10] & 1) << 8) | p[11];
        scan.pcrs.push_back({index, base * 300 + ext});
      }
      if (length > 0 && (p[5] & 0x40)) ++scan.randomAccessPoints;
      payload = 5 + static_cast<size_t>(length);
    }
    if (!(control & 1) || payload >= 188) continue;
    const uint8_t* body = p + payload;
    size_t bodyLength = 188 - payload;

    if (sectionPids.count(pid)) {
      SectionState& s = sections[pid];
      if (start) {
        // The pointer counts the bytes that still belong to the previous section; they must be
        // added before the buffer is replaced.
        size_t pointer = body[0];
        if (s.collecting && !s.buffer.empty()) {
          s.buffer.insert(s.buffer.end(), body + 1, body + 1 + pointer);
          TakeSections(pid, index, s, scan);
          if (!s.buffer.empty()) ++scan.abandonedSections;
        }
        s.buffer.assign(body + 1 + pointer, body + bodyLength);
        s.collecting = true;
      } else if (s.collecting) {
        s.buffer.insert(s.buffer.end(), body, body + bodyLength);
      }
      if (s.collecting) TakeSections(pid, index, s, scan);
      continue;
    }
    if (start) {
      // A PES packet is closed by the next start on its PID, whatever its length field says.
      if (auto it = pending.find(pid); it != pending.end()) scan.pes.push_back(std::move(it->second));
      pending[pid] = Pes{pid, index, index, Bytes(body, body + bodyLength)};
    } else if (auto it = pending.find(pid); it != pending.end()) {
      it->second.bytes.insert(it->second.bytes.end(), body, body + bodyLength);
      it->second.lastPacket = index;
    }
  }
  for (auto& [pid, s] : sections)
    if (!s.buffer.empty()) ++scan.abandonedSections;
  // Packets still open at the end follow in PID order, so the list is not sorted by first packet.
  for (auto& [pid, pes] : pending) scan.pes.push_back(std::move(pes));
  return scan;
}

std::optional<PesHeader> ParsePesHeader(const Bytes& pes) {
  if (pes.size() < 9 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1) return std::nullopt;
  PesHeader h;
  h.streamId = pes[3];
  h.packetLength = (pes[4] << 8) | pes[5];
  h.dataAligned = pes[6] & 0x04;
  const int flags = pes[7] >> 6;
  h.payloadOffset = 9 + pes[8];
  if (h.payloadOffset > pes.size()) return std::nullopt;
  // Joins 3, 15 and 15 bits around the marker bits: 21 00 05 BF 21 gives 65536 + 24448 + 16 =
  // 90000.
  auto stamp = [&](size_t at) {
    return (int64_t{pes[at] & 0x0E} << 29) | (int64_t{pes[at + 1]} << 22) | (int64_t{pes[at + 2] & 0xFE} << 14) |
           (int64_t{pes[at + 3]} << 7) | (pes[at + 4] >> 1);
  };
  if (flags & 2) h.pts = stamp(9);
  if (flags == 3) h.dts = stamp(14);
  return h;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tsscan
