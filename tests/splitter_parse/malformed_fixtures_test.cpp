#include <gtest/gtest.h>

#include "generated_streams.h"

namespace {

struct Fixture {
  const char* name;
  void (*tweak)(broadcast::StreamOptions&);
};

const Fixture kFixtures[] = {
    {"p192", [](broadcast::StreamOptions& o) { o.packetSize = 192; }},
    {"p204", [](broadcast::StreamOptions& o) { o.packetSize = 204; }},
    {"garbage", [](broadcast::StreamOptions& o) { o.garbagePrefix = 5000; }},
    {"truncated", [](broadcast::StreamOptions& o) { o.truncatedSectionsAt = 1; }},
    {"errors", [](broadcast::StreamOptions& o) { o.transportErrorEvery = 7; }},
    {"nopat", [](broadcast::StreamOptions& o) { o.withoutPat = true; }},
    {"pmtchange", [](broadcast::StreamOptions& o) { o.pmtVersionChangeAt = 2; }},
    {"second", [](broadcast::StreamOptions& o) { o.secondService = true; }},
};

// Every fixture opens, stored and live, and parses to its end with video
// and audio found; AddressSanitizer watches every read.
TEST(MalformedFixtures, ParseToTheEndWithoutFaults) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    const GeneratedTs& g = Generated(std::string("fixture-") + f.name, 4, f.tweak);
    for (bool live : {false, true}) {
      OpenedParser p(g.bytes, live, live);
      ASSERT_NE(p.packetSize, 0);
      std::vector<QueuedPacket> video = DrainStream(p, p.demuxer->video);
      std::vector<QueuedPacket> audio = DrainStream(p, p.demuxer->audio);
      std::vector<QueuedPacket> captions = DrainStream(p, p.demuxer->caption);
      EXPECT_FALSE(video.empty());
      EXPECT_FALSE(audio.empty());
    }
  }
}

TEST(MalformedFixtures, PmtVersionChangeMovesTheAudio) {
  const GeneratedTs& g = Generated("fixture-pmtchange", 4, kFixtures[6].tweak);
  OpenedParser p(g.bytes, true, true);
  DrainStream(p, p.demuxer->audio);
  EXPECT_EQ(p.demuxer->audio->id, 0x1084);
}

size_t PayloadBytes(const std::vector<QueuedPacket>& packets) {
  size_t bytes = 0;
  for (const QueuedPacket& q : packets) bytes += q.data.size();
  return bytes;
}

bool SamePackets(const std::vector<QueuedPacket>& a, const std::vector<QueuedPacket>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].pts != b[i].pts || a[i].data != b[i].data || a[i].broadcastTime != b[i].broadcastTime) return false;
  }
  return true;
}

struct Drained {
  int packetSize;
  std::vector<QueuedPacket> video, audio, caption;
};

Drained Drain(const ByteVector& bytes, bool live) {
  OpenedParser p(bytes, live, live);
  Drained d{p.packetSize, {}, {}, {}};
  if (p.packetSize == 0) return d;
  d.video = DrainStream(p, p.demuxer->video);
  d.audio = DrainStream(p, p.demuxer->audio);
  d.caption = DrainStream(p, p.demuxer->caption);
  return d;
}

// About one byte in 150 overwritten: the packet grid is still found, most of
// the picture survives, and what comes out depends on the input alone (the
// same bytes parsed twice give the same packets; a read of memory the parser
// does not own would differ or, under AddressSanitizer, end the run).
TEST(MalformedFixtures, RandomDamageToAGeneratedStream) {
  const GeneratedTs& g = Generated("pts", 6);
  const ByteVector intact(g.bytes.begin(), g.bytes.begin() + long(std::min<size_t>(g.bytes.size(), 400000)));
  const size_t intactVideo = PayloadBytes(Drain(intact, false).video);
  ASSERT_GT(intactVideo, 0u);
  uint32_t seed = 12345;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ByteVector damaged = intact;
    for (int i = 0; i < 2000; ++i) damaged[next() % damaged.size()] = uint8_t(next() >> 24);
    const bool live = round & 1;
    const Drained first = Drain(damaged, live);
    ASSERT_EQ(first.packetSize, 188);
    EXPECT_GE(PayloadBytes(first.video), intactVideo * 9 / 10);
    const Drained second = Drain(damaged, live);
    EXPECT_TRUE(SamePackets(first.video, second.video));
    EXPECT_TRUE(SamePackets(first.audio, second.audio));
    EXPECT_TRUE(SamePackets(first.caption, second.caption));
  }
}

}  // namespace
