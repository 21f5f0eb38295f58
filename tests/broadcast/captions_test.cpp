// Caption PES packets: data groups, their CRC and length, the statements decoded by libaribb24's
// one-segment decoder, and caption data carried from a file.
#include <gtest/gtest.h>

#include <cstdio>

#include "aribb24_oracle.h"
#include "caption_track.h"
#include "sample_broadcast.h"
#include "scratch_folder.h"
#include "test_support.h"
#include "ts_scan.h"

using namespace broadcasttest;

namespace {

// Base 0 accepts truth values in decimal or with a 0x prefix; text that is not a number throws and
// fails the test.
int64_t TruthNumber(const broadcast::TruthFile& t, const std::string& key) { return std::stoll(t.Get(key), nullptr, 0); }

// CRC-16 with polynomial 0x1021, start value 0, highest bit first and no final inversion. The
// single byte 0x01 gives 0x1021. With these settings, running it over data followed by its own
// CRC, high byte first, gives 0, which is how the data groups are checked.
uint16_t Crc16(const uint8_t* p, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i)
    for (int bit = 7; bit >= 0; --bit) {
      bool top = ((crc >> 15) ^ (p[i] >> bit)) & 1;
      // The cast drops the bit shifted out of the 16-bit register; the shift itself is done in
      // int.
      crc = static_cast<uint16_t>((crc << 1) ^ (top ? 0x1021 : 0));
    }
  return crc;
}

// Two lower-case digits per byte with no separators, the form in which the truth file lists
// caption units.
std::string Hex(const tsscan::Bytes& b) {
  std::string s;
  char buf[3];
  for (uint8_t v : b) {
    std::snprintf(buf, sizeof buf, "%02x", v);
    s += buf;
  }
  return s;
}

struct CaptionData {
  int64_t pts;
  tsscan::Bytes pesData;  // data identifier onwards
};

// Collects the caption PES packets of a generated stream in scan order, taking the PID from the
// truth file. A packet without a readable header or PTS is reported and left out, so the callers'
// index into the result still refers to usable packets.
std::vector<CaptionData> CaptionPes(const Written& w) {
  const uint16_t pid = static_cast<uint16_t>(TruthNumber(w.stream.truth, "stream.caption.pid"));
  std::vector<CaptionData> out;
  for (const auto& pes : tsscan::ScanStream(w.stream.bytes, 188, 0, {}).pes) {
    if (pes.pid != pid) continue;
    auto h = tsscan::ParsePesHeader(pes.bytes);
    EXPECT_TRUE(h && h->pts && h->streamId == 0xBD);
    if (!h || !h->pts) continue;
    // packetLength does not count the first six header bytes, hence the 6 in the end position;
    // anything after the declared packet is cut off.
    out.push_back({*h->pts, tsscan::Bytes(pes.bytes.begin() + h->payloadOffset, pes.bytes.begin() + 6 + h->packetLength)});
  }
  return out;
}

struct Unit {
  uint8_t parameter;
  tsscan::Bytes bytes;  // whole unit, separator included
};

// Splits a data-unit loop into units. Each has a five-byte header: separator, parameter and a
// 24-bit size, high byte first. The sizes must stay inside the loop; fewer than five bytes left
// over end the walk.
std::vector<Unit> Units(const tsscan::Bytes& loop) {
  std::vector<Unit> out;
  for (size_t at = 0; at + 5 <= loop.size();) {
    size_t size = (loop[at + 2] << 16) | (loop[at + 3] << 8) | loop[at + 4];
    out.push_back({loop[at + 1], tsscan::Bytes(loop.begin() + at, loop.begin() + at + 5 + size)});
    // A size of 40 moves on by 45 bytes, header included.
    at += 5 + size;
  }
  return out;
}

// Checks the synchronised PES data and its data group; returns the data group id and the data-unit loop.
std::pair<int, tsscan::Bytes> DataGroup(const tsscan::Bytes& d) {
  EXPECT_EQ(d[0], 0x80);
  EXPECT_EQ(d[1], 0xFF);
  // The low four bits of the third byte give the length h of extra header bytes before the data
  // group; with 0xF0 the group starts at offset 3.
  const size_t group = 3 + (d[2] & 0x0F);
  const size_t size = (d[group + 3] << 8) | d[group + 4];
  // The whole payload is what the splitter expects from the header: data_group_size + h + 10.
  EXPECT_EQ(d.size(), size + (d[2] & 0x0F) + 10);
  // Covers the five-byte group header, the data and the stored CRC, so an intact group gives 0.
  EXPECT_EQ(Crc16(&d[group], 5 + size + 2), 0) << "data group CRC-16";
  // The id is the upper six bits: a first byte of 0x04 means id 1, a statement.
  const int id = d[group] >> 2;
  size_t at = group + 5;
  const int tmd = d[at] >> 6;
  // Skips the TMD byte and, in a statement with TMD 1 or 2, five bytes of time. The loop length is
  // then at group + 11 and not at group + 6.
  at += 1 + ((id & 0x0F) != 0 && (tmd == 1 || tmd == 2) ? 5 : 0);
  if ((id & 0x0F) == 0) return {id, {}};  // management data: language loop first
  const size_t loop = (d[at] << 16) | (d[at + 1] << 8) | d[at + 2];
  // The TMD byte and the three length bytes also count towards the group size, which makes the 4.
  EXPECT_LE(loop + 4, size);
  return {id, tsscan::Bytes(d.begin() + at + 3, d.begin() + at + 3 + loop)};
}

// Rebuilds the PES data of a statement data group from `units`.
tsscan::Bytes StatementPesData(const tsscan::Bytes& units) {
  // Id 1 in the upper six bits, then the header with its two size bytes still zero, then a TMD
  // byte whose upper bits are 0, so no time follows.
  tsscan::Bytes group{0x04, 0, 0, 0, 0, 0x3F};
  group.push_back(static_cast<uint8_t>(units.size() >> 16));
  group.push_back(static_cast<uint8_t>(units.size() >> 8));
  group.push_back(static_cast<uint8_t>(units.size()));
  group.insert(group.end(), units.begin(), units.end());
  // The size leaves out the five header bytes: for 40 bytes of units it is 1 + 3 + 40 = 44.
  size_t size = group.size() - 5;
  group[3] = static_cast<uint8_t>(size >> 8);
  group[4] = static_cast<uint8_t>(size);
  // Must come after the size is filled in, because the CRC covers the header too.
  uint16_t crc = Crc16(group.data(), group.size());
  group.push_back(static_cast<uint8_t>(crc >> 8));
  group.push_back(static_cast<uint8_t>(crc));
  // Put in front last, since the CRC does not cover these three bytes. The low bits of 0xF0 are 0,
  // so no extra header bytes come before the group.
  group.insert(group.begin(), {0x80, 0xFF, 0xF0});
  return group;
}

unsigned ColourValue(const std::string& name) {
  static const std::map<std::string, unsigned> kColours = {{"black", 0x000000}, {"red", 0xFF0000},  {"limegreen", 0x00FF00},
                                                          {"yellow", 0xFFFF00}, {"blue", 0x0000FF}, {"magenta", 0xFF00FF},
                                                          {"cyan", 0x00FFFF},  {"white", 0xFFFFFF}};
  // An unknown colour name throws, so a new name in a sequence has to be added to the table first.
  return kColours.at(name);
}

// Expected libaribb24 regions from a statement's sequence: one region per line or colour run, a
// DRCS character without a loaded glyph as U+3013.
std::vector<aribb24oracle::Region> ExpectedRegions(const std::string& sequence) {
  // For {cs}A{red}B, a line break and C, the result is A in white, B in red and C in red: a line
  // break ends the region but keeps the colour.
  std::vector<aribb24oracle::Region> regions;
  unsigned colour = 0xFFFFFF;
  std::string run;
  auto flush = [&] {
    // Empty runs are skipped, so a colour change at the start of a line adds no region.
    if (!run.empty()) regions.push_back({run, colour});
    run.clear();
  };
  for (size_t i = 0; i < sequence.size();) {
    if (sequence[i] == '\n') {
      flush();
      ++i;
    } else if (sequence[i] == '{') {
      size_t end = sequence.find('}', i);
      std::string token = sequence.substr(i + 1, end - i - 1);
      if (token.rfind("drcs:", 0) == 0) {
        run += "\xE3\x80\x93";
      } else if (token != "cs" && token.rfind("time:", 0) != 0) {
        flush();
        colour = ColourValue(token);
      }
      i = end + 1;
    } else {
      // Copying byte by byte keeps UTF-8 characters whole, because a line break or brace byte
      // cannot occur inside a multi-byte character.
      run += sequence[i++];
    }
  }
  flush();
  return regions;
}

}  // namespace

TEST(Captions, StatementsDecodeWithLibaribb24ToWhatTheGeneratorMeant) {
  broadcast::StreamOptions o = ShortOptions();
  o.durationSeconds = 12;
  Written w = Generate("captions.ts", o);
  const auto& t = w.stream.truth;
  std::vector<CaptionData> pes = CaptionPes(w);
  ASSERT_EQ(static_cast<int64_t>(pes.size()), TruthNumber(t, "stream.caption.pes_count"));
  // statement also numbers the truth keys caption.0, caption.1 and so on, so it advances for
  // statements but not for management data.
  int statement = 0, management = 0;
  std::vector<std::string> clears;
  for (const CaptionData& c : pes) {
    auto [id, loop] = DataGroup(c.pesData);
    if (id == 0x00) {
      ++management;
      continue;
    }
    ASSERT_EQ(id, 0x01);
    const std::string key = "caption." + std::to_string(statement++);
    EXPECT_EQ(c.pts, TruthNumber(t, key + ".pts"));
    EXPECT_EQ(Hex(loop), t.Get(key + ".units"));
    std::vector<Unit> units = Units(loop);
    if (t.Get(key + ".text").empty()) {
      // A statement that only clears: a statement unit of CS (and TIME), in which libaribb24
      // finds nothing to show.
      clears.push_back(t.Get(key + ".sequence"));
      ASSERT_EQ(units.size(), 1u) << key;
      EXPECT_EQ(units[0].parameter, 0x20) << key;
      // Offset 5 is the first byte after the unit header, and 0x0C is the CS control code.
      EXPECT_EQ(units[0].bytes.at(5), 0x0C) << key;
      EXPECT_TRUE(aribb24oracle::DecodeOneSegCaption(StatementPesData(units[0].bytes)).empty()) << key;
      continue;
    }
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].parameter, 0x30) << "the DRCS unit comes before the statement that uses it";
    EXPECT_EQ(units[1].parameter, 0x20);
    // libaribb24 1.0.3 reads DRCS patterns as 2 bits a pixel whatever their depth and then drops
    // the whole data group, so it gets the statement unit alone; without the glyph it writes the
    // DRCS character as U+3013. It starts a region at each line break and colour change.
    std::vector<aribb24oracle::Region> decoded = aribb24oracle::DecodeOneSegCaption(StatementPesData(units[1].bytes));
    std::vector<aribb24oracle::Region> expected = ExpectedRegions(t.Get(key + ".sequence"));
    ASSERT_EQ(decoded.size(), expected.size()) << key;
    for (size_t i = 0; i < decoded.size(); ++i) {
      // Both sides are folded, so full-width and plain ASCII forms of a character count as equal.
      EXPECT_EQ(FoldFullWidthAscii(decoded[i].text), FoldFullWidthAscii(expected[i].text)) << key << " region " << i;
      EXPECT_EQ(decoded[i].colour, expected[i].colour) << key << " region " << i;
    }
  }
  EXPECT_EQ(statement, TruthNumber(t, "caption.count"));
  // Exactly two statements are expected to be clears, so three or more means that at least one
  // with text went through the decoder.
  EXPECT_GE(statement, 3);
  EXPECT_GE(management, 1);
  EXPECT_EQ(clears, (std::vector<std::string>{"{cs}{time:1000}", "{cs}"})) << "one clear with a wait, one without";
}

TEST(Captions, TheSampleGlyphIsATwoToneDrcsOfSixteenBySixteen) {
  Written w = Generate("drcs.ts", ShortOptions());
  std::vector<CaptionData> pes = CaptionPes(w);
  for (const CaptionData& c : pes) {
    auto [id, loop] = DataGroup(c.pesData);
    if (id != 0x01) continue;
    // The DRCS unit is the first in the loop. Its 45 bytes are the 5-byte unit header, 8 bytes of
    // description and 32 of pattern, as 16 x 16 pixels at one bit each fill 32 bytes.
    const tsscan::Bytes drcs = Units(loop)[0].bytes;
    // NumberOfCode 1, CharacterCode 0x4121, NumberOfFont 1, mode 0, depth 0, width 16, height 16.
    ASSERT_EQ(drcs.size(), 5u + 8 + 32);
    EXPECT_EQ(tsscan::Bytes(drcs.begin() + 5, drcs.begin() + 13), (tsscan::Bytes{1, 0x41, 0x21, 1, 0x00, 0, 16, 16}));
    // One statement is enough; the failure below is reached when the stream holds none.
    return;
  }
  FAIL() << "no statement";
}

TEST(Captions, DataGroupVariantsForTheSplitter) {
  struct Case {
    const char* name;
    int groupSet;
    bool withTime;
    int statementId;
    int tmd;
  };
  // Group set B adds 0x20 to the ids, giving 0x20 for management data and 0x21 for statements. The
  // low four bits still tell the two apart.
  for (const Case& c : {Case{"group-a", 0, false, 0x01, 0}, Case{"group-b", 1, false, 0x21, 0}, Case{"with-time", 0, true, 0x01, 1}}) {
    broadcast::StreamOptions o = ShortOptions();
    o.captionStyle.groupSet = c.groupSet;
    o.captionStyle.withTime = c.withTime;
    Written w = Generate(std::string(c.name) + ".ts", o);
    int statements = 0;
    for (const CaptionData& d : CaptionPes(w)) {
      auto [id, loop] = DataGroup(d.pesData);
      if ((id & 0x0F) == 0) {
        EXPECT_EQ(id, c.groupSet * 0x20) << c.name;
        continue;
      }
      EXPECT_EQ(id, c.statementId) << c.name;
      // The TMD byte follows three bytes of PES data header and five of group header; the fixed
      // offset holds while h is 0.
      EXPECT_EQ(d.pesData[3 + 5] >> 6, c.tmd) << c.name;
      EXPECT_EQ(Hex(loop), w.stream.truth.Get("caption." + std::to_string(statements++) + ".units")) << c.name;
    }
    // Without this a stream with no statements would pass, as the checks above would not run.
    EXPECT_GT(statements, 0) << c.name;
  }
}

TEST(Captions, CaptionFileRecordsAreCarriedAsTheyAre) {
  const std::string file = std::string(PELKO_CAPTION_FIXTURES_DIR) + "/broadcast-b.es";
  tsscan::Bytes records = tsscan::ReadFile(file);
  broadcast::StreamOptions o = ShortOptions();
  o.durationSeconds = 6;
  o.captionsFrom = file;
  o.captionInterval = 0.25;
  Written w = Generate("from-file.ts", o);
  std::vector<CaptionData> pes = CaptionPes(w);
  ASSERT_EQ(static_cast<int64_t>(pes.size()), TruthNumber(w.stream.truth, "stream.caption.pes_count"));
  // Six seconds at one record every 0.25 s is about 24 packets, so 20 leaves some room at the
  // ends.
  ASSERT_GE(pes.size(), 20u);
  size_t at = 0;
  int statements = 0;
  for (size_t i = 0; i < pes.size(); ++i) {
    // The file has no index, so each record's end is worked out from its own fields: 3 bytes, h
    // extra bytes, the 5-byte group header, the data and 2 CRC bytes. The next record starts right
    // there.
    const size_t group = at + 3 + (records[at + 2] & 0x0F);
    const size_t end = group + 5 + ((records[group + 3] << 8) | records[group + 4]) + 2;
    ASSERT_TRUE(pes[i].pesData == tsscan::Bytes(records.begin() + at, records.begin() + end)) << "record " << i;
    // The PTS runs at 90 kHz, so the step is 22500 ticks and record 3 comes 67500 after the first.
    EXPECT_EQ(pes[i].pts - pes[0].pts, static_cast<int64_t>(i) * 90000 / 4) << "one record every 0.25 s";
    auto [id, loop] = DataGroup(pes[i].pesData);
    if ((id & 0x0F) != 0) {
      EXPECT_EQ(Hex(loop), w.stream.truth.Get("caption." + std::to_string(statements++) + ".units"));
    }
    at = end;
  }
  EXPECT_EQ(statements, TruthNumber(w.stream.truth, "caption.count"));
}

TEST(Captions, OverlongDataUnitLoopClaimsMoreThanTheGroupHolds) {
  broadcast::StreamOptions o = ShortOptions();
  o.captionStyle.overlongLoop = true;
  Written w = Generate("overlong.ts", o);
  int statements = 0;
  for (const CaptionData& c : CaptionPes(w)) {
    // Read by hand, because DataGroup expects the loop to fit its group and would slice it by the
    // claimed length. The offsets assume h is 0: size at 6, TMD at 8, loop length at 9.
    const tsscan::Bytes& d = c.pesData;
    if ((d[3] >> 2) != 0x01) continue;
    ++statements;
    const size_t size = (d[6] << 8) | d[7];
    const size_t loop = (d[9] << 16) | (d[10] << 8) | d[11];
    // A loop that fills its group has loop + 4 equal to size; this one claims eight bytes more.
    // With a size of 104 it would state 108 and not 100.
    EXPECT_EQ(loop + 4, size + 8) << "the splitter finds no data units in it";
    EXPECT_EQ(Crc16(&d[3], 5 + size + 2), 0) << "the group itself is sound";
  }
  EXPECT_GT(statements, 0);
}

TEST(Captions, AMalformedCaptionFileIsRefused) {
  tsscan::Bytes records = tsscan::ReadFile(std::string(PELKO_CAPTION_FIXTURES_DIR) + "/broadcast-b.es");
  const ScratchFolder folder("pelko-broadcast");
  const std::string scratch = folder.Native("bad-captions.es");
  struct Case {
    const char* name;
    tsscan::Bytes bytes;
  };
  tsscan::Bytes notCaption = records;
  notCaption[0] = 0x81;
  // A record takes size + h + 10 bytes, so ten bytes cannot hold a group that carries data.
  for (const Case& c : {Case{"cut inside the first data group", tsscan::Bytes(records.begin(), records.begin() + 10)},
                        Case{"no data identifier", notCaption}}) {
    broadcast::WriteFile(scratch, c.bytes);
    EXPECT_THROW(broadcast::ReadCaptionFile(scratch, 1.0, 10), std::runtime_error) << c.name;
  }
  // A file that does not exist is reported with the same exception type as a malformed one.
  EXPECT_THROW(broadcast::ReadCaptionFile(scratch + ".missing", 1.0, 10), std::runtime_error);
}
