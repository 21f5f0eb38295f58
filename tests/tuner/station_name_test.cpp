// Station names: the NIT's sections and descriptors, and the 8-unit code.
#include <gtest/gtest.h>

#include <vector>

#include "AribName.h"
#include "ChannelTable.h"
#include "NitParser.h"

namespace {

std::u16string Decode(std::vector<BYTE> bytes) { return AribStringToUnicode(bytes.data(), bytes.size()); }

// A NIT section (pointer field first) with the given network name and one
// transport stream entry carrying `tsDescriptors`; the CRC is not checked.
std::vector<BYTE> NitPayload(std::vector<BYTE> networkName, std::vector<BYTE> tsDescriptors, int lengthFudge = 0) {
  std::vector<BYTE> network;
  if (!networkName.empty()) {
    network = {0x40, BYTE(networkName.size())};
    network.insert(network.end(), networkName.begin(), networkName.end());
  }
  std::vector<BYTE> body = {0x7F, 0xE1, 0xC1, 0x00, 0x00, BYTE(0xF0 | network.size() >> 8), BYTE(network.size())};
  body.insert(body.end(), network.begin(), network.end());
  size_t entry = 6 + tsDescriptors.size();
  body.push_back(BYTE(0xF0 | entry >> 8));
  body.push_back(BYTE(entry));
  std::vector<BYTE> ts = {0x7F, 0xE1, 0x7F, 0xE1, BYTE(0xF0 | tsDescriptors.size() >> 8),
                          BYTE(tsDescriptors.size() + lengthFudge)};
  body.insert(body.end(), ts.begin(), ts.end());
  body.insert(body.end(), tsDescriptors.begin(), tsDescriptors.end());
  body.insert(body.end(), {0, 0, 0, 0});  // CRC
  std::vector<BYTE> payload = {0x00, 0x40, BYTE(0xF0 | body.size() >> 8), BYTE(body.size())};
  payload.insert(payload.end(), body.begin(), body.end());
  return payload;
}

std::vector<BYTE> TsInformation(BYTE key, std::vector<BYTE> name) {
  std::vector<BYTE> d = {0xCD, BYTE(2 + name.size()), key, BYTE(name.size() << 2)};
  d.insert(d.end(), name.begin(), name.end());
  return d;
}

}  // namespace

TEST(AribStringToUnicode, SetsShiftsAndSkippedBytes) {
  struct Case {
    std::vector<BYTE> bytes;
    std::u16string text;
  } cases[] = {
      // LS1, T, V, LS0, two kanji
      {{0x0E, 'T', 'V', 0x0F, 0x30, 0x21, 0x30, 0x22}, u"TV亜唖"},
      {{0x0E, 'N', 0x20, 'H', 'K'}, u"NHK"},                     // the space is dropped
      {{0x24, 0x22, 0xA4, 0xAB}, u"\u3042\u3044\u304B"},          // kanji row 4, then hiragana in GR
      {{0x1B, 0x6F, 0x25}, u"\u30A5"},                           // LS3: katakana in GL
      {{0x0E, 0x1D, 0x22, 0x41}, u"\u30A2A"},                    // SS3 lasts one character
      {{0x0E, 0x1B, 0x28, 0x4A, 'A', 'B', 0x0E, 'C'}, u"C"},     // a designation passes over what follows
      {{0x21, 0x41}, u"\uFF5E"},                                 // the fullwidth tilde
      {{0x21, 0x40, 0x21, 0x42}, u"\uFF3C\u2016"},
      {{0x30}, u""},                                             // a truncated kanji pair
      {{0x1B, 0x7E, 0xC1, 0x1B}, u"A"},                          // LS1R, then a lone ESC at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.text) << c.bytes.size();
  }
}

TEST(NitParser, TsNameAndKeyOverNetworkName) {
  NitParser nit;
  auto payload = NitPayload({0x0E, 'N', 'E', 'T'}, TsInformation(3, {0x0E, 'T', 'V'}));
  ASSERT_TRUE(nit.Feed(true, payload.data(), payload.size()));
  EXPECT_EQ(AribStringToUnicode(nit.NameBytes().data(), nit.NameBytes().size()), u"TV");
  EXPECT_EQ(nit.KeyId(), 3);

  auto networkOnly = NitPayload({0x0E, 'N', 'E', 'T'}, {});
  ASSERT_TRUE(nit.Feed(true, networkOnly.data(), networkOnly.size()));
  EXPECT_EQ(AribStringToUnicode(nit.NameBytes().data(), nit.NameBytes().size()), u"NET");
  EXPECT_EQ(nit.KeyId(), 0);
}

TEST(NitParser, SectionAcrossPacketsAndOtherTables) {
  NitParser nit;
  auto payload = NitPayload({}, TsInformation(5, {0x0E, 'A', 'B', 'C'}));
  EXPECT_FALSE(nit.Feed(false, payload.data(), 10));  // no start seen yet
  EXPECT_FALSE(nit.Feed(true, payload.data(), 10));
  ASSERT_TRUE(nit.Feed(false, payload.data() + 10, payload.size() - 10));
  EXPECT_EQ(nit.KeyId(), 5);
  auto other = payload;
  other[1] = 0x41;  // NIT of another network
  EXPECT_FALSE(nit.Feed(true, other.data(), other.size()));
}

TEST(NitParser, LengthsPastTheSectionAreBounded) {
  // Over-the-air input: descriptor lengths that claim more than the section holds.
  NitParser nit;
  auto name = TsInformation(2, {0x0E, 'X'});
  name[3] = 0xFC;  // a 63-byte name in a 2-byte descriptor
  auto payload = NitPayload({}, name);
  ASSERT_TRUE(nit.Feed(true, payload.data(), payload.size()));
  EXPECT_LE(nit.NameBytes().size(), 2u);

  auto overlong = NitPayload({}, TsInformation(2, {0x0E, 'X'}), 200);
  ASSERT_TRUE(nit.Feed(true, overlong.data(), overlong.size()));
  EXPECT_EQ(nit.KeyId(), 2);  // read up to the section's end, no further
  auto garbage = std::vector<BYTE>{0x00, 0x40, 0xF0, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(nit.Feed(true, garbage.data(), garbage.size()));
  EXPECT_TRUE(nit.NameBytes().empty());
}

TEST(SortChannelList, KeyThenChannel) {
  std::vector<ChannelEntry> list;
  for (int i = 0; i < 30; ++i) list.push_back({13 + i, u"", -1, 0, (i * 7) % 5});  // more than 20 stations
  list.push_back({20, u"", -1, 0, 3});
  list.push_back({30, u"", -1, 0, 1});
  SortChannelList(list, false);
  ASSERT_EQ(list.size(), 32u);
  for (size_t i = 1; i < list.size(); ++i) {
    ASSERT_LE(list[i - 1].key, list[i].key);
    if (list[i - 1].key == list[i].key) { ASSERT_LT(list[i - 1].channel, list[i].channel); }
  }
  SortChannelList(list, true);
  EXPECT_EQ(list.front().key, 4);
  EXPECT_EQ(list.back().key, 0);
}
