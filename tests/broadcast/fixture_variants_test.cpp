// The faults the fixture options put into a stream are there, as the truth file says, and
// nothing else changes.
#include <gtest/gtest.h>

#include "test_support.h"
#include "ts_scan.h"

using namespace broadcasttest;

namespace {

// PIDs handed to the scanner as carrying sections: PAT, NIT, EIT, TOT and the second EIT PID
// 0x0027, then two PMT PIDs of the form 0x1FC8 + (service_id & 7).
const std::set<uint16_t> kSectionPids{0x0000, 0x0010, 0x0012, 0x0014, 0x0027, 0x1FC8, 0x1FC9};

int64_t TruthNumber(const broadcast::TruthFile& t, const std::string& key) { return std::stoll(t.Get(key), nullptr, 0); }

// Framing comes from the truth file, so the same helper scans streams with other packet sizes or
// with garbage in front.
tsscan::Scan ScanOf(const Written& w) {
  const auto& t = w.stream.truth;
  return tsscan::ScanStream(w.stream.bytes, static_cast<int>(TruthNumber(t, "packet_size")), static_cast<size_t>(TruthNumber(t, "garbage_prefix")),
                            kSectionPids);
}

// Returns the time stamps in the order of scan.pes. Both the parsed header and its PTS are
// dereferenced directly, so each PES packet on `pid` must have them.
std::vector<int64_t> PtsOf(const tsscan::Scan& scan, int64_t pid) {
  std::vector<int64_t> out;
  for (const auto& pes : scan.pes)
    if (pes.pid == pid) out.push_back(*tsscan::ParsePesHeader(pes.bytes)->pts);
  return out;
}

}  // namespace

// Uses the plain 188-byte stream as reference: each variant changes only the framing, and every
// packet must turn up unchanged at its new offset.
TEST(FixtureVariants, PacketSizesAndGarbageKeepTheSamePackets) {
  broadcast::StreamOptions o = ShortOptions();
  o.durationSeconds = 2;
  Written plain = Generate("v-plain.ts", o);
  for (auto [size, garbage] : {std::pair{192, 0}, std::pair{204, 0}, std::pair{188, 70000}}) {
    broadcast::StreamOptions v = o;
    v.packetSize = size;
    v.garbagePrefix = static_cast<size_t>(garbage);
    Written w = Generate("v-framed.ts", v);
    SCOPED_TRACE(size);
    const auto& b = w.stream.bytes;
    // The size follows from the packet count: 1000 packets framed at 192 bytes make 192000 bytes,
    // plus the garbage.
    ASSERT_EQ(b.size(), static_cast<size_t>(garbage) + plain.stream.bytes.size() / 188 * static_cast<size_t>(size));
    EXPECT_EQ(std::count(b.begin(), b.begin() + garbage, 0x47), 0) << "no sync byte in the garbage";
    // 192-byte framing puts four bytes before the sync byte, while 204-byte framing appends its
    // extra bytes behind the packet. Packet 2 of a 192-byte stream thus starts at 192 * 2 + 4 =
    // 388.
    const size_t lead = size == 192 ? 4 : 0;
    for (size_t k = 0; k < plain.stream.bytes.size() / 188; ++k)
      ASSERT_TRUE(std::equal(plain.stream.bytes.begin() + 188 * k, plain.stream.bytes.begin() + 188 * (k + 1),
                             b.begin() + garbage + size * k + lead))
          << "packet " << k;
    EXPECT_EQ(TruthNumber(w.stream.truth, "packet_size"), size);
    EXPECT_EQ(TruthNumber(w.stream.truth, "garbage_prefix"), garbage);
  }
}

// Four faults share one stream and are told apart by PID and time: sections are cut short from 1
// s, and the PMT changes version at 2 s. Packet numbers are turned into time through
// packets_per_second.
TEST(FixtureVariants, TableFaults) {
  broadcast::StreamOptions o = ShortOptions();
  o.withoutPat = true;
  o.secondService = true;
  o.pmtVersionChangeAt = 2;
  o.truncatedSectionsAt = 1;
  Written w = Generate("v-tables.ts", o);
  const auto& t = w.stream.truth;
  tsscan::Scan scan = ScanOf(w);
  EXPECT_EQ(scan.packetsPerPid.count(0x0000), 0u) << "no PAT";
  EXPECT_GT(scan.abandonedSections, 0u);
  const int64_t pps = TruthNumber(t, "packets_per_second");
  int pmtV0 = 0, pmtV1 = 0, second = 0;
  for (const auto& s : scan.sections) {
    // Running the CRC over a section together with its own CRC field leaves zero when the section
    // is intact.
    EXPECT_EQ(tsscan::Crc32(s.bytes.data(), s.bytes.size()), 0u);
    // The window runs from 1 s up to but not including 1.9 s; at 1000 packets per second that is
    // packets 1000 to 1899.
    EXPECT_FALSE(s.packet >= static_cast<size_t>(pps) && s.packet < static_cast<size_t>(pps * 19 / 10))
        << "a section of the truncated second arrived whole";
    if (s.tableId() != 0x02) continue;
    if (s.pid == TruthNumber(t, "fault.second_service.pmt_pid")) {
      ++second;
      // Byte 12 is the first stream entry only if the PMT has no programme descriptors; its PID is
      // the low 13 bits of the next two bytes.
      EXPECT_EQ(s.bytes[12], TruthNumber(t, "fault.second_service.video_type"));
      EXPECT_EQ(((s.bytes[13] & 0x1F) << 8) | s.bytes[14], TruthNumber(t, "fault.second_service.video_pid"));
      // The second service's PMT must not enter the version counts below, which belong to the main
      // service.
      continue;
    }
    // The version is the five bits between two reserved bits and the current/next flag: 0xC3 gives
    // 1, 0xC1 gives 0.
    const int version = (s.bytes[5] >> 1) & 0x1F;
    (version == 0 ? pmtV0 : pmtV1)++;
    EXPECT_EQ(version, static_cast<int64_t>(s.packet) >= 2 * pps ? 1 : 0);
  }
  // Without these counts the loop would also pass on a stream that had no PMT of one version.
  EXPECT_GT(pmtV0, 0);
  EXPECT_GT(pmtV1, 0);
  EXPECT_GT(second, 0);
  // The NIT lists the second service too, so a receiver finds its PMT without a PAT.
  int nits = 0;
  for (const auto& s : scan.sections) {
    if (s.tableId() != 0x40) continue;
    ++nits;
    const auto& b = s.bytes;
    // Network descriptors start at byte 10, and the two bytes behind them hold the length of the
    // transport stream loop. With 20 bytes of descriptors the first entry is at 32 and its own
    // descriptors at 38.
    size_t entry = 10 + (((b[8] & 0x0F) << 8) | b[9]) + 2;
    size_t at = entry + 6, end = at + (((b[entry + 4] & 0x0F) << 8) | b[entry + 5]);
    std::set<int> pmtPids;
    // Steps from descriptor to descriptor by the length byte. In the service list (0x41) each
    // service takes three bytes, the ID and a type, and the low three bits of the ID select the
    // PMT PID: an ID ending in 001 gives 0x1FC9.
    for (; at + 2 <= end; at += 2 + b[at + 1])
      if (b[at] == 0x41)
        for (size_t k = at + 2; k + 3 <= at + 2 + b[at + 1]; k += 3) pmtPids.insert(0x1FC8 + (b[k + 1] & 7));
    EXPECT_EQ(pmtPids, (std::set<int>{static_cast<int>(TruthNumber(t, "pmt_pid")), static_cast<int>(TruthNumber(t, "fault.second_service.pmt_pid"))}));
  }
  EXPECT_GT(nits, 0);
  // From the change on, audio travels on the moved PID.
  const int64_t moved = TruthNumber(t, "fault.moved_audio_pid");
  for (const auto& pes : scan.pes) {
    if (pes.pid == moved) {
      EXPECT_GE(static_cast<int64_t>(pes.packet), 2 * pps);
    }
  }
  EXPECT_GT(PtsOf(scan, moved).size(), 0u);
}

// The three faults overlap in no frame of the same stream, so each shows up as its own deviation
// from an even spacing.
TEST(FixtureVariants, TimingFaults) {
  broadcast::StreamOptions o = ShortOptions();
  o.repeatedVideoPts = 3;
  o.videoPtsJumpAt = 2;
  o.audioPtsDropAt = 1;
  Written w = Generate("v-timing.ts", o);
  const auto& t = w.stream.truth;
  tsscan::Scan scan = ScanOf(w);
  std::vector<int64_t> video = PtsOf(scan, TruthNumber(t, "stream.video.pid"));
  ASSERT_EQ(static_cast<int64_t>(video.size()), TruthNumber(t, "stream.video.frames"));
  const int64_t first = TruthNumber(t, "stream.video.first_pts");
  for (size_t i = 0; i < video.size(); ++i) {
    // Pictures are 90000 / 15 = 6000 ticks apart. The repeats do not shift later pictures: number
    // 3 is back on the regular grid at first + 18000.
    int64_t expected = i < 3 ? first : first + static_cast<int64_t>(i) * 6000;
    // Picture 30 is the one at 2 s. From there on the stamps are 12 s lower, so it carries first +
    // 180000 - 1080000.
    if (i >= 30) expected -= 12 * 90000;
    EXPECT_EQ(video[i], expected) << "picture " << i;
  }
  std::vector<int64_t> audio = PtsOf(scan, TruthNumber(t, "stream.audio.pid"));
  const size_t drop = 24;  // the first frame at or after 1 s: ceil(24000 / 1024)
  for (size_t i = 1; i < audio.size(); ++i) {
    int64_t step = audio[i] - audio[i - 1];
    // A frame of 1024 samples at 24 kHz lasts 3840 ticks. Frames 24 to 27 are stamped three frames
    // too early, so the step into 24 is -7680 and the step into 28 is 15360; the two cancel and
    // the rest is back on the grid.
    const int64_t expected = i == drop ? 3840 - 3 * 3840 : i == drop + 4 ? 3840 + 3 * 3840 : 3840;
    EXPECT_EQ(step, expected) << "audio frame " << i;
  }
}

TEST(FixtureVariants, TransportErrorsMarkTheCountedVideoPackets) {
  broadcast::StreamOptions o = ShortOptions();
  o.transportErrorEvery = 50;
  Written w = Generate("v-errors.ts", o);
  tsscan::Scan scan = ScanOf(w);
  EXPECT_EQ(static_cast<int64_t>(scan.transportErrors), TruthNumber(w.stream.truth, "stream.video.transport_error_packets"));
  // Integer division drops an unfinished group: 1049 video packets give 20 marked ones. The left
  // side counts errors on the whole stream, so a mark on another PID would break the equality.
  EXPECT_EQ(static_cast<int64_t>(scan.transportErrors), static_cast<int64_t>(scan.packetsPerPid[0x1081] / 50));
}

TEST(FixtureVariants, FirstPicturesWithFourByteDelimiterStartCodes) {
  broadcast::StreamOptions o = ShortOptions();
  o.fourByteAudPictures = 4;
  Written w = Generate("v-aud.ts", o);
  tsscan::Scan scan = ScanOf(w);
  int picture = 0;
  for (const auto& pes : scan.pes) {
    if (pes.pid != TruthNumber(w.stream.truth, "stream.video.pid")) continue;
    const size_t at = tsscan::ParsePesHeader(pes.bytes)->payloadOffset;
    const tsscan::Bytes start(pes.bytes.begin() + at, pes.bytes.begin() + at + 5);
    // With a four-byte start code the fifth byte is the delimiter's NAL type 9. With a three-byte
    // one it already belongs to the delimiter's content, so start[4] is compared with itself and
    // has no say.
    EXPECT_EQ(start, picture < 4 ? (tsscan::Bytes{0, 0, 0, 1, 9}) : (tsscan::Bytes{0, 0, 1, 9, start[4]})) << "picture " << picture;
    ++picture;
  }
  EXPECT_EQ(TruthNumber(w.stream.truth, "fault.four_byte_aud_pictures"), 4);
}

TEST(FixtureVariants, FollowingProgrammeWithUndefinedDuration) {
  broadcast::StreamOptions o = ShortOptions();
  o.eitUndefinedDuration = true;
  Written w = Generate("v-eit.ts", o);
  EXPECT_EQ(w.stream.truth.Get("eit.1.duration_seconds"), "-1");
  int following = 0;
  // Binding the loop to a data member of the returned Scan keeps the whole temporary alive until
  // the loop ends.
  for (const auto& s : ScanOf(w).sections) {
    if (s.tableId() != 0x4E) continue;
    // The first event's duration follows 14 header bytes, a two-byte event ID and a five-byte
    // start time, hence 21 to 23.
    const tsscan::Bytes duration(s.bytes.begin() + 21, s.bytes.begin() + 24);
    // Section number 0 is the present programme and 1 the following one; only the latter may have
    // the all-ones duration that stands for undefined.
    if (s.bytes[6] == 1) {
      ++following;
      EXPECT_EQ(duration, (tsscan::Bytes{0xFF, 0xFF, 0xFF}));
    } else {
      EXPECT_NE(duration, (tsscan::Bytes{0xFF, 0xFF, 0xFF}));
    }
  }
  EXPECT_GT(following, 0);
}
