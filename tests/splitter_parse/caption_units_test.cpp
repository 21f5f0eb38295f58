/*
 * Assembles caption PES payloads byte by byte and checks the data unit loop that
 * ExtractCaptionDataUnits finds in them. CaptionPayload builds a well-formed payload by default,
 * and its arguments bend single fields. One test runs good and bad variants, the other cuts a good
 * payload at successive lengths. A refusal must give a null pointer and length 0.
 */
#include <gtest/gtest.h>

#include "parse/mpeg_splitter_parser.h"
#include "test_support.h"

namespace {

// A caption PES payload: identifier, stream id, private data, one data group.
ByteVector CaptionPayload(int groupId, int tmd, const ByteVector& units, int sizeAdjust = 0, int privateBytes = 0,
                          int identifier = 0x80) {
  ByteVector p = {uint8_t(identifier), 0xFF, uint8_t(0xF0 | privateBytes)};
  p.insert(p.end(), size_t(privateBytes), 0xAA);
  ByteVector group = {uint8_t(tmd << 6)};
  if (tmd == 1 || tmd == 2) group.insert(group.end(), {1, 2, 3, 4, 5});
  group.push_back(uint8_t(units.size() >> 16));
  group.push_back(uint8_t(units.size() >> 8));
  group.push_back(uint8_t(units.size()));
  group.insert(group.end(), units.begin(), units.end());
  // The size counts the flag byte, the optional time field, three length bytes and the units. With
  // 7 unit bytes and no time field it is 11; an adjustment of -1 declares 10, one less than the
  // loop needs.
  const int size = int(group.size()) + sizeAdjust;
  p.insert(p.end(), {uint8_t(groupId << 2), 0, 0, uint8_t(size >> 8), uint8_t(size)});
  p.insert(p.end(), group.begin(), group.end());
  p.insert(p.end(), {0x12, 0x34});  // CRC
  return p;
}

TEST(CaptionDataUnits, StatementChecks) {
  const ByteVector units = {0x1F, 0x20, 0x00, 0x00, 0x02, 0x41, 0x42};
  struct Case {
    const char* name;
    ByteVector payload;
    bool found;
  } cases[] = {
      {"group A statement", CaptionPayload(0x01, 0, units), true},
      {"group B statement", CaptionPayload(0x21, 0, units), true},
      {"time field skipped (TMD 1)", CaptionPayload(0x01, 1, units), true},
      {"time field skipped (TMD 2)", CaptionPayload(0x01, 2, units), true},
      {"private data skipped", CaptionPayload(0x01, 0, units, 0, 3), true},
      {"management data", CaptionPayload(0x00, 0, units), false},
      {"second language", CaptionPayload(0x02, 0, units), false},
      {"loop longer than the group", CaptionPayload(0x01, 0, units, -1), false},
      {"not caption data", CaptionPayload(0x01, 0, units, 0, 0, 0x81), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 shows that a refusal really writes 0.
    int length = -1;
    const BYTE* data = ExtractCaptionDataUnits(c.payload.data(), int(c.payload.size()), &length);
    if (!c.found) {
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(length, 0);
      continue;
    }
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ByteVector(data, data + length), units);
  }
}

// Payloads cut short anywhere never lead past their end.
TEST(CaptionDataUnits, TruncatedPayloadsGiveNothing) {
  const ByteVector full = CaptionPayload(0x01, 1, ByteVector(40, 0x1F));
  // The payload has 3 + 5 + 49 + 2 = 59 bytes. The longest cut, 56, lacks just the last unit byte;
  // longer ones would lose CRC bytes alone.
  for (size_t n = 0; n < full.size() - 2; ++n) {
    std::vector<BYTE> cut(full.begin(), full.begin() + long(n));  // exactly n bytes, for AddressSanitizer
    int length = -1;
    EXPECT_EQ(ExtractCaptionDataUnits(cut.data(), int(n), &length), nullptr) << n;
    EXPECT_EQ(length, 0);
  }
}

}  // namespace
