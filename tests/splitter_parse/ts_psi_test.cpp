#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "generated_streams.h"

namespace {

ByteVector Spaced(int size, int count) {
  ByteVector b(size_t(size) * size_t(count), 0x00);
  for (int i = 0; i < count; ++i) b[size_t(i * size)] = 0x47;
  return b;
}

TEST(TsProbe, PacketSizeFromSixteenSyncBytes) {
  EXPECT_EQ(TsProbePacketSize(Spaced(188, 18).data(), 3264), 188);
  EXPECT_EQ(TsProbePacketSize(Spaced(204, 16).data(), 3264), 204);
  EXPECT_EQ(TsProbePacketSize(Spaced(192, 17).data(), 3264), 192);
  EXPECT_EQ(TsProbePacketSize(Spaced(188, 18).data(), 3263), 0);
  ByteVector both = Spaced(188, 18);  // 0x47 every 188 bytes and every 204 bytes
  for (int i = 0; i < 16; ++i) both[size_t(i * 204)] = 0x47;
  EXPECT_EQ(TsProbePacketSize(both.data(), 3264), 188);
}

TEST(TsProbe, CheckFileFindsTheFirstSyncWithinTheSearchLimit) {
  ByteVector ts = NullPackets(20);
  ByteVector prefixed(1000, 0x00);
  prefixed.insert(prefixed.end(), ts.begin(), ts.end());
  OpenedParser p(prefixed);
  EXPECT_EQ(p.packetSize, 188);

  ByteVector far(65535, 0x00);
  far.insert(far.end(), ts.begin(), ts.end());
  OpenedParser q(far);
  EXPECT_EQ(q.packetSize, 0);

  MemoryAsyncReader up(ByteVector(10, 0), true);
  HRESULT hr;
  CSplitterParserBase live(nullptr, &up, &hr, 0, 0, true);
  EXPECT_EQ(TsCheckFile(&live, nullptr), 188);
  EXPECT_TRUE(up.reads.empty());
}

// A small stored stream: PAT, PMT, then the given packets.
ByteVector StoredStream(const ByteVector& pmt, const ByteVector& packets) {
  return Concat({Concat(PacketizeSection(0, PatSection({{1, 0x1FC8}}))), Concat(PacketizeSection(0x1FC8, pmt)), packets,
                 NullPackets(20)});
}

TEST(TsPsi, PmtTypesStreamsAndMovesPins) {
  ByteVector pmt = PmtSection(1, 0, {{0x02, 0x100, {}}, {0x1B, 0x1081, {}}, {0x0F, 0x1083, {}}, {0x06, 0x1082, {}}});
  OpenedParser p(StoredStream(pmt, {}));
  TsDemuxer* ts = p.ts();
  ASSERT_EQ(ts->pmts.size(), 1u);
  EXPECT_EQ(TsPmtTypeForPid(p.parser.get(), ts, 0x100), TS_TYPE_NONE);
  EXPECT_EQ(TsPmtTypeForPid(p.parser.get(), ts, 0x1081), TS_VIDEO_H264);
  EXPECT_EQ(TsPmtTypeForPid(p.parser.get(), ts, 0x1083), TS_AUDIO_AAC);
  EXPECT_EQ(TsPmtTypeForPid(p.parser.get(), ts, 0x1082), TS_SUB_CAPTION);
  EXPECT_EQ(TsProgramForPid(ts, 0x1082, 0), 1);
  EXPECT_EQ(TsProgramForPmtPid(ts, 0x1FC8), 1);
  // The PMT moved the video, audio and caption streams to their PIDs.
  std::set<DWORD> moved;
  for (auto [from, to] : p.owner.remaps) moved.insert(to);
  EXPECT_EQ(moved, (std::set<DWORD>{0x1081, 0x1082, 0x1083}));
}

// A section as weak reception leaves it: bits of one byte of its body
// flipped, the header (version included) intact.
ByteVector Damaged(ByteVector section, size_t at, uint8_t bits) {
  section[at] ^= bits;
  return section;
}

// A parser opened over a PAT of two services, then the PMT sections as the
// packet loop hands them on, each in one packet.
struct PmtFeed {
  PmtFeed() : p(Concat({Concat(PacketizeSection(0, PatSection({{1, 0x1FC8}, {2, 0x1FC9}}))), NullPackets(20)})) {}
  void Feed(int pid, const ByteVector& section) {
    const std::vector<ByteVector> packets = PacketizeSection(pid, section);
    ASSERT_EQ(packets.size(), 1u);
    TsParsePmt(p.parser.get(), p.ts(), 1, pid, 1, packets[0].data() + 4, 184);
  }
  OpenedParser p;
};

TEST(TsPsi, ADamagedPmtIsDroppedAndTheGoodCopiesBindTheStreams) {
  const ByteVector good = PmtSection(1, 3, {{0x1B, 0x1081, {}}, {0x0F, 0x1083, {}}, {0x06, 0x1082, {}}});
  // The video entry's PID byte: 0x1081 reads as 0x1091.
  const ByteVector damaged = Damaged(good, 14, 0x10);
  ASSERT_EQ(damaged[14], 0x91);
  PmtFeed f;
  ASSERT_NE(f.p.demuxer, nullptr);
  for (const ByteVector& section : {damaged, good, good}) f.Feed(0x1FC8, section);
  EXPECT_EQ(f.p.demuxer->video->id, 0x1081);
  EXPECT_EQ(f.p.demuxer->audio->id, 0x1083);
  EXPECT_EQ(f.p.demuxer->caption->id, 0x1082);
  EXPECT_EQ(TsFindPmtStream(f.p.ts()->pmts[0].get(), 0x1091), -1);
  for (auto [from, to] : f.p.owner.remaps) EXPECT_NE(to, 0x1091u);
}

TEST(TsPsi, DamagedPatAndNitSectionsAreDropped) {
  // Damaged, the PAT's entry for program 1 names PMT PID 0x1FC9, and the
  // NIT's service 0x0521 becomes 0x0520, whose PMT PID would be 0x1FC8.
  const ByteVector pat = PatSection({{1, 0x1FC8}});
  const ByteVector nitBody = {0x7F, 0xE0, 0xC1, 0x00, 0x00, 0xF0, 0x00, 0xF0, 0x0B, 0x7F, 0xE0, 0x7F,
                              0xE0, 0xF0, 0x05, 0x41, 0x03, 0x05, 0x21, 0xC0};
  const ByteVector nit = Section(0x40, nitBody);
  OpenedParser p(Concat({Concat(PacketizeSection(0, Damaged(pat, 11, 0x01))),
                         Concat(PacketizeSection(0x10, Damaged(nit, 21, 0x01))), NullPackets(20)}));
  ASSERT_NE(p.demuxer, nullptr);
  EXPECT_TRUE(p.ts()->programs.empty());

  OpenedParser q(Concat({Concat(PacketizeSection(0, Damaged(pat, 11, 0x01))), Concat(PacketizeSection(0, pat)),
                         Concat(PacketizeSection(0x10, Damaged(nit, 21, 0x01))), Concat(PacketizeSection(0x10, nit)),
                         NullPackets(20)}));
  ASSERT_NE(q.demuxer, nullptr);
  ASSERT_EQ(q.ts()->programs.size(), 2u);
  EXPECT_EQ(q.ts()->programs[0].programNumber, 1);
  EXPECT_EQ(q.ts()->programs[0].pmtPid, 0x1FC8);
  EXPECT_EQ(q.ts()->programs[1].programNumber, 0x1FC9);
}

TEST(TsPsi, APmtIsReadAgainWhenItsVersionOrItsContentChanges) {
  struct Case {
    int line;
    int pid;           // PMT PID of the later section
    int version;       // its version
    int expectedVideo; // video PID bound afterwards
  };
  const Case cases[] = {
      {__LINE__, 0x1FC8, 3, 0x1091},  // same PID and version, new content
      {__LINE__, 0x1FC8, 4, 0x1091},  // new version
      {__LINE__, 0x1FC9, 3, 0x1081},  // another service's PMT of the same version
      {__LINE__, 0x1FC9, 4, 0x1091},  // another service's PMT of a new version
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PmtFeed f;
    ASSERT_NE(f.p.demuxer, nullptr);
    const ByteVector first = PmtSection(1, 3, {{0x1B, 0x1081, {}}});
    f.Feed(0x1FC8, first);
    f.Feed(0x1FC8, first);
    f.Feed(c.pid, PmtSection(1, c.version, {{0x1B, 0x1091, {}}}));
    EXPECT_EQ(f.p.demuxer->video->id, c.expectedVideo);
  }
}

TEST(TsPsi, NitServiceListDerivesOneSegPmtPids) {
  // network descriptors none; one transport stream with a service list of
  // service 0x0521 (type 0xC0).
  ByteVector body = {0x7F, 0xE0, 0xC1, 0x00, 0x00, 0xF0, 0x00, 0xF0, 0x0B, 0x7F, 0xE0, 0x7F,
                     0xE0, 0xF0, 0x05, 0x41, 0x03, 0x05, 0x21, 0xC0};
  ByteVector nit = Section(0x40, body);
  OpenedParser p(Concat({Concat(PacketizeSection(0x10, nit)), NullPackets(20)}));
  ASSERT_NE(p.demuxer, nullptr);
  int i = TsFindProgram(p.ts(), 0x1FC9);
  ASSERT_GE(i, 0);
  EXPECT_EQ(p.ts()->programs[size_t(i)].pmtPid, 0x1FC9);
}

TEST(TsPsi, NitLoopLengthsPastTheSectionAreBounded) {
  // Loop lengths that claim far more than the section holds.
  ByteVector body = {0x7F, 0xE0, 0xC1, 0x00, 0x00, 0xF0, 0x00, 0xFF, 0xFF, 0x7F, 0xE0, 0x7F, 0xE0, 0xFF, 0xFF, 0x41, 0xFF};
  ByteVector nit = Section(0x40, body);
  OpenedParser p(Concat({Concat(PacketizeSection(0x10, nit)), NullPackets(20)}));
  EXPECT_TRUE(p.ts()->programs.empty());
}

TEST(TsSections, SectionsSpanningPacketsAndOffsetsBeyond255) {
  // Three EIT-like sections of 300 bytes each, packed back to back over
  // packets as a multiplexer does, with pointer fields on every unit start.
  std::vector<ByteVector> sections;
  for (int n = 0; n < 3; ++n) {
    ByteVector body(293, 0x11);
    body[0] = 0x04;
    body[1] = 0x00;
    body[2] = 0xC1;
    body[3] = uint8_t(n);
    sections.push_back(Section(0x4E, body));
  }
  ByteVector stream;
  for (auto& s : sections) stream.insert(stream.end(), s.begin(), s.end());
  TsSectionCollector c;
  std::vector<int> tableIds;
  size_t pos = 0, nextSection = 0, sectionIndex = 0;
  while (pos < stream.size()) {
    ByteVector payload;
    bool start = false;
    size_t room = 184;
    // A packet that holds a section start carries a pointer field.
    while (nextSection < stream.size() && nextSection < pos) nextSection += sections[sectionIndex++].size();
    if (nextSection < pos + 183 && nextSection < stream.size()) {
      start = true;
      payload.push_back(uint8_t(nextSection - pos));
      room = 183;
    }
    size_t n = std::min(room, stream.size() - pos);
    payload.insert(payload.end(), stream.begin() + long(pos), stream.begin() + long(pos + n));
    payload.resize(184, 0xFF);
    pos += n;
    int offset = TsCollectSection(nullptr, &c, start, payload.data(), 184);
    if (offset) {
      const BYTE* s = c.buffer.get() + offset;
      for (int at = offset; at + 3 <= c.collected && c.buffer[size_t(at)] == 0x4E;) {
        tableIds.push_back(c.buffer[size_t(at) + 6]);
        at += 3 + (((c.buffer[size_t(at) + 1] & 0x0F) << 8) | c.buffer[size_t(at) + 2]);
      }
      (void)s;
    }
  }
  // Every section number arrives, none past the buffer.
  std::set<int> seen(tableIds.begin(), tableIds.end());
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST(TsSections, ContinuationWithoutItsStartIsDropped) {
  TsSectionCollector c;
  ByteVector payload(184, 0x22);
  EXPECT_EQ(TsCollectSection(nullptr, &c, 0, payload.data(), 184), 0);
  EXPECT_EQ(c.collected, 0);
}

// Program, PMT and elementary PIDs of a generated stream against ffprobe.
TEST(TsPsi, GeneratedStreamPidsEqualFfprobe) {
  const GeneratedTs& g = Generated("pids", 4);
  std::string probe = RunCommand("ffprobe -v error -show_entries program=program_num,pmt_pid:program_stream=id -of compact " + g.path);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(probe, m, std::regex(R"(program_num=(\d+)\|pmt_pid=(\d+))"))) << probe;
  const int programNumber = std::stoi(m[1]), pmtPid = std::stoi(m[2]);
  std::set<int> ffprobePids;
  const std::regex idRe(R"(id=0x([0-9a-f]+))");
  for (std::sregex_iterator it(probe.begin(), probe.end(), idRe), end; it != end; ++it)
    ffprobePids.insert(std::stoi((*it)[1], nullptr, 16));

  OpenedParser p(g.bytes);
  ASSERT_EQ(p.packetSize, 188);
  TsDemuxer* ts = p.ts();
  int i = TsFindProgram(ts, programNumber);
  ASSERT_GE(i, 0);
  EXPECT_EQ(ts->programs[size_t(i)].pmtPid, pmtPid);
  std::set<int> ours;
  for (const TsPmtStream& s : ts->pmts[0]->streams) ours.insert(s.pid);
  EXPECT_EQ(ours, ffprobePids);
  EXPECT_EQ(p.demuxer->video->id, std::stoi(g.truth.Get("stream.video.pid"), nullptr, 16));
  EXPECT_EQ(p.demuxer->audio->id, std::stoi(g.truth.Get("stream.audio.pid"), nullptr, 16));
}

}  // namespace
