/*
 * Checks CSplitterReader, the cached byte and bit reader, by running it over an in-memory upstream
 * whose log of SyncRead calls shows when the cache was refilled and from where. The reader is
 * given a cache of 2068 bytes, and expected values are taken from the same generated data the
 * upstream serves. The last test stands apart and compares MakeAacConfig with known byte strings.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "parse/splitter_reader.h"
#include "test_support.h"

namespace {

// The step of 7 is odd, so the values repeat only after 256 bytes and a read that is off by less
// than that shows up as a wrong value.
ByteVector Counting(size_t n) {
  ByteVector b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 1);
  return b;
}

TEST(SplitterReader, ConstructionDecidesLiveAndRefusesIncompleteFiles) {
  FakeOwner owner;
  HRESULT hr = S_OK;
  {
    CSplitterReader r(&owner, nullptr, &hr, 2068);
    EXPECT_EQ(hr, E_UNEXPECTED);
  }
  MemoryAsyncReader live(Counting(10), true);  // nothing available yet: still live
  {
    CSplitterReader r(&owner, &live, &hr, 2068);
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(r.IsLive());
    // The reader holds its own reference on the upstream and gives it back when the inner scope
    // destroys it.
    EXPECT_EQ(live.m_refs, 2u);
  }
  EXPECT_EQ(live.m_refs, 1u);
  MemoryAsyncReader partial(Counting(10), true);
  // Total 10 with 0 available is refused, while the live total used above is accepted with the
  // same 0 available.
  partial.reportedTotal = 10;  // a stored file that is not all there
  CSplitterReader refused(&owner, &partial, &hr, 2068);
  EXPECT_EQ(hr, E_FAIL);
  MemoryAsyncReader failing(Counting(10));
  failing.failLength = true;
  CSplitterReader failed(&owner, &failing, &hr, 2068);
  EXPECT_EQ(hr, E_FAIL);
}

TEST(SplitterReader, SmallReadsComeFromTheCacheAndRefillFromThePosition) {
  const ByteVector data = Counting(5000);
  MemoryAsyncReader up(data);
  HRESULT hr;
  CSplitterReader r(nullptr, &up, &hr, 2068);
  ASSERT_EQ(hr, S_OK);
  BYTE packet[188];
  // 11 * 188 = 2068, so these reads empty the cache exactly and the next one must go upstream.
  for (int i = 0; i < 11; ++i) ASSERT_EQ(r.ByteRead(packet, 188), S_OK);
  EXPECT_EQ(up.reads.size(), 1u);  // eleven packets from one refill
  EXPECT_EQ(packet[187], data[2067]);
  BYTE three[3];
  ASSERT_EQ(r.ByteRead(three, 3), S_OK);
  ASSERT_EQ(up.reads.size(), 2u);
  EXPECT_EQ(up.reads[1].position, 2068);
  EXPECT_EQ(up.reads[1].length, 2068);
  EXPECT_EQ(three[0], data[2068]);
}

TEST(SplitterReader, ForwardSkipPastTheWindowReadsTheGapFirst) {
  const ByteVector data = Counting(5000);
  MemoryAsyncReader up(data);
  HRESULT hr;
  CSplitterReader r(nullptr, &up, &hr, 2068);
  ByteVector first(2058);
  // Leaves 10 bytes in the window; Skip(20) then moves from 2058 to 2078, so bytes 2068 to 2077
  // are the gap.
  ASSERT_EQ(r.ByteRead(first.data(), 2058), S_OK);
  BYTE b[10];
  r.Skip(20);  // to 10 bytes past the window's end
  ASSERT_EQ(r.ByteRead(b, 1), S_OK);
  ASSERT_GE(up.reads.size(), 3u);
  EXPECT_EQ(up.reads[up.reads.size() - 2].position, 2068);
  EXPECT_EQ(up.reads[up.reads.size() - 2].length, 10);
  EXPECT_EQ(up.reads.back().position, 2078);
  EXPECT_EQ(b[0], data[2078]);
  // A later read back inside the old window is not served from stale bytes.
  r.Seek(100);
  ASSERT_EQ(r.ByteRead(b, 1), S_OK);
  EXPECT_EQ(b[0], data[100]);
}

TEST(SplitterReader, SeekSkipAndTheEnd) {
  MemoryAsyncReader up(Counting(100));
  HRESULT hr;
  CSplitterReader r(nullptr, &up, &hr, 2068);
  r.Seek(3);
  // Positions are clamped to the input: 3 - 5 gives 0, and 500 gives the length, 100.
  r.Skip(-5);
  EXPECT_EQ(r.GetPos(), 0);
  r.Seek(500);
  EXPECT_EQ(r.GetPos(), 100);
  EXPECT_TRUE(r.IsEnd());
  BYTE b;
  EXPECT_EQ(r.ByteRead(&b, 1), S_FALSE);
  EXPECT_EQ(r.BitRead(8), 0u);
  EXPECT_EQ(r.UExpGolombRead(), 0u);  // ends instead of counting zeros for ever
  // Reads larger than the cache go straight to the caller.
  MemoryAsyncReader up2(Counting(6000));
  CSplitterReader r2(nullptr, &up2, &hr, 2068);
  ByteVector out(5000);
  EXPECT_EQ(r2.ByteRead(out.data(), 5000), S_OK);
  EXPECT_EQ(out[4999], Counting(6000)[4999]);
  EXPECT_EQ(r2.GetPos(), 5000);
}

TEST(SplitterReader, OwnerStoppingEndsTheInput) {
  FakeOwner owner;
  MemoryAsyncReader up(Counting(100));
  HRESULT hr;
  CSplitterReader r(&owner, &up, &hr, 2068);
  EXPECT_FALSE(r.IsEnd());
  owner.stopping = true;
  EXPECT_TRUE(r.IsEnd());
}

TEST(SplitterReader, BitsAndIntegerCodings) {
  MemoryAsyncReader up({0x38, 0xA5, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  HRESULT hr;
  CSplitterReader r(nullptr, &up, &hr, 2068);
  // 0x38 is 00111000. The peek leaves the position alone, so the Exp-Golomb read starts on the
  // same bits: two zeros, a one, then 11, giving 2^2 - 1 + 3 = 6.
  EXPECT_EQ(r.BitRead(5, true), 0x07u);
  EXPECT_EQ(r.UExpGolombRead(), 6u);  // 00111
  EXPECT_EQ(r.GetPos(), 1);           // a partly read byte counts as read
  // Drops the three bits left of 0x38, so that the next read starts at 0xA5.
  r.ByteAlign();
  EXPECT_EQ(r.ReadByte(), 0xA5);
  EXPECT_EQ(r.ReadU16LE(), 0x0201);
  EXPECT_EQ(r.ReadU32LE(), 0x06050403u);
}

TEST(SplitterReader, LiveLengthFollowsTheUpstreamAndWaitsForData) {
  MemoryAsyncReader up(Counting(1000), true);
  HRESULT hr;
  CSplitterReader r(nullptr, &up, &hr, 2068);
  EXPECT_EQ(r.WaitAvailable(188, 0), S_FALSE);
  up.Arrive(500);
  EXPECT_EQ(r.WaitAvailable(188, 0), S_OK);
  EXPECT_FALSE(r.IsEnd());
  BYTE b[400];
  EXPECT_EQ(r.ByteRead(b, 400), E_FAIL);  // the refill asks for 2068 bytes, 500 are there
  EXPECT_TRUE(r.CacheRefillFailed());
  EXPECT_FALSE(r.IsEnd());  // live input ignores read failures
}

TEST(MakeAacConfig, AudioSpecificConfigs) {
  struct Case {
    int profile, rate, channels;
    ByteVector bytes;
  } cases[] = {
      {1, 24000, 2, {0x13, 0x10}},
      {-1, 24000, 2, {0x13, 0x10, 0x56, 0xE5, 0x98}},
      {1, 48000, 1, {0x11, 0x88}},
      {1, 8000, 1, {0x15, 0x88}},
  };
  for (const Case& c : cases) {
    // The first 16 bits hold object type (5), rate index (4) and channels (4). 0x1310 is type 2,
    // index 6 (24000 Hz), 2 channels. Profile -1 appends an SBR extension whose index 3 means
    // 48000 Hz.
    BYTE out[5] = {};
    int n = MakeAacConfig(out, c.profile, c.rate, c.channels);
    EXPECT_EQ(ByteVector(out, out + n), c.bytes) << c.profile << " " << c.rate;
  }
}

}  // namespace
