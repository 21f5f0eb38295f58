// The start-code reader cuts the video stream into NAL units the same way
// however the stream is cut into demux packets: a start code split between
// packets, a zero_byte that belongs to the next unit, and a unit resumed when
// more data arrives all give the units read straight off the whole stream.
#include <gtest/gtest.h>

#include <random>

#include "parse/demuxer.h"
#include "parse/parser_base.h"
#include "test_support.h"

namespace {

// The units of `data` read straight off it: each begins at a 00 00 01 and
// ends where the next one found past its header byte begins, less the zero
// byte in front of that one when there is room for it.
std::vector<ByteVector> UnitsOf(const ByteVector& data) {
  auto codeAt = [&](size_t from) {
    for (size_t i = from; i + 2 < data.size(); ++i)
      if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i;
    return data.size();
  };
  std::vector<ByteVector> units;
  size_t start = codeAt(0);
  while (start + 4 <= data.size()) {
    const size_t next = codeAt(start + 4);
    if (next == data.size()) break;  // the last unit never ends
    const size_t end = next > start + 4 && data[next - 1] == 0 ? next - 1 : next;
    units.emplace_back(data.begin() + static_cast<ptrdiff_t>(start), data.begin() + static_cast<ptrdiff_t>(end));
    start = next;
  }
  return units;
}

// Feeds `data` to the reader in packets cut at `cuts`, one more packet each
// time the reader runs dry, as a live stream arrives; the units it returns.
std::vector<ByteVector> ReadUnits(const ByteVector& data, const std::vector<size_t>& cuts) {
  MemoryAsyncReader reader({});
  FakeOwner owner;
  HRESULT hr = E_FAIL;
  CSplitterParserBase parser(&owner, &reader, &hr, 0, 0, true);
  parser.AllocateAccessUnitBuffer();
  Demuxer* demuxer = NewDemuxer(&parser, 0, -1, -1, -1);
  parser.m_demuxer = demuxer;
  DemuxStream* video = demuxer->video;

  size_t from = 0, cut = 0;
  auto arrive = [&] {
    if (from >= data.size()) return false;
    const size_t to = cut < cuts.size() ? std::min(cuts[cut++], data.size()) : data.size();
    DemuxPacket* packet = NewDemuxPacket(static_cast<int>(to - from));
    std::copy(data.begin() + static_cast<ptrdiff_t>(from), data.begin() + static_cast<ptrdiff_t>(to), packet->buffer);
    DemuxStreamAddPacket(video, packet);
    from = to;
    return true;
  };

  std::vector<ByteVector> units;
  bool open = false;
  for (;;) {
    if (!open) {
      if (!parser.NextStartCode(video)) {
        if (arrive()) continue;
        break;
      }
      parser.m_accessUnitFill = 0;
      open = true;
    }
    const int length = parser.ReadNalUnit(video);
    if (length <= 0) {
      if (arrive()) continue;
      break;
    }
    units.emplace_back(parser.m_accessUnit, parser.m_accessUnit + parser.m_accessUnitFill);
    open = false;
  }
  return units;
}

struct Row {
  const char* name;
  const char* hex;
  std::vector<size_t> cuts;
  int line;
};
#define ROW(name, hex, ...) Row{name, hex, {__VA_ARGS__}, __LINE__}

ByteVector Hex(const char* text) {
  ByteVector bytes;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return bytes;
}

TEST(StartCodeReader, UnitsDoNotDependOnWhereTheStreamIsCut) {
  const Row rows[] = {
      ROW("whole", "00 00 01 09 10 00 00 01 67 aa bb 00 00 01 65 cc 00 00 01 09"),
      ROW("code split after one zero", "00 00 01 09 10 00 00 01 67 aa bb 00 00 01 09", 6),
      ROW("code split after two zeros", "00 00 01 09 10 00 00 01 67 aa bb 00 00 01 09", 7),
      ROW("code split before its header", "00 00 01 09 10 00 00 01 67 aa bb 00 00 01 09", 8),
      ROW("zero_byte split from its code", "00 00 01 09 10 ee 00 00 00 01 67 aa 00 00 00 01 09", 6, 7, 8),
      ROW("zero run before a code", "00 00 01 65 11 00 00 00 00 00 01 41 22 00 00 01 09", 5, 9),
      ROW("code right after the header", "00 00 01 09 00 00 01 67 00 00 01 68 ee 00 00 01 09", 1, 2, 3, 4, 5, 6, 7),
      ROW("near misses", "00 00 01 41 00 00 02 00 01 00 00 00 03 01 00 00 01 09", 4, 9, 13),
      ROW("every byte its own packet", "00 00 01 09 f0 00 00 00 01 67 00 00 01 68 ce 00 00 01 09", 1, 2, 3, 4, 5, 6, 7, 8,
          9, 10, 11, 12, 13, 14, 15, 16, 17, 18),
  };
  for (const Row& row : rows) {
    const ByteVector data = Hex(row.hex);
    EXPECT_EQ(ReadUnits(data, row.cuts), UnitsOf(data)) << row.name << " (line " << row.line << ")";
  }
}

TEST(StartCodeReader, RandomStreamsCutAnywhere) {
  // Slice-like data dense in the byte patterns a scan can stumble on.
  const ByteVector pieces[] = {{0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0}, {0, 0, 2}, {0}, {1}, {0, 3}, {0xFF}};
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    ByteVector data = {0, 0, 1, 9, 0xF0};
    const int length = 20 + static_cast<int>(random() % 400);
    while (static_cast<int>(data.size()) < length) {
      if (random() % 3 == 0) {
        const ByteVector& piece = pieces[random() % std::size(pieces)];
        data.insert(data.end(), piece.begin(), piece.end());
      } else {
        data.push_back(static_cast<uint8_t>(random()));
      }
    }
    std::vector<size_t> cuts;
    for (size_t at = 0; at < data.size();) {
      at += 1 + random() % 40;
      cuts.push_back(at);
    }
    ASSERT_EQ(ReadUnits(data, cuts), UnitsOf(data)) << "round " << round;
  }
}

TEST(StartCodeReader, CodesAtEveryOffsetOfALongRun) {
  // The scan looks at several bytes in one step: a code, or a zero pair that
  // is not one, may lie at any offset within a step or across two.
  for (size_t offset = 0; offset < 24; ++offset) {
    for (const ByteVector& code : {ByteVector{0, 0, 1}, ByteVector{0, 0, 0, 1}}) {
      ByteVector data = {0, 0, 1, 0x65};
      data.insert(data.end(), offset, 0xAB);
      data.insert(data.end(), {0, 0, 3, 0xCD, 0, 0xEF});  // a pair that is no code, a single zero
      data.insert(data.end(), offset % 7, 0x5A);
      data.insert(data.end(), code.begin(), code.end());
      data.insert(data.end(), {0x41, 0x9A, 0, 0, 1, 9});
      SCOPED_TRACE(testing::Message() << "offset " << offset << ", code of " << code.size());
      EXPECT_EQ(ReadUnits(data, {}), UnitsOf(data));
      EXPECT_EQ(UnitsOf(data).size(), 2u);
    }
  }
}

TEST(StartCodeReader, UnitWithoutEndStopsAtTheBufferSize) {
  // A unit longer than the access-unit buffer ends at the buffer's size.
  ByteVector data = {0, 0, 1, 0x65};
  data.resize(CSplitterParserBase::kAccessUnitBufferSize + 5000, 0xAB);
  const ByteVector next = {0, 0, 1, 9, 0xF0, 0, 0, 1, 9};
  data.insert(data.end(), next.begin(), next.end());
  const std::vector<ByteVector> units = ReadUnits(data, {70000, 700000});
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(units[0].size(), static_cast<size_t>(CSplitterParserBase::kAccessUnitBufferSize));
  EXPECT_EQ(units[0][3], 0x65);
}

}  // namespace
