#include "device/ts_loop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kPacket = 188;
// The one-segment multiplex rate: what a file without PCR and without a
// configured rate is paced by.
constexpr int kDefaultBitRate = 406080;
constexpr int64_t kPcrWrap = (int64_t{1} << 33) * 300;
constexpr int64_t kPtsWrap = int64_t{1} << 33;

int Pid(const BYTE* p) { return ((p[1] & 0x1F) << 8) | p[2]; }
bool HasAdaptation(const BYTE* p) { return (p[3] & 0x20) != 0; }
bool HasPayload(const BYTE* p) { return (p[3] & 0x10) != 0; }

// The PCR of a packet, in 27 MHz ticks, or -1.
int64_t ReadPcr(const BYTE* p) {
  if (!HasAdaptation(p) || p[4] < 7 || (p[5] & 0x10) == 0) return -1;
  const BYTE* f = p + 6;
  const int64_t base = (int64_t{f[0]} << 25) | (int64_t{f[1]} << 17) | (int64_t{f[2]} << 9) |
                       (int64_t{f[3]} << 1) | (f[4] >> 7);
  const int64_t ext = ((f[4] & 1) << 8) | f[5];
  return base * 300 + ext;
}

void WritePcr(BYTE* p, int64_t pcr) {
  const int64_t base = pcr / 300, ext = pcr % 300;
  BYTE* f = p + 6;
  f[0] = static_cast<BYTE>(base >> 25);
  f[1] = static_cast<BYTE>(base >> 17);
  f[2] = static_cast<BYTE>(base >> 9);
  f[3] = static_cast<BYTE>(base >> 1);
  f[4] = static_cast<BYTE>(((base & 1) << 7) | (f[4] & 0x7E) | (ext >> 8));
  f[5] = static_cast<BYTE>(ext);
}

int64_t ReadTimeStamp(const BYTE* t) {
  return (int64_t{(t[0] >> 1) & 7} << 30) | (int64_t{t[1]} << 22) | (int64_t{t[2] >> 1} << 15) |
         (int64_t{t[3]} << 7) | (t[4] >> 1);
}

void WriteTimeStamp(BYTE* t, int64_t ts) {
  t[0] = static_cast<BYTE>((t[0] & 0xF1) | ((ts >> 29) & 0x0E));
  t[1] = static_cast<BYTE>(ts >> 22);
  t[2] = static_cast<BYTE>(((ts >> 14) & 0xFE) | 1);
  t[3] = static_cast<BYTE>(ts >> 7);
  t[4] = static_cast<BYTE>(((ts << 1) & 0xFE) | 1);
}

// Moves the PTS and DTS of a PES header that starts in this packet.
void ShiftPesTimeStamps(BYTE* p, int64_t shift) {
  if ((p[1] & 0x40) == 0 || !HasPayload(p)) return;
  int start = 4;
  if (HasAdaptation(p)) start += 1 + p[4];
  if (start + 19 > kPacket) return;
  BYTE* pes = p + start;
  if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1) return;
  const BYTE streamId = pes[3];
  // Streams whose PES header has no optional fields.
  if (streamId < 0xBC || streamId == 0xBC || streamId == 0xBE || streamId == 0xBF || streamId == 0xF0 ||
      streamId == 0xF1 || streamId == 0xF2 || streamId == 0xF8 || streamId == 0xFF)
    return;
  if ((pes[6] & 0xC0) != 0x80) return;
  const int flags = pes[7] >> 6;
  if (flags & 2) WriteTimeStamp(pes + 9, (ReadTimeStamp(pes + 9) + shift) % kPtsWrap);
  if (flags == 3) WriteTimeStamp(pes + 14, (ReadTimeStamp(pes + 14) + shift) % kPtsWrap);
}

}  // namespace

// What one pass over the packets learns: the PCRs of the first PID that
// carries them, and each PID's first and last continuity counter.
struct PelkoTsLoop::Pass {
  int pcrPid = -1;
  std::vector<std::pair<size_t, int64_t>> pcrs;  // packet index, PCR
  std::array<int, 8192> firstCc, lastCc;

  Pass() {
    firstCc.fill(-1);
    lastCc.fill(-1);
  }
  void Note(size_t index, const BYTE* p) {
    if (const int64_t pcr = ReadPcr(p); pcr >= 0) {
      if (pcrPid < 0) pcrPid = Pid(p);
      if (Pid(p) == pcrPid && (pcrs.empty() || pcr > pcrs.back().second)) pcrs.emplace_back(index, pcr);
    }
    if (!HasPayload(p)) return;
    const int pid = Pid(p);
    if (firstCc[pid] < 0) firstCc[pid] = p[3] & 0x0F;
    lastCc[pid] = p[3] & 0x0F;
  }
};

bool PelkoTsLoop::Load(const std::string& path, int fallbackBitRate) {
  packets_ = PelkoPopulatedMemory();
  packetCount_ = 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    close(fd);
    return false;
  }
  // A copy, so that the file may change under the broadcast. The files are
  // megabytes: their memory has its pages put in at once, and each piece read
  // is gone over while it is still in the cache.
  constexpr size_t kPiece = 256 * 1024;
  packets_ = PelkoPopulatedMemory(size_t(st.st_size));
  BYTE* bytes = packets_.data();
  size_t size = 0;
  // Packets of 188 bytes, or 192 (time code first) or 204 (parity after):
  // the first sync byte that two more follow at the same stride.
  size_t stride = 0, syncAt = 0, next = 0;
  Pass pass;
  for (;;) {
    const ssize_t got = read(fd, bytes + size, std::min(kPiece, size_t(st.st_size) - size));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end, or it shrank: what was read is the broadcast
    size += size_t(got);
    for (; stride == 0 && syncAt + 2 * 204 < size; ++syncAt) {
      if (bytes[syncAt] != 0x47) continue;
      for (size_t step : {188, 192, 204})
        if (bytes[syncAt + step] == 0x47 && bytes[syncAt + 2 * step] == 0x47) {
          stride = step;
          next = syncAt;
          break;
        }
    }
    // In place: a packet only ever moves towards the front, and a plain file
    // of 188-byte packets is not written at all.
    for (; stride != 0 && next + kPacket <= size; next += stride) {
      if (bytes[next] != 0x47) continue;
      BYTE* to = bytes + packetCount_ * kPacket;
      if (to != bytes + next) std::memmove(to, bytes + next, kPacket);
      pass.Note(packetCount_++, to);
    }
  }
  close(fd);
  if (packetCount_ == 0) {
    packets_ = PelkoPopulatedMemory();
    return false;
  }
  Time(fallbackBitRate, std::move(pass.pcrs));
  for (int pid = 0; pid < 8192; ++pid)
    ccStep_[pid] = pass.firstCc[pid] < 0 ? 0 : static_cast<BYTE>((pass.lastCc[pid] + 1 - pass.firstCc[pid]) & 0x0F);
  return true;
}

void PelkoTsLoop::Time(int fallbackBitRate, std::vector<std::pair<size_t, int64_t>> pcrs) {
  const size_t count = PacketCount();
  double ticksPerPacket;  // 27 MHz
  if (pcrs.size() >= 2) {
    ticksPerPacket = static_cast<double>(pcrs.back().second - pcrs.front().second) /
                     static_cast<double>(pcrs.back().first - pcrs.front().first);
  } else {
    const int rate = fallbackBitRate > 0 ? fallbackBitRate : kDefaultBitRate;
    ticksPerPacket = 27e6 * kPacket * 8 / rate;
    pcrs.clear();
  }
  // Between PCRs the air time runs linearly; outside them at the mean rate.
  offsetNs_.resize(count);
  double firstTicks = 0;
  size_t next = 0;
  for (size_t i = 0; i < count; ++i) {
    while (next < pcrs.size() && pcrs[next].first < i) ++next;
    double ticks;
    if (pcrs.empty()) {
      ticks = ticksPerPacket * static_cast<double>(i);
    } else if (next == 0) {
      ticks = static_cast<double>(pcrs[0].second) - ticksPerPacket * static_cast<double>(pcrs[0].first - i);
    } else if (next == pcrs.size()) {
      ticks = static_cast<double>(pcrs.back().second) + ticksPerPacket * static_cast<double>(i - pcrs.back().first);
    } else {
      const auto& [i0, t0] = pcrs[next - 1];
      const auto& [i1, t1] = pcrs[next];
      ticks = static_cast<double>(t0) +
              static_cast<double>(t1 - t0) * static_cast<double>(i - i0) / static_cast<double>(i1 - i0);
    }
    if (i == 0) firstTicks = ticks;
    offsetNs_[i] = static_cast<int64_t>((ticks - firstTicks) * 1000.0 / 27.0);
  }
  const double loopTicks = ticksPerPacket * static_cast<double>(count);
  loopPcr_ = static_cast<int64_t>(loopTicks / 300.0 + 0.5) * 300;
  loopNs_ = std::max<int64_t>(loopPcr_ * 1000 / 27, offsetNs_.back() + 1);
}

uint64_t PelkoTsLoop::PacketAt(int64_t ns) const {
  const uint64_t pass = static_cast<uint64_t>(ns / loopNs_);
  const int64_t within = ns % loopNs_;
  const size_t index = static_cast<size_t>(std::upper_bound(offsetNs_.begin(), offsetNs_.end(), within) -
                                           offsetNs_.begin());
  return pass * PacketCount() + index;  // the first packet not yet on air
}

int64_t PelkoTsLoop::AirTimeNs(uint64_t n) const {
  return static_cast<int64_t>(n / PacketCount()) * loopNs_ + offsetNs_[n % PacketCount()];
}

void PelkoTsLoop::Packet(uint64_t n, BYTE out[188]) const {
  const uint64_t pass = n / PacketCount();
  std::copy_n(FilePacket(n % PacketCount()), kPacket, out);
  if (pass == 0) return;
  const int pid = Pid(out);
  if (pid != 0x1FFF) out[3] = static_cast<BYTE>((out[3] & 0xF0) | ((out[3] + pass * ccStep_[pid]) & 0x0F));
  // loopPcr_ is a whole number of 90 kHz ticks, so PTS move by pcrAdvance / 300.
  const int64_t pcrAdvance = static_cast<int64_t>((static_cast<__int128>(pass) * loopPcr_) % kPcrWrap);
  if (const int64_t pcr = ReadPcr(out); pcr >= 0) WritePcr(out, (pcr + pcrAdvance) % kPcrWrap);
  ShiftPesTimeStamps(out, (pcrAdvance / 300) % kPtsWrap);
}
