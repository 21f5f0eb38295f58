// The shared ring and sync test of the capture loops.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "PacketRing.h"
#include "TsSync.h"

TEST(TsPacketOffset, SyncAndTransportError) {
  struct Case {
    BYTE b0, b1, b2;
    int offset;
  } cases[] = {
      {0x47, 0x00, 0x00, 0},   // aligned
      {0x47, 0x80, 0x00, -1},  // transport error bit
      {0x00, 0x47, 0x01, 1},   // one byte late
      {0x00, 0x47, 0x81, -1},  // late and in error
      {0x12, 0x34, 0x47, -1},  // a sync byte further in does not count
  };
  for (const auto& c : cases) {
    BYTE slot[256] = {c.b0, c.b1, c.b2};
    EXPECT_EQ(TsPacketOffset(slot), c.offset) << int(c.b0) << " " << int(c.b1);
  }
}

TEST(TsSyncWatch, LimitRunsAcrossCallsAndGoodPacketClears) {
  TsSyncWatch watch;
  for (int i = 0; i < 300; ++i) ASSERT_FALSE(watch.SyncLost(-1));
  EXPECT_FALSE(watch.SyncLost(0));
  for (int i = 0; i < 300; ++i) ASSERT_FALSE(watch.SyncLost(-1));
  EXPECT_TRUE(watch.SyncLost(-1));  // the 301st in a row
}

TEST(PacketRing, WrapsAndReadsInOrder) {
  PacketRing ring;
  ASSERT_TRUE(ring.Allocate(1000));
  EXPECT_FALSE(ring.Allocate(1000));
  EXPECT_FALSE(ring.Allocate(0));
  std::vector<BYTE> data(188 * 8);
  std::iota(data.begin(), data.end(), 0);
  std::vector<BYTE> out(188);
  for (int i = 0; i < 8; ++i) {
    ring.Write(data.data() + 188 * i, 188);
    ASSERT_EQ(ring.Available(), 188);
    ASSERT_TRUE(ring.Read(out.data(), 188));
    ASSERT_TRUE(std::equal(out.begin(), out.end(), data.begin() + 188 * i)) << i;
  }
  EXPECT_EQ(ring.BasePosition(), 1000);  // one wrap
  EXPECT_EQ(ring.WriteOffset(), 188 * 8 - 1000);
}

TEST(PacketRing, ShortReadCopiesNothing) {
  PacketRing ring;
  ring.Allocate(1000);
  BYTE packet[188] = {0x47};
  ring.Write(packet, 100);
  std::vector<BYTE> out(188, 0xEE);
  EXPECT_FALSE(ring.Read(out.data(), 188));
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(ring.Available(), 100);
}

TEST(PacketRing, ReadUpToTheEndThenFromTheStart) {
  PacketRing ring;
  ring.Allocate(400);
  std::vector<BYTE> a(400, 1), b(100, 2), out(400);
  ring.Write(a.data(), 400);
  EXPECT_EQ(ring.Available(), 400);  // a full ring is not an empty one
  ASSERT_TRUE(ring.Read(out.data(), 400));
  ring.Write(b.data(), 100);
  ASSERT_TRUE(ring.Read(out.data(), 100));
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(ring.ReadOffset(), 100);
}

TEST(PacketRing, OverrunKeepsTheNewestBytes) {
  PacketRing ring;
  ring.Allocate(300);
  std::vector<BYTE> data(500);
  std::iota(data.begin(), data.end(), 0);
  for (int i = 0; i < 5; ++i) ring.Write(data.data() + 100 * i, 100);
  EXPECT_EQ(ring.Available(), 300);
  std::vector<BYTE> out(300);
  ASSERT_TRUE(ring.Read(out.data(), 300));
  EXPECT_EQ(out[0], data[200]);
  EXPECT_EQ(out[299], data[499]);
}

namespace {
long MinorFaultsOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}
}  // namespace

// Every tune builds a new ring: it takes the storage of the one before, with
// its pages already touched, and still reads only what it was given.
TEST(PacketRing, NextRingTakesTheWarmStorageAndNoneOfItsBytes) {
  const int size = PacketRing::kDefaultSize;
  std::vector<BYTE> first(static_cast<size_t>(size), 0x11), second(static_cast<size_t>(size));
  std::iota(second.begin(), second.end(), 0);
  {
    PacketRing previous;
    ASSERT_TRUE(previous.Allocate(size));
    previous.Write(first.data(), size);
  }
  PacketRing ring;
  ASSERT_TRUE(ring.Allocate(size));
  EXPECT_EQ(ring.Available(), 0);
  BYTE probe = 0xEE;
  EXPECT_FALSE(ring.Read(&probe, 1));
  EXPECT_EQ(probe, 0xEE);
  const long faultsBefore = MinorFaultsOfThisThread();
  for (int at = 0; at < size; at += 188 * 8) ring.Write(second.data() + at, std::min(188 * 8, size - at));
  const long faults = MinorFaultsOfThisThread() - faultsBefore;
  EXPECT_LT(faults, 16) << "a cold ring faults once per page: " << size / 4096;
  std::vector<BYTE> out(static_cast<size_t>(size));
  ASSERT_TRUE(ring.Read(out.data(), size));
  EXPECT_EQ(out, second);
}
