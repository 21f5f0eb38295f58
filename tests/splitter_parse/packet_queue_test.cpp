/*
 * Exercises packet buffers, their reuse through a pool and their merging in a queue. Tests build
 * packets with MakePacket, new or Take, pass them on with Give or Add, and examine what Take or
 * Remove returns. A packet passed on belongs to the pool or queue; one that comes back belongs to
 * the test, which deletes it or gives it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "packet/packet_pool.h"
#include "packet/packet_queue.h"

namespace {

// The caller owns the result until it passes it to a queue. A start of kNone makes the packet
// untimed, and the fill byte lets a test tell later which packet a byte came from.
CPacket* MakePacket(REFERENCE_TIME start, int size, BYTE fill, bool appendable = false) {
  CPacket* p = new CPacket;
  p->m_start = start;
  p->m_stop = start;
  p->m_appendable = appendable;
  EXPECT_TRUE(p->SetSize(size));
  memset(p->m_data, fill, size);
  return p;
}

const REFERENCE_TIME kNone = CPacket::INVALID_TIME;

// No buffer exists before the first SetSize, so a capacity of 0 marks a packet as new. The pool
// tests below rely on that.
TEST(PacketTest, NewPacketIsAnEmptyVideoPacket) {
  CPacket p;
  EXPECT_EQ(p.m_kind, DWORD(kPacketVideo));
  EXPECT_EQ(p.GetDataSize(), 0);
  EXPECT_EQ(p.m_capacity, 0);
  EXPECT_EQ(p.m_data, nullptr);
  EXPECT_EQ(p.m_broadcastTime, nullptr);
  EXPECT_EQ(p.m_mediaType, nullptr);
  EXPECT_FALSE(p.m_discontinuity || p.m_syncPoint || p.m_appendable || p.m_preroll || p.m_timeStampBreak);
  EXPECT_EQ(CPacket::INVALID_TIME, INT64_MIN);
}

TEST(PacketTest, GrowthKeepsOldBytesAndReservesAhead) {
  CPacket p;
  ASSERT_TRUE(p.SetSize(10));
  EXPECT_EQ(p.m_capacity, 1024);  // old size 0 + max(1024, 10)
  for (int i = 0; i < 10; ++i) p.m_data[i] = BYTE(i);
  ASSERT_TRUE(p.SetSize(1000));  // within the capacity: no new buffer
  EXPECT_EQ(p.m_capacity, 1024);
  // The old size counted here is the 1000 set last, not the capacity of 1024, so the new room is
  // 1000 + max(1024, 3000) = 4000.
  ASSERT_TRUE(p.SetSize(3000));
  EXPECT_EQ(p.m_capacity, 1000 + 3000);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p.m_data[i], BYTE(i));
  EXPECT_EQ(p.GetDataSize(), 3000);
  // A refused size must leave the packet as it was, still holding 3000 bytes.
  EXPECT_FALSE(p.SetSize(-1));
  EXPECT_EQ(p.GetDataSize(), 3000);
}

TEST(PacketTest, OwnsItsRecordAndMediaType) {
  CPacket* p = new CPacket;
  // The record has to come from malloc because whoever detaches it releases it with free, as
  // below.
  p->SetBroadcastTime(static_cast<SYSTEMTIME*>(malloc(sizeof(SYSTEMTIME))));
  AM_MEDIA_TYPE mt = {};
  mt.cbFormat = 8;
  mt.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(8));
  p->SetMediaType(CreateMediaType(&mt));
  // CreateMediaType copied the format block, so the local one is released here and the packet
  // keeps its own.
  CoTaskMemFree(mt.pbFormat);
  // Detaching passes ownership to the caller and clears the packet's pointer; otherwise the delete
  // below would free the record a second time.
  SYSTEMTIME* taken = p->DetachBroadcastTime();
  EXPECT_NE(taken, nullptr);
  EXPECT_EQ(p->m_broadcastTime, nullptr);
  free(taken);
  delete p;  // frees the media type (checked under AddressSanitizer)
}

TEST(PacketPoolTest, APacketGivenBackComesOutAsNewWithItsRoom) {
  CPacketPool pool;
  CPacket* p = pool.Take();
  ASSERT_TRUE(p->SetSize(3000));
  const BYTE* room = p->m_data;
  // These values all differ from those of a new packet, so a field that the pool failed to reset
  // would show up below.
  p->m_trackNumber = 0x1FC8;
  p->m_kind = kPacketAudio;
  p->m_start = 5;
  p->m_stop = 6;
  p->m_timeStampBreak = 1;
  p->m_discontinuity = p->m_syncPoint = p->m_appendable = p->m_preroll = TRUE;
  p->SetBroadcastTime(static_cast<SYSTEMTIME*>(malloc(sizeof(SYSTEMTIME))));
  AM_MEDIA_TYPE mt = {};
  p->SetMediaType(CreateMediaType(&mt));
  pool.Give(p);

  CPacket* again = pool.Take();
  ASSERT_EQ(again, p);
  // The same address shows that the buffer itself was kept, not freed and allocated anew.
  EXPECT_EQ(again->m_data, room);
  EXPECT_GE(again->m_capacity, 3000);
  EXPECT_EQ(again->GetDataSize(), 0);
  EXPECT_EQ(again->m_trackNumber, 0u);
  EXPECT_EQ(again->m_kind, DWORD(kPacketVideo));
  // The reset start is 0, not INVALID_TIME, so whoever needs an untimed packet has to set that
  // itself.
  EXPECT_EQ(again->m_start, 0);
  EXPECT_EQ(again->m_stop, 0);
  EXPECT_EQ(again->m_broadcastTime, nullptr);
  EXPECT_EQ(again->m_mediaType, nullptr);
  EXPECT_FALSE(again->m_discontinuity || again->m_syncPoint || again->m_appendable || again->m_preroll ||
               again->m_timeStampBreak);
  pool.Give(again);

  // A buffer larger than worth keeping goes, and the next take is a new packet.
  CPacket* large = pool.Take();
  // The take above emptied the pool, so if this 1 MiB packet were kept, it would be the one to
  // come out next.
  ASSERT_TRUE(large->SetSize(1 << 20));
  pool.Give(large);
  CPacket* next = pool.Take();
  EXPECT_EQ(next->m_capacity, 0);
  delete next;
  pool.Give(nullptr);
}

// Merging needs a timed tail and an appendable, untimed packet with neither discontinuity nor
// media type. Each row after the first changes just one of these conditions.
TEST(PacketQueueTest, MergeRule) {
  struct Case {
    const char* name;
    bool tailTimed;
    bool appendable;
    bool timed;
    bool discontinuity;
    bool mediaType;
    bool merged;
  } cases[] = {
      {"untimed continuation behind a timed tail", true, true, false, false, false, true},
      {"not appendable", true, false, false, false, false, false},
      {"timed continuation", true, true, true, false, false, false},
      {"behind an untimed tail", false, true, false, false, false, false},
      {"with a discontinuity", true, true, false, true, false, false},
      {"with a media type", true, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPacketQueue queue;
    queue.Add(MakePacket(c.tailTimed ? 100 : kNone, 5, 0xAA));
    CPacket* next = MakePacket(c.timed ? 200 : kNone, 7, 0xBB, c.appendable);
    next->m_discontinuity = c.discontinuity;
    if (c.mediaType) {
      AM_MEDIA_TYPE mt = {};
      next->SetMediaType(CreateMediaType(&mt));
    }
    queue.Add(next);
    EXPECT_EQ(queue.GetCount(), c.merged ? 1 : 2);
    // Merging moves bytes without changing the total: 5 + 7 = 12 either way.
    EXPECT_EQ(queue.GetSize(), 12);
    CPacket* head = queue.Remove();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetDataSize(), c.merged ? 12 : 5);
    if (c.merged) {
      // Index 4 is the last byte of the old tail and index 5 the first one appended.
      EXPECT_EQ(head->m_data[4], 0xAA);
      EXPECT_EQ(head->m_data[5], 0xBB);
      EXPECT_EQ(head->m_data[11], 0xBB);
    }
    // Removal subtracts the whole head: 12 - 12 = 0 when merged, 12 - 5 = 7 when not.
    EXPECT_EQ(queue.GetSize(), c.merged ? 0 : 7);
    delete head;
  }
}

TEST(PacketQueueTest, AMergedContinuationGoesBackToThePool) {
  // Declared before the queue so that it is destroyed after it, as the queue holds a pointer to
  // it.
  CPacketPool pool;
  CPacketQueue queue(&pool);
  queue.Add(MakePacket(100, 5, 0xAA));
  CPacket* continuation = MakePacket(kNone, 7, 0xBB, true);
  continuation->SetBroadcastTime(static_cast<SYSTEMTIME*>(malloc(sizeof(SYSTEMTIME))));
  queue.Add(continuation);
  EXPECT_EQ(queue.GetCount(), 1);
  EXPECT_EQ(queue.GetSize(), 12);
  // The pool hands it out again, emptied, with its buffer.
  CPacket* again = pool.Take();
  EXPECT_EQ(again, continuation);
  EXPECT_EQ(again->GetDataSize(), 0);
  EXPECT_GE(again->m_capacity, 7);
  EXPECT_EQ(again->m_broadcastTime, nullptr);
  EXPECT_FALSE(again->m_appendable);
  pool.Give(again);
  CPacket* head = queue.Remove();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->GetDataSize(), 12);
  EXPECT_EQ(head->m_data[11], 0xBB);
  delete head;
}

TEST(PacketPoolTest, KeepsAsManyPacketsAsTheQueuesHoldWithinItsByteBound) {
  // A stored file fills the video queue up to its byte limit (1 MiB of units
  // of a few kilobytes), then it drains: every packet comes back and goes out
  // again without a new one.
  const int kQueued = 400;
  CPacketPool pool;
  std::vector<CPacket*> out;
  for (int i = 0; i < kQueued; ++i) {
    // The 400 packets of 2500 bytes come to 1,000,000 bytes, well inside the 4 MiB bound checked
    // below.
    out.push_back(pool.Take());
    ASSERT_TRUE(out.back()->SetSize(2500));
  }
  for (CPacket* p : out) pool.Give(p);
  std::vector<CPacket*> back;
  for (int i = 0; i < kQueued; ++i) {
    back.push_back(pool.Take());
    EXPECT_GE(back.back()->m_capacity, 2500) << i;
    // Comparing addresses with the first batch shows that no packet was newly made.
    EXPECT_NE(std::find(out.begin(), out.end(), back.back()), out.end()) << i;
  }
  for (CPacket* p : back) pool.Give(p);
  // Large units are kept only up to the byte bound.
  std::vector<CPacket*> large;
  // 100 units of 200 KiB are about 20 MB, roughly five times the bound, so the pool cannot keep
  // them all.
  for (int i = 0; i < 100; ++i) {
    large.push_back(new CPacket);
    ASSERT_TRUE(large.back()->SetSize(200 * 1024));
  }
  for (CPacket* p : large) pool.Give(p);
  long long keptBytes = 0;
  std::vector<CPacket*> again;
  // 500 takes are as many as were given, so they empty the pool. Packets made new add a capacity
  // of 0, which leaves the sum at just what was kept.
  for (int i = 0; i < kQueued + 100; ++i) {
    again.push_back(pool.Take());
    keptBytes += again.back()->m_capacity;
  }
  // The small packets alone reach exactly this figure, so exceeding it means that at least one
  // large unit was kept as well.
  EXPECT_GT(keptBytes, kQueued * 2500);
  EXPECT_LE(keptBytes, 4 * 1024 * 1024);
  for (CPacket* p : again) delete p;
}

TEST(PacketPoolTest, TheRoomiestPacketGoesOutFirst) {
  // Whatever order they come back in, a take gets the larger buffer, which
  // a video unit need not reallocate.
  for (const bool smallFirst : {true, false}) {
    SCOPED_TRACE(smallFirst ? "small given first" : "large given first");
    CPacketPool pool;
    CPacket* small = new CPacket;
    CPacket* large = new CPacket;
    // 200 bytes still reserve 1024, which is less than the 20000 of the other packet.
    ASSERT_TRUE(small->SetSize(200));
    ASSERT_TRUE(large->SetSize(20000));
    pool.Give(smallFirst ? small : large);
    pool.Give(smallFirst ? large : small);
    CPacket* first = pool.Take();
    CPacket* second = pool.Take();
    EXPECT_EQ(first, large);
    EXPECT_EQ(second, small);
    delete first;
    delete second;
  }
}

// Being appendable and untimed is not enough: without a tail there is nothing to merge into.
TEST(PacketQueueTest, ContinuationOnAnEmptyQueueIsItsOwnEntry) {
  CPacketQueue queue;
  queue.Add(MakePacket(kNone, 3, 1, true));
  EXPECT_EQ(queue.GetCount(), 1);
  EXPECT_EQ(queue.GetSize(), 3);
}

TEST(PacketQueueTest, EndOfStreamMarkAndOrder) {
  CPacketQueue queue;
  queue.Add(MakePacket(1, 4, 1));
  // A null entry marks the end of the stream. It counts as an entry but adds no bytes, hence 3
  // entries and 4 + 6 = 10 bytes.
  queue.Add(nullptr);
  queue.Add(MakePacket(2, 6, 2));
  EXPECT_EQ(queue.GetCount(), 3);
  EXPECT_EQ(queue.GetSize(), 10);
  CPacket* first = queue.Remove();
  EXPECT_EQ(first->m_start, 1);
  delete first;
  EXPECT_EQ(queue.Remove(), nullptr);  // the mark
  // Taking the mark lowers the count from 2 to 1 while the size stays at 6.
  EXPECT_EQ(queue.GetCount(), 1);
  EXPECT_EQ(queue.GetSize(), 6);
  queue.RemoveAll();
  EXPECT_EQ(queue.GetCount(), 0);
  EXPECT_EQ(queue.GetSize(), 0);
}

TEST(PacketQueueTest, LockIsReentrantForCountThenRemove) {
  CPacketQueue queue;
  queue.Add(MakePacket(1, 4, 1));
  // Holding the lock across both calls keeps another thread from taking the packet between the
  // count and the removal. The queue's own locking must therefore nest on one thread, or this test
  // would hang.
  CAutoLock lock(&queue);
  ASSERT_GT(queue.GetCount(), 0);
  delete queue.Remove();
}

}  // namespace
