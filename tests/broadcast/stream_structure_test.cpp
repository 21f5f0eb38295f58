// Packets, clocks, PES packets and access units of generated streams, read back with the tests'
// own transport-stream reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.h"
#include "ts_scan.h"

using namespace broadcasttest;

namespace {

// The scanner is told which PIDs carry sections; the video, audio and caption PIDs are left to be
// read as PES.
const std::set<uint16_t> kSectionPids{0x0000, 0x0010, 0x0012, 0x0014, 0x0027, 0x1FC8, 0x1FC9};

int64_t TruthNumber(const broadcast::TruthFile& t, const std::string& key) { return std::stoll(t.Get(key), nullptr, 0); }

tsscan::Scan ScanOf(const Written& w) {
  const auto& t = w.stream.truth;
  return tsscan::ScanStream(w.stream.bytes, static_cast<int>(TruthNumber(t, "packet_size")), static_cast<size_t>(TruthNumber(t, "garbage_prefix")),
                            kSectionPids);
}

// NAL unit types of an Annex B access unit, in order.
std::vector<int> NalTypes(const tsscan::Bytes& au, size_t from) {
  std::vector<int> types;
  // The bound keeps the byte behind the start code readable. A four-byte start code is found as
  // well, through its last three bytes.
  for (size_t i = from; i + 3 < au.size(); ++i)
    if (au[i] == 0 && au[i + 1] == 0 && au[i + 2] == 1) {
      // The low five bits of the header byte are the type: 0x67 gives 7 (SPS), 0x65 gives 5 (IDR
      // slice).
      types.push_back(au[i + 3] & 0x1F);
      i += 3;
    }
  return types;
}

}  // namespace

TEST(StreamStructure, SectionsCarryValidCrcsAndPacketsCountOn) {
  Written w = Generate("structure.ts", ShortOptions());
  tsscan::Scan scan = ScanOf(w);
  EXPECT_EQ(scan.continuityErrors, 0u);
  EXPECT_EQ(scan.abandonedSections, 0u);
  ASSERT_FALSE(scan.sections.empty());
  std::set<int> tables;
  for (const auto& s : scan.sections) {
    EXPECT_EQ(tsscan::Crc32(s.bytes.data(), s.bytes.size()), 0u) << "table 0x" << std::hex << int(s.tableId()) << " on PID 0x" << s.pid;
    tables.insert(s.tableId());
  }
  // Compared as a whole set, so an unexpected table fails just like a missing PAT, PMT, NIT, EIT
  // or TOT.
  EXPECT_EQ(tables, (std::set<int>{0x00, 0x02, 0x40, 0x4E, 0x73}));
}

TEST(StreamStructure, PcrFollowsThePacketPositionOnTheVideoPid) {
  Written w = Generate("pcr.ts", ShortOptions());
  const auto& t = w.stream.truth;
  tsscan::Scan scan = ScanOf(w);
  const int64_t pps = TruthNumber(t, "packets_per_second");
  const int64_t first = TruthNumber(t, "first_pcr");
  ASSERT_GT(scan.pcrs.size(), 50u);
  // -1 marks that there is no earlier PCR, so the gap check starts with the second one.
  int64_t last = -1;
  for (const auto& pcr : scan.pcrs) {
    // PCR values count at 27 MHz. Multiplying before dividing keeps rounding from adding up over
    // the packets: at 1000 packets per second, packet 500 is 13500000 ticks after the first PCR.
    EXPECT_EQ(pcr.value, first + static_cast<int64_t>(pcr.packet) * 27000000 / pps);
    if (last >= 0) {
      EXPECT_LE(pcr.value - last, 27000000 / 10) << "PCR gap over 100 ms at packet " << pcr.packet;
    }
    last = pcr.value;
  }
  EXPECT_EQ(static_cast<int64_t>(scan.packets), TruthNumber(t, "duration_seconds") * pps) << "whole seconds, so the file loops cleanly";
}

// Goes through the PES packets once, checks the header and payload rules of each kind and collects
// the time stamps per PID; counts, spacing and first stamps are compared with the truth
// afterwards.
TEST(StreamStructure, PesPacketsAndTimeStampsMatchTheTruth) {
  Written w = Generate("pes.ts", ShortOptions());
  const auto& t = w.stream.truth;
  tsscan::Scan scan = ScanOf(w);
  const uint16_t video = static_cast<uint16_t>(TruthNumber(t, "stream.video.pid"));
  const uint16_t audio = static_cast<uint16_t>(TruthNumber(t, "stream.audio.pid"));
  const uint16_t caption = static_cast<uint16_t>(TruthNumber(t, "stream.caption.pid"));
  std::map<uint16_t, std::vector<int64_t>> pts;
  int videoUnits = 0, idrUnits = 0;
  for (const auto& pes : scan.pes) {
    auto h = tsscan::ParsePesHeader(pes.bytes);
    // The header and its PTS are optional, and the lines below dereference both.
    ASSERT_TRUE(h) << "PES on PID " << pes.pid;
    ASSERT_TRUE(h->pts);
    pts[pes.pid].push_back(*h->pts);
    if (pes.pid == video) {
      EXPECT_EQ(h->streamId, 0xE0);
      // A video PES in a transport stream may give its length as 0, meaning unbounded; it then
      // ends where the next one starts.
      EXPECT_EQ(h->packetLength, 0u);
      // The access unit starts with a delimiter behind a three-byte start code; an IDR comes with
      // SPS and PPS, and one comes every second.
      ASSERT_GE(pes.bytes.size(), h->payloadOffset + 5);
      EXPECT_EQ(tsscan::Bytes(pes.bytes.begin() + h->payloadOffset, pes.bytes.begin() + h->payloadOffset + 4),
                (tsscan::Bytes{0, 0, 1, 9}));
      std::vector<int> nal = NalTypes(pes.bytes, h->payloadOffset);
      bool idr = std::find(nal.begin(), nal.end(), 5) != nal.end();
      if (idr) {
        ++idrUnits;
        auto sps = std::find(nal.begin(), nal.end(), 7), pps = std::find(nal.begin(), nal.end(), 8);
        // Absence is caught too: find returns end() for a missing unit, which makes one of the two
        // comparisons false.
        EXPECT_TRUE(sps < pps && pps < std::find(nal.begin(), nal.end(), 5)) << "SPS, PPS, then the IDR slice";
      }
      // Compared before the counter goes up, so IDR pictures are numbers 0, 15, 30 and so on.
      EXPECT_EQ(idr, videoUnits % 15 == 0) << "picture " << videoUnits;
      ++videoUnits;
    } else {
      // Audio and captions carry their length: the splitter queues them as soon as they are complete.
      EXPECT_GT(h->packetLength, 0u);
      // The length field counts from behind itself, so the six bytes in front of it are added to
      // get the full size.
      ASSERT_LE(h->packetLength + 6u, pes.bytes.size());
      EXPECT_TRUE(std::all_of(pes.bytes.begin() + 6 + h->packetLength, pes.bytes.end(), [](uint8_t b) { return b == 0xFF; }))
          << "nothing but stuffing behind the PES of PID " << pes.pid;
      // Whatever is neither video nor audio is held to 0xBD, private stream 1, which carries the
      // captions.
      EXPECT_EQ(h->streamId, pes.pid == audio ? 0xC0 : 0xBD);
      EXPECT_TRUE(h->dataAligned);
    }
  }
  EXPECT_EQ(videoUnits, TruthNumber(t, "stream.video.frames"));
  EXPECT_EQ(idrUnits, TruthNumber(t, "stream.video.idr_frames"));
  EXPECT_EQ(static_cast<int64_t>(pts[audio].size()), TruthNumber(t, "stream.audio.frames"));
  EXPECT_EQ(static_cast<int64_t>(pts[caption].size()), TruthNumber(t, "stream.caption.pes_count"));
  // At 90 kHz a picture lasts 90000 / 15 = 6000 ticks and a sound frame 1024 * 90000 / 24000 =
  // 3840. Captions are not in this list, so their spacing is not checked here.
  for (auto [pid, step] : {std::pair{video, 6000}, std::pair{audio, 3840}}) {
    ASSERT_FALSE(pts[pid].empty());
    for (size_t i = 1; i < pts[pid].size(); ++i) ASSERT_EQ(pts[pid][i] - pts[pid][i - 1], step) << "PID " << pid << " unit " << i;
  }
  EXPECT_EQ(pts[video].front(), TruthNumber(t, "stream.video.first_pts"));
  EXPECT_EQ(pts[audio].front(), TruthNumber(t, "stream.audio.first_pts"));
  EXPECT_EQ(pts[caption].front(), TruthNumber(t, "stream.caption.first_pts"));
}

TEST(StreamStructure, PicturesArriveBeforeTheirPresentationTime) {
  Written w = Generate("buffer.ts", ShortOptions());
  tsscan::Scan scan = ScanOf(w);
  const uint16_t video = static_cast<uint16_t>(TruthNumber(w.stream.truth, "stream.video.pid"));
  const int64_t pps = TruthNumber(w.stream.truth, "packets_per_second");
  const int64_t firstPcr = TruthNumber(w.stream.truth, "first_pcr");
  for (const auto& pes : scan.pes) {
    if (pes.pid != video) continue;
    // Time at which a packet arrives, on the 27 MHz clock the PCRs follow, divided by 300 to
    // compare with 90 kHz time stamps.
    auto arrival90k = [&](size_t packet) { return (firstPcr + static_cast<int64_t>(packet) * 27000000 / pps) / 300; };
    int64_t pts = *tsscan::ParsePesHeader(pes.bytes)->pts;
    // The last packet decides whether a picture is complete in time; the first one, below, decides
    // how long it has to be buffered.
    EXPECT_GT(pts - arrival90k(pes.lastPacket), 0) << "picture ending at packet " << pes.lastPacket << " is complete after its time";
    EXPECT_LT(pts - arrival90k(pes.packet), 90000) << "more than 1 s of buffering";
  }
}

// The last argument of Generate selects the station. Equal options and station must give equal
// bytes even under different file names, while another station must change the stream.
TEST(StreamStructure, TheSameOptionsGiveTheSameBytes) {
  broadcast::StreamOptions o = ShortOptions();
  o.durationSeconds = 2;
  Written a = Generate("same-a.ts", o, 1);
  Written b = Generate("same-b.ts", o, 1);
  EXPECT_TRUE(a.stream.bytes == b.stream.bytes);
  EXPECT_EQ(a.stream.truth.Serialize(), b.stream.truth.Serialize());
  Written other = Generate("same-c.ts", o, 2);
  EXPECT_FALSE(a.stream.bytes == other.stream.bytes) << "stations differ";
}
