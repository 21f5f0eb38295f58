// A looping file continues across its seam: continuity counters, PCR, PTS and
// DTS run on as if the broadcast never ended; TOT and EIT tell the clock's time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <map>

#include "device/broadcast_tables.h"
#include "device/ts_loop.h"

namespace {

int Pid(const BYTE* p) { return ((p[1] & 0x1F) << 8) | p[2]; }

int64_t Pcr(const BYTE* p) {
  if (!(p[3] & 0x20) || p[4] < 7 || !(p[5] & 0x10)) return -1;
  const BYTE* f = p + 6;
  return ((int64_t(f[0]) << 25 | int64_t(f[1]) << 17 | int64_t(f[2]) << 9 | int64_t(f[3]) << 1 | (f[4] >> 7)) * 300) +
         (((f[4] & 1) << 8) | f[5]);
}

int64_t Pts(const BYTE* p) {
  if (!(p[1] & 0x40) || !(p[3] & 0x10)) return -1;
  const BYTE* pes = p + 4 + ((p[3] & 0x20) ? 1 + p[4] : 0);
  if (pes[0] || pes[1] || pes[2] != 1 || pes[3] < 0xC0 || !(pes[7] & 0x80)) return -1;
  const BYTE* t = pes + 9;
  return (int64_t((t[0] >> 1) & 7) << 30) | (int64_t(t[1]) << 22) | (int64_t(t[2] >> 1) << 15) | (int64_t(t[3]) << 7) |
         (t[4] >> 1);
}

PelkoTsLoop& Sample() {
  static PelkoTsLoop loop = [] {
    PelkoTsLoop l;
    EXPECT_TRUE(l.Load(std::string(SAMPLE_BROADCAST) + "/uhf27.ts", 0));
    return l;
  }();
  return loop;
}

TEST(TsLoop, PacedByPcr) {
  const PelkoTsLoop& loop = Sample();
  EXPECT_EQ(loop.PacketCount(), 192u * 270u);
  EXPECT_EQ(loop.LoopDurationNs(), 192'000'000'000);
  EXPECT_EQ(loop.AirTimeNs(270), 1'000'000'000);
  EXPECT_EQ(loop.PacketAt(1'000'000'000), 271u);  // packet 270 went on air at 1 s
  EXPECT_EQ(loop.AirTimeNs(loop.PacketCount() + 270), 193'000'000'000);
}

TEST(TsLoop, FramedPacketsAndLeadingGarbageGiveThePlainPackets) {
  PelkoTsLoop plain;
  ASSERT_TRUE(plain.Load(std::string(BROADCAST_FIXTURES) + "/plain.ts", 0));
  for (const char* name : {"packets-192.ts", "packets-204.ts", "garbage-prefix.ts"}) {
    PelkoTsLoop framed;
    ASSERT_TRUE(framed.Load(std::string(BROADCAST_FIXTURES) + "/" + name, 0)) << name;
    ASSERT_EQ(framed.PacketCount(), plain.PacketCount()) << name;
    EXPECT_EQ(std::memcmp(framed.FilePacket(0), plain.FilePacket(0), 188 * plain.PacketCount()), 0) << name;
    EXPECT_EQ(framed.LoopDurationNs(), plain.LoopDurationNs()) << name;
  }
  PelkoTsLoop missing;
  EXPECT_FALSE(missing.Load(std::string(BROADCAST_FIXTURES) + "/no-such-file.ts", 0));
}

TEST(TsLoop, FileWithoutPcrIsPacedByTheConfiguredRate) {
  const std::string path = std::string(getenv("HOME")) + "/no-pcr.ts";
  {
    std::vector<BYTE> packets(270 * 188, 0xFF);
    for (size_t i = 0; i < 270; ++i) {
      BYTE* p = &packets[i * 188];
      p[0] = 0x47, p[1] = 0x1F, p[2] = 0xFF, p[3] = 0x10 | (i & 15);
    }
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(packets.data(), 1, packets.size(), f);
    fclose(f);
  }
  PelkoTsLoop loop;
  ASSERT_TRUE(loop.Load(path, 203040));  // 135 packets a second
  EXPECT_EQ(loop.LoopDurationNs(), 2'000'000'000);
  EXPECT_EQ(loop.PacketAt(1'000'000'000), 136u);
  ASSERT_TRUE(loop.Load(path, 0));  // the one-segment rate
  EXPECT_EQ(loop.LoopDurationNs(), 1'000'000'000);
}

TEST(TsLoop, SeamContinuesCountersPcrAndTimeStamps) {
  const PelkoTsLoop& loop = Sample();
  const uint64_t n = loop.PacketCount();
  // Walk the two seconds around the end of the first and second passes.
  for (uint64_t seam : {n, 2 * n}) {
    std::map<int, int> cc;
    std::map<int, int64_t> lastPts;
    int64_t lastPcr = -1;
    uint64_t lastPcrAt = 0;
    for (uint64_t i = seam - 540; i < seam + 540; ++i) {
      BYTE p[188];
      loop.Packet(i, p);
      const int pid = Pid(p);
      if (pid != 0x1FFF && (p[3] & 0x10)) {
        if (cc.count(pid)) {
          EXPECT_EQ((cc[pid] + 1) & 15, p[3] & 15) << "pid " << pid << " at " << i;
        }
        cc[pid] = p[3] & 15;
      }
      if (const int64_t pcr = Pcr(p); pcr >= 0) {
        if (lastPcr >= 0) {
          EXPECT_EQ(pcr - lastPcr, int64_t(i - lastPcrAt) * 100000) << "at " << i;
        }
        lastPcr = pcr;
        lastPcrAt = i;
      }
      if (const int64_t pts = Pts(p); pts >= 0) {
        // Pictures every 6000 ticks, sound frames every 3840.
        const int64_t step = pid == 0x1081 ? 6000 : pid == 0x1083 ? 3840 : 0;
        if (step && lastPts.count(pid)) {
          EXPECT_EQ(pts - lastPts[pid], step) << "pid " << pid << " at " << i;
        }
        lastPts[pid] = pts;
      }
    }
  }
}

// 2025-04-01 20:55:00 JST as nanoseconds since 1970 UTC.
constexpr int64_t kDuringWeather = (1743508500LL) * 1000000000LL;


// The first section of a table on a PID, rewritten for `wallNs`.
std::vector<BYTE> Rewritten(int pid, int tableId, int sectionNumber, int64_t wallNs) {
  const PelkoTsLoop& loop = Sample();
  PelkoBroadcastTables tables;
  tables.Learn(loop);
  for (size_t i = 0; i < loop.PacketCount(); ++i) {
    BYTE p[188];
    std::memcpy(p, loop.FilePacket(i), 188);
    if (Pid(p) != pid || !(p[1] & 0x40)) continue;
    const BYTE* s = p + 5 + p[4];
    if (s[0] != tableId || (tableId == 0x4E && s[6] != sectionNumber)) continue;
    tables.Rewrite(p, wallNs);
    const size_t length = 3 + (((s[1] & 0x0F) << 8) | s[2]);
    return std::vector<BYTE>(s, s + length);
  }
  return {};
}

TEST(BroadcastTables, TotCarriesTheClockWithAValidCrc) {
  // 2026-12-14 21:34:56 JST.
  const int64_t wall = (1797284096LL - 9 * 3600) * 1000000000LL;
  auto tot = Rewritten(0x14, 0x73, 0, wall);
  ASSERT_GE(tot.size(), 14u);
  EXPECT_EQ((tot[3] << 8) | tot[4], 61388);  // MJD of 2026-12-14
  EXPECT_EQ(tot[5], 0x21);
  EXPECT_EQ(tot[6], 0x34);
  EXPECT_EQ(tot[7], 0x56);
  EXPECT_EQ(PelkoSectionCrc32(tot.data(), tot.size()), 0u);
}

struct EitEvent {
  int id;
  int version;
  std::vector<BYTE> start;  // MJD + BCD
  std::vector<BYTE> descriptors;
};

EitEvent EventOf(const std::vector<BYTE>& s) {
  EXPECT_EQ(PelkoSectionCrc32(s.data(), s.size()), 0u);
  const size_t loop = ((s[24] & 0x0F) << 8) | s[25];
  return {(s[14] << 8) | s[15], (s[5] >> 1) & 31, {s.begin() + 16, s.begin() + 21},
          {s.begin() + 26, s.begin() + 26 + loop}};
}

TEST(BroadcastTables, EitFollowsTheProgrammesAroundNow) {
  // The file's present/following: 0x1000 from 19:50 (1 h), then 0x1001 from 20:50 (30 min);
  // the schedule repeats them every 90 minutes.
  const EitEvent present = EventOf(Rewritten(0x12, 0x4E, 0, kDuringWeather));
  const EitEvent following = EventOf(Rewritten(0x12, 0x4E, 1, kDuringWeather));
  EXPECT_EQ(present.id, 0x1001);
  EXPECT_EQ(present.start, (std::vector<BYTE>{0xED, 0x5E, 0x20, 0x50, 0x00}));  // MJD 60766 = 2025-04-01
  EXPECT_EQ(following.start, (std::vector<BYTE>{0xED, 0x5E, 0x21, 0x20, 0x00}));
  EXPECT_NE(following.id, 0x1000);  // a new programme, not the one that ended
  EXPECT_EQ(present.version, following.version);

  // Half an hour later the news is on again: it is now present, with a new version.
  const EitEvent later = EventOf(Rewritten(0x12, 0x4E, 0, kDuringWeather + 1800LL * 1000000000));
  EXPECT_EQ(later.id, following.id);
  EXPECT_EQ(later.descriptors, following.descriptors);
  EXPECT_NE(later.version, present.version);

  // A whole schedule later the weather is on again, as a programme of its own.
  const EitEvent again = EventOf(Rewritten(0x27, 0x4E, 0, kDuringWeather + 5400LL * 1000000000));
  EXPECT_EQ(again.descriptors, present.descriptors);
  EXPECT_EQ(again.start, (std::vector<BYTE>{0xED, 0x5E, 0x22, 0x20, 0x00}));
  EXPECT_NE(again.id, present.id);
}

}  // namespace
