/*
 * Implements the in-memory upstream and the recording owner, and builds transport streams from the
 * inside out. Section adds the header and CRC to a table body, PacketizeSection cuts the result
 * into transport packets, and Concat joins those into a stream; PesBytes and PacketizePes do the
 * same for elementary data. The remaining helpers handle temporary files and external commands.
 */
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "com/oleauto.h"
#include "crc.h"

// Logs the request before judging it, so failed reads are counted too. A read past the available
// bytes still delivers what is there: 2068 bytes asked at 0 with 500 available copies 500 and
// returns E_FAIL.
HRESULT MemoryAsyncReader::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  reads.push_back({position, length});
  if (position < 0 || length < 0 || position + length > m_available) {
    LONGLONG n = m_available - position;
    if (n > 0) std::memcpy(buffer, m_bytes.data() + position, size_t(n));
    return E_FAIL;
  }
  std::memcpy(buffer, m_bytes.data() + position, size_t(length));
  return S_OK;
}

// A reportedTotal of 0 or more overrides the live or stored total but leaves the available count
// alone, which lets a test describe a file that has only partly arrived.
HRESULT MemoryAsyncReader::Length(LONGLONG* total, LONGLONG* available) {
  if (failLength) return E_FAIL;
  *total = reportedTotal >= 0 ? reportedTotal : (m_live ? 0x7FFFFFFFFFFFFFFFLL : LONGLONG(m_bytes.size()));
  *available = m_available;
  return S_OK;
}

// Treats both parameters as BSTRs and takes ownership of them, so the sender must not use them
// afterwards. The byte length is used because the contents may be binary with zeros inside; a null
// parameter is recorded as empty.
HRESULT FakeOwner::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
  RecordedEvent e{code, {}, {}};
  BSTR b1 = reinterpret_cast<BSTR>(param1);
  BSTR b2 = reinterpret_cast<BSTR>(param2);
  if (b1) e.param1.assign(reinterpret_cast<uint8_t*>(b1), reinterpret_cast<uint8_t*>(b1) + SysStringByteLen(b1));
  if (b2) e.param2.assign(reinterpret_cast<uint8_t*>(b2), reinterpret_cast<uint8_t*>(b2) + SysStringByteLen(b2));
  SysFreeString(b1);
  SysFreeString(b2);
  events.push_back(std::move(e));
  return S_OK;
}

std::vector<ByteVector> PacketizeSection(int pid, const ByteVector& section) {
  ByteVector data;
  data.push_back(0);  // pointer field
  data.insert(data.end(), section.begin(), section.end());
  std::vector<ByteVector> out;
  size_t pos = 0;
  int cc = 0;
  while (pos < data.size()) {
    // The pointer field counts as payload: a 200-byte section makes 201 bytes, so 184 and then 17
    // followed by 167 bytes of stuffing.
    size_t n = std::min<size_t>(184, data.size() - pos);
    ByteVector chunk(data.begin() + long(pos), data.begin() + long(pos + n));
    chunk.resize(184, 0xFF);  // sections are padded with stuffing bytes
    out.push_back(TsPacket(pid, pos == 0, chunk, cc++));
    pos += n;
  }
  return out;
}

ByteVector PesBytes(int streamId, int64_t pts, const ByteVector& data, bool bounded, bool aligned) {
  ByteVector p = {0, 0, 1, uint8_t(streamId), 0, 0, uint8_t(0x80 | (aligned ? 0x04 : 0)), 0, 0};
  if (pts >= 0) {
    p[7] = 0x80;
    p[8] = 5;
    // The 33-bit PTS is split into 3, 15 and 15 bits, with a marker bit of 1 after each group.
    // 90000 becomes 21 00 05 BF 21.
    p.push_back(uint8_t(0x21 | ((pts >> 29) & 0x0E)));
    p.push_back(uint8_t(pts >> 22));
    p.push_back(uint8_t(0x01 | ((pts >> 14) & 0xFE)));
    p.push_back(uint8_t(pts >> 7));
    p.push_back(uint8_t(0x01 | ((pts << 1) & 0xFE)));
  }
  p.insert(p.end(), data.begin(), data.end());
  if (bounded) {
    // The length field counts what follows it, hence less the six bytes up to its end. It has 16
    // bits, so bounded data must fit in 65535 including the rest of the header.
    size_t length = p.size() - 6;
    p[4] = uint8_t(length >> 8);
    p[5] = uint8_t(length);
  }
  return p;
}

std::vector<ByteVector> PacketizePes(int pid, const ByteVector& pes) {
  std::vector<ByteVector> out;
  size_t pos = 0;
  int cc = 0;
  while (pos < pes.size()) {
    size_t n = std::min<size_t>(184, pes.size() - pos);
    // A short last chunk is passed on unpadded, unlike in a section, because filler bytes here
    // would become part of the PES data.
    out.push_back(TsPacket(pid, pos == 0, ByteVector(pes.begin() + long(pos), pes.begin() + long(pos + n)), cc++));
    pos += n;
  }
  return out;
}

ByteVector Concat(const std::vector<ByteVector>& parts) {
  ByteVector out;
  for (const ByteVector& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

ByteVector Section(int tableId, const ByteVector& body, bool syntax) {
  // The length covers the body and the four CRC bytes. A PAT with one program has a body of 9, so
  // the field holds 13 and the section is 16 bytes long.
  size_t length = body.size() + 4;
  ByteVector s = {uint8_t(tableId), uint8_t((syntax ? 0xB0 : 0x30) | ((length >> 8) & 0x0F)), uint8_t(length)};
  s.insert(s.end(), body.begin(), body.end());
  const uint32_t crc = broadcast::Crc32Mpeg2(s.data(), s.size());
  s.insert(s.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
  return s;
}

ByteVector PatSection(const std::vector<std::pair<int, int>>& programs) {
  ByteVector body = {0x7F, 0xE2, 0xC1, 0x00, 0x00};
  for (auto [number, pid] : programs) {
    body.push_back(uint8_t(number >> 8));
    body.push_back(uint8_t(number));
    // The top three bits are reserved and set, the other 13 hold the PID: program 1 on 0x1FC8
    // gives 00 01 FF C8.
    body.push_back(uint8_t(0xE0 | (pid >> 8)));
    body.push_back(uint8_t(pid));
  }
  return Section(0x00, body);
}

ByteVector PmtSection(int programNumber, int version, const std::vector<PmtEntry>& entries,
                      const ByteVector& programInfo) {
  // The bytes 0xF0 0x81 name PID 0x1081 as the PCR PID. The version sits above the current flag,
  // so version 1 gives 0xC3.
  ByteVector body = {uint8_t(programNumber >> 8), uint8_t(programNumber), uint8_t(0xC1 | (version << 1)), 0, 0,
                     0xF0, 0x81, uint8_t(0xF0 | (programInfo.size() >> 8)), uint8_t(programInfo.size())};
  body.insert(body.end(), programInfo.begin(), programInfo.end());
  for (const PmtEntry& e : entries) {
    body.push_back(uint8_t(e.streamType));
    body.push_back(uint8_t(0xE0 | (e.pid >> 8)));
    body.push_back(uint8_t(e.pid));
    body.push_back(uint8_t(0xF0 | (e.descriptors.size() >> 8)));
    body.push_back(uint8_t(e.descriptors.size()));
    body.insert(body.end(), e.descriptors.begin(), e.descriptors.end());
  }
  return Section(0x02, body);
}

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  return std::string(dir ? dir : "/tmp") + "/" + name;
}

void WriteBytes(const std::string& path, const ByteVector& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Returns what the command wrote to standard output. A command that could not be started gives an
// empty string, as does one that prints nothing, so callers check the text.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}
