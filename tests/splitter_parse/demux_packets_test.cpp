// A demux stream keeps the packets it has taken and released, and hands them
// out again as new ones: nothing of the last use may show through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "parse/demuxer.h"

namespace {

struct StreamFixture : testing::Test {
  void SetUp() override {
    demuxer = NewDemuxer(nullptr, 0, -1, -1, -1);
    ASSERT_NE(demuxer, nullptr);
    ds = demuxer->audio;
  }
  void TearDown() override { FreeDemuxer(nullptr, demuxer); }

  // Queues a packet of `length` bytes of `fill`, with a time stamp and a
  // broadcast-time record, and takes it whole.
  DemuxPacket* QueueAndTake(int length, BYTE fill) {
    DemuxPacket* p = DemuxStreamNewPacket(ds, length);
    EXPECT_NE(p, nullptr);
    std::memset(p->buffer, fill, size_t(length));
    p->pts = 1.5f;
    p->position = 4096;
    p->flags = 1;
    p->expectedLength = 99;
    p->broadcastTime = static_cast<SYSTEMTIME*>(std::calloc(1, sizeof(SYSTEMTIME)));
    DemuxStreamAddPacket(ds, p);
    int taken = 0;
    EXPECT_NE(DemuxStreamTakePacket(ds, &taken, nullptr), nullptr);
    EXPECT_EQ(taken, length);
    return p;
  }

  Demuxer* demuxer = nullptr;
  DemuxStream* ds = nullptr;
};

TEST_F(StreamFixture, AReleasedPacketComesBackAsANewOne) {
  struct Row {
    int first;
    int second;
    bool sameBuffer;
    int line;
  } rows[] = {
      {184, 184, true, __LINE__},
      {184, 20, true, __LINE__},    // smaller: the room stays
      {20, 3000, false, __LINE__},  // larger: the buffer grows
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    DemuxPacket* first = QueueAndTake(row.first, 0xEE);
    const BYTE* buffer = first->buffer;
    // The next take releases the first packet into the stream's keeping.
    int length = -1;
    EXPECT_EQ(DemuxStreamTakePacket(ds, &length, nullptr), nullptr);
    DemuxPacket* again = DemuxStreamNewPacket(ds, row.second);
    ASSERT_EQ(again, first);
    if (row.sameBuffer) {
      EXPECT_EQ(again->buffer, buffer);
    }
    EXPECT_EQ(again->length, row.second);
    EXPECT_GE(again->capacity, row.second);
    EXPECT_EQ(again->pts, 0.0f);
    EXPECT_EQ(again->position, 0);
    EXPECT_EQ(again->flags, 0);
    EXPECT_EQ(again->expectedLength, 0);
    EXPECT_EQ(again->refCount, 1);
    EXPECT_EQ(again->broadcastTime, nullptr);
    EXPECT_EQ(again->master, nullptr);
    EXPECT_EQ(again->next, nullptr);
    const BYTE zeros[8] = {};
    EXPECT_EQ(std::memcmp(again->buffer + row.second, zeros, 8), 0);
    FreeDemuxPacket(again);
  }
}

TEST_F(StreamFixture, APacketStillHeldElsewhereIsNotKept) {
  DemuxPacket* p = QueueAndTake(100, 1);
  ++p->refCount;  // a second holder
  int length = 0;
  DemuxStreamTakePacket(ds, &length, nullptr);
  EXPECT_EQ(p->refCount, 1);
  DemuxPacket* fresh = DemuxStreamNewPacket(ds, 100);
  EXPECT_NE(fresh, p);
  FreeDemuxPacket(fresh);
  FreeDemuxPacket(p);
}

TEST_F(StreamFixture, KeepsABoundedFewAndFreesThemWithTheStreamsPackets) {
  for (int i = 0; i < 20; ++i) DemuxStreamAddPacket(ds, DemuxStreamNewPacket(ds, 500));
  int length = 0;
  while (DemuxStreamTakePacket(ds, &length, nullptr) != nullptr) {
  }
  EXPECT_GT(ds->keptCount, 1);
  EXPECT_LT(ds->keptCount, 20);
  DemuxStreamFreePackets(nullptr, ds);
  EXPECT_EQ(ds->kept, nullptr);
  EXPECT_EQ(ds->keptCount, 0);
}

}  // namespace
