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

TEST(MalformedFixtures, RandomDamageToAGeneratedStream) {
  const GeneratedTs& g = Generated("pts", 6);
  uint32_t seed = 12345;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 20; ++round) {
    ByteVector damaged(g.bytes.begin(), g.bytes.begin() + long(std::min<size_t>(g.bytes.size(), 400000)));
    for (int i = 0; i < 2000; ++i) damaged[next() % damaged.size()] = uint8_t(next() >> 24);
    OpenedParser p(damaged, round & 1, round & 1);
    if (!p.packetSize) continue;
    DrainStream(p, p.demuxer->video);
    DrainStream(p, p.demuxer->audio);
    DrainStream(p, p.demuxer->caption);
  }
}

}  // namespace
