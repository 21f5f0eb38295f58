// The device driven as the library drives it: tune, lock, stream at the
// broadcast's pace with signal bytes, the tables telling today's time.
#include <gtest/gtest.h>

#include <map>

#include "tuner_client.h"

using namespace tuner_test;

namespace {

class TunerStream : public ::testing::Test {
 protected:
  void SetUp() override { ResetTuner(); }
  void TearDown() override { PelkoSetClockSpeed(1.0); }
};

int Pid(const BYTE* p) { return ((p[1] & 0x1F) << 8) | p[2]; }

// The JST of a TOT packet, as seconds since 1970, or -1.
int64_t TotTime(const BYTE* p) {
  if (Pid(p) != 0x14 || (p[1] & 0x40) == 0) return -1;
  const BYTE* s = p + 5 + p[4];
  if (s[0] != 0x73) return -1;
  auto bcd = [](BYTE b) { return (b >> 4) * 10 + (b & 15); };
  const int64_t mjd = (s[3] << 8) | s[4];
  return (mjd - 40587) * 86400 + bcd(s[5]) * 3600 + bcd(s[6]) * 60 + bcd(s[7]);
}

TEST_F(TunerStream, StationStreamsAtItsRateWithSignalBytesAndTodaysTime) {
  TunerClient tuner;
  ASSERT_TRUE(tuner.IsOpen());
  EXPECT_EQ(tuner.ChipType(), 1);
  EXPECT_EQ(tuner.Tune(kStationKHz), 0);
  EXPECT_TRUE(tuner.Locked());
  ASSERT_TRUE(tuner.StartStream());

  // Four virtual seconds per real one: ten seconds of broadcast.
  PelkoSetClockSpeed(4.0);
  ReadResult result;
  DWORD bytes = 0;
  uint64_t packets = 0, startMs = 0;
  std::map<int, int> lastCc;
  int ccBreaks = 0, tots = 0;
  bool draining = false;
  for (;;) {
    ASSERT_TRUE(tuner.ReadStream(result, bytes));
    if (bytes == 0) {
      if (draining) break;  // caught up with the air
      Sleep(10);
      continue;
    }
    if (packets == 0) startMs = GetTickCount64();
    ASSERT_EQ(bytes, (DWORD)kReadResultSize);
    for (size_t k = 0; k < kSlotCount && result.SlotBytes(k) != 0; ++k) {
      const BYTE* p = result.Slot(k);
      ASSERT_EQ(p[0], 0x47);
      ASSERT_EQ(result.SlotBytes(k), 191u);
      // Chip type 1's reading: UHF 27's level 85 reads 225.
      EXPECT_EQ((65536 * p[188] + 256 * p[189] + p[190]) * 720 / 1024, 225);
      const int pid = Pid(p);
      if (pid != 0x1FFF && (p[3] & 0x10)) {
        if (lastCc.count(pid) && ((lastCc[pid] + 1) & 15) != (p[3] & 15)) ++ccBreaks;
        lastCc[pid] = p[3] & 15;
      }
      if (const int64_t tot = TotTime(p); tot >= 0) {
        ++tots;
        SYSTEMTIME now;
        GetLocalTime(&now);  // TZ=Asia/Tokyo: local time is JST
        const int64_t local = (int64_t)now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
        int64_t diff = (tot % 86400) - local;
        if (diff > 43200) diff -= 86400;
        if (diff < -43200) diff += 86400;
        EXPECT_LE(std::abs(diff), 3) << "TOT is not the clock's time";
      }
      ++packets;
    }
    if (!draining && packets > 0 && GetTickCount64() - startMs >= 10000) draining = true;
  }
  const double seconds = (GetTickCount64() - startMs) / 1000.0;
  const double rate = packets / seconds;
  EXPECT_NEAR(rate, 270.0, 270.0 * 0.03) << packets << " packets in " << seconds << " s";
  EXPECT_EQ(ccBreaks, 0);
  EXPECT_GE(tots, 1);
}

// Reads until a read comes back empty; the packets read, or 0 on a failed read.
uint64_t ReadUntilEmpty(TunerClient& tuner) {
  ReadResult result;
  DWORD bytes = 0;
  uint64_t packets = 0;
  for (;;) {
    if (!tuner.ReadStream(result, bytes)) {
      ADD_FAILURE() << "a read failed";
      return 0;
    }
    if (bytes == 0) return packets;
    for (size_t k = 0; k < kSlotCount && result.SlotBytes(k) != 0; ++k) ++packets;
  }
}

// The demodulator keeps the broadcast from the tune on: after the library's
// lock and settle waits the first reads hand over what aired meanwhile, at
// once, rather than starting at the air with nothing.
TEST_F(TunerStream, WhatAiredSinceTheTuneWaitsForTheFirstReads) {
  TunerClient tuner;
  const uint64_t tunedAt = GetTickCount64();
  ASSERT_EQ(tuner.Tune(kStationKHz), 0);
  ASSERT_TRUE(tuner.Locked());
  Sleep(1000);
  ASSERT_TRUE(tuner.StartStream());
  const uint64_t packets = ReadUntilEmpty(tuner);
  const uint64_t elapsedMs = GetTickCount64() - tunedAt;
  EXPECT_GE(packets, 270u * 95 / 100) << "less than the second since the tune";
  EXPECT_LE(packets, 270 * elapsedMs / 1000 * 105 / 100 + kSlotCount) << "more than aired in " << elapsedMs << " ms";
}

// The stick holds ten seconds: a reader away for longer finds the most recent
// ten, not everything since the tune and not nothing.
TEST_F(TunerStream, AReaderAwayTooLongFindsTheLastTenSeconds) {
  TunerClient tuner;
  ASSERT_EQ(tuner.Tune(kStationKHz), 0);
  ASSERT_TRUE(tuner.Locked());
  ASSERT_TRUE(tuner.StartStream());
  PelkoSetClockSpeed(20.0);
  Sleep(15000);
  const uint64_t packets = ReadUntilEmpty(tuner);
  // A virtual second of slack for a drain slowed by a sanitizer.
  EXPECT_GE(packets, 2700u * 97 / 100);
  EXPECT_LE(packets, 2700u * 103 / 100 + 270);
}

TEST_F(TunerStream, ChipTypeZeroSendsTwoLevelBytes) {
  PelkoTunerSetChipType(0);
  TunerClient tuner;
  EXPECT_EQ(tuner.ChipType(), 0);
  ASSERT_EQ(tuner.Tune(kStationKHz), 0);
  ASSERT_TRUE(tuner.StartStream());
  ReadResult result;
  DWORD bytes = 0;
  for (int i = 0; i < 200 && bytes == 0; ++i) {
    ASSERT_TRUE(tuner.ReadStream(result, bytes));
    if (bytes == 0) Sleep(10);
  }
  ASSERT_NE(bytes, 0u);
  EXPECT_EQ(result.SlotBytes(0), 190u);
  EXPECT_EQ(result.Slot(0)[188] + 256 * (result.Slot(0)[189] & 0x7F), 225);
}

TEST_F(TunerStream, EmptyChannelNeverLocksNorSends) {
  TunerClient tuner;
  EXPECT_EQ(tuner.Tune(kEmptyKHz), 0);
  EXPECT_FALSE(tuner.Locked());
  ASSERT_TRUE(tuner.StartStream());
  Sleep(300);
  ReadResult result;
  DWORD bytes = 1;
  EXPECT_TRUE(tuner.ReadStream(result, bytes));
  EXPECT_EQ(bytes, 0u);
  // Tuning back to a station locks again.
  EXPECT_EQ(tuner.Tune(kStationKHz), 0);
  EXPECT_TRUE(tuner.Locked());
}

TEST_F(TunerStream, ResetStopsTheFlowButKeepsTheChannel) {
  TunerClient tuner;
  ASSERT_EQ(tuner.Tune(kStationKHz), 0);
  ASSERT_TRUE(tuner.StartStream());
  Sleep(200);
  ASSERT_TRUE(tuner.NoInput(kIoctlReset));
  Sleep(200);
  ReadResult result;
  DWORD bytes = 1;
  EXPECT_TRUE(tuner.ReadStream(result, bytes));
  EXPECT_EQ(bytes, 0u);
  EXPECT_TRUE(tuner.Locked());
}

TEST_F(TunerStream, CallLogHoldsTheSequenceWithItsBlocks) {
  TunerClient tuner;
  PelkoTunerClearCallLog();
  tuner.Tune(473143);
  tuner.Locked();
  auto log = PelkoTunerCallLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].code, kIoctlSendCommand);
  const std::vector<BYTE> tune = {2, 0x10, 0, 0xFF, 0xFF, 0x00, 0x07, 0x38, 0x37, 0, 0, 0, 0};
  EXPECT_EQ(log[0].block, tune);
  EXPECT_EQ(log[0].input, (std::vector<BYTE>{0, 0, 0, 0}));
  EXPECT_EQ(log[1].code, kIoctlReadReply);
  EXPECT_EQ(log[1].replySize, 1u);
  EXPECT_EQ(log[2].block[1], kRequestLockStatus);
  EXPECT_EQ(log[3].code, kIoctlReadReply);
  EXPECT_TRUE(log[3].succeeded);
}

TEST_F(TunerStream, MalformedCallsFailAsTheDriverWould) {
  TunerClient tuner;
  BYTE block[kCommandBlockSize] = {9, 9};
  DWORD ignored;
  DWORD zero = 0;
  EXPECT_FALSE(DeviceIoControl(tuner.Handle(), kIoctlSendCommand, &zero, 4, block, sizeof block, &ignored, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(tuner.Control(0x222000, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_FUNCTION);
  BYTE small[100];
  DWORD request[5] = {2, 256, 8, 1, 1};
  EXPECT_FALSE(DeviceIoControl(tuner.Handle(), kIoctlReadTs, request, sizeof request, small, sizeof small, &ignored,
                               nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  // A reply with no command before it.
  EXPECT_TRUE(tuner.Reply(1).empty());
}

}  // namespace
