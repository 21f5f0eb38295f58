/*
 * Checks the built-in tables of regions and stations and the channel lookup that works on them.
 * The lookup takes no region argument but reads the code from the profile, so a test calls
 * SetRegion before it asks for channels. Codes from 0 to 94 lead to a row of the built-in table,
 * -1 to the scanned channels and a preset's code to that preset's section. The scanned and preset
 * channels are themselves written to the profile by the test that reads them.
 */
#include <gtest/gtest.h>

#include "ChannelLookup.h"
#include "base/unicode.h"
#include "RegionTables.h"
#include "test_support.h"

using namespace foundation_test;

namespace {

// Counts up to the first empty name, which marks the end of a row's stations. The bound is tested
// first, so a row without an empty slot would not be read past its end.
int StationsInRow(int code) {
  int count = 0;
  while (count < kRegionSlots && RegionStationTable[code][count].stationName[0] != 0) ++count;
  return count;
}

void SetRegion(int code) { ProfileApp().WriteProfileInt(u"Settings\\general", u"region", code); }

TEST(RegionList, HoldsTheComboRowsInOrder) {
  struct Row {
    int row;
    const WCHAR* name;
    int code;
  };
  // Negative codes are no regions: -1 is the scan, -4 to -2 are presets 1 to 3, and -5 marks the
  // separators. Some names have a half-width colon and others a full-width one, and the comparison
  // is exact.
  const Row rows[] = {
      {0, u"全局スキャン", -1},        {1, u"----------------", -5}, {2, u"ユーザープリセット1", -4},
      {3, u"ユーザープリセット2", -3}, {4, u"ユーザープリセット3", -2}, {5, u"----------------", -5},
      {6, u"北海道域", 0},             {26, u"茨城県:水戸", 20},        {37, u"東京都", 31},
      {57, u"静岡県：静岡", 51},       {86, u"徳島県", 80},            {100, u"沖縄県", 94},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CString(RegionList[r.row].name), CString(r.name)) << "row " << r.row;
    EXPECT_EQ(RegionList[r.row].code, r.code) << "row " << r.row;
  }
  // From row 6 on, the row fixes the code: row 37 is region 31, and row 100 is region 94.
  for (int row = 6; row < kRegionListSize; ++row) EXPECT_EQ(RegionList[row].code, row - 6);
}

TEST(RegionStationTable, RowsHoldTheirStationCounts) {
  const int expected[kRegionCount] = {7, 7, 7, 7, 7, 7, 7, 7, 5, 5, 6, 6, 5, 5, 5, 6, 6, 6, 6, 6, 7, 7, 7, 7,
                                      7, 8, 8, 8, 8, 8, 8, 8, 8, 6, 6, 6, 6, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6, 5,
                                      6, 6, 4, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 5, 5,
                                      7, 6, 6, 5, 5, 5, 5, 5, 3, 7, 6, 5, 7, 7, 7, 7, 6, 6, 5, 4, 4, 6, 5};
  for (int code = 0; code < kRegionCount; ++code) {
    EXPECT_EQ(StationsInRow(code), expected[code]) << "region " << code;
    // Every row ends with at least four empty slots, so counting never runs off the row.
    for (int slot = expected[code]; slot < kRegionSlots; ++slot) {
      EXPECT_EQ(RegionStationTable[code][slot].stationName[0], 0) << code << "/" << slot;
    }
    for (int slot = 0; slot < expected[code]; ++slot) {
      const int channel = RegionStationTable[code][slot].uhfChannel;
      // This slot holds kNoUhfChannel, which lies outside the range below; the next test checks
      // it.
      if (code == 34 && slot == 5) continue;  // the open channel
      EXPECT_TRUE(channel >= 13 && channel <= 62) << code << "/" << slot << " " << channel;
    }
  }
}

TEST(RegionStationTable, SpotValuesAndIrregularities) {
  struct Spot {
    int code, slot;
    const WCHAR* name;
    int channel;
  };
  // Full-width and half-width letters, digits and brackets are mixed in these names and must match
  // the table character by character.
  const Spot spots[] = {
      {0, 0, u"北海道放送(ＨＢＣ)", 19},
      {31, 0, u"ＮＨＫ総合・東京", 27},
      {31, 7, u"東京ＭＸテレビ", 20},
      {33, 3, u"新潟テレビ21", 23},
      {58, 6, u"三重テレビ(MTV)", 27},
      {65, 4, u"テレビ大阪(TVO)", 18},
      {80, 2, u"ＮＨＫ総合・徳島", 34},
      {81, 4, u"山陽放送 (ＲＳＫ)", 21},
      {93, 3, u"鹿児島読売TV(ＫＹＴ)", 29},
      {94, 4, u"沖縄テレビ(ＯＴＶ)", 15},
      // Two characters trail this name in the shipped table.
      {10, 5, u"めんこいテレビ`\t", 20},
      {34, 5, u"新潟総合テレビ(ＮＳＴ)", kNoUhfChannel},
  };
  for (const Spot& s : spots) {
    EXPECT_EQ(CString(RegionStationTable[s.code][s.slot].stationName), CString(s.name)) << s.code << "/" << s.slot;
    EXPECT_EQ(RegionStationTable[s.code][s.slot].uhfChannel, s.channel) << s.code << "/" << s.slot;
  }
}

TEST(ChannelLookup, BuiltInRegionRows) {
  SetRegion(31);
  EXPECT_EQ(GetChannelCount(), 8);
  // Starting from -1 shows that the call really writes its results, since 0 is an expected bit
  // rate.
  int frequency = -1, bitRate = -1;
  CString bname, sname;
  ASSERT_TRUE(GetChannelInfo(0, &frequency, &bname, &sname, &bitRate));
  // Slot 0 of region 31 is UHF 27. Channels lie 6000 kHz apart from 473143 for UHF 13: 473143 + 14
  // * 6000 = 557143.
  EXPECT_EQ(frequency, 557143);
  EXPECT_EQ(sname, CString(u"ＮＨＫ総合・東京"));
  // A built-in station has a single name, which is returned for both.
  EXPECT_EQ(bname, sname);
  EXPECT_EQ(bitRate, 0);
  // Out of the row: refused instead of reading beyond its slots.
  EXPECT_FALSE(GetChannelInfo(8, &frequency, &bname, &sname, &bitRate));
  EXPECT_FALSE(GetChannelInfo(-1, &frequency, &bname, &sname, &bitRate));

  SetRegion(80);
  EXPECT_EQ(GetChannelCount(), 3);
  SetRegion(0);
  ASSERT_TRUE(GetChannelInfo(1, &frequency, &bname, &sname, &bitRate));
  EXPECT_EQ(frequency, 473143);  // UHF 13

  // The separators' code, one below it, one past the last region and one far beyond: none has
  // channels.
  for (int code : {-5, -6, 95, 1000}) {
    SetRegion(code);
    EXPECT_EQ(GetChannelCount(), 0) << code;
    EXPECT_FALSE(GetChannelInfo(0, &frequency, &bname, &sname, &bitRate)) << code;
  }
}

TEST(ChannelLookup, ScannedAndPresetTablesComeFromTheProfile) {
  CWinApp& app = ProfileApp();
  // Subkeys go first: a key with subkeys is not deleted.
  for (const WCHAR* section : {u"CHANNEL\\CH0", u"CHANNEL", u"PRESET2\\CH0", u"PRESET2\\CH1", u"PRESET2"}) {
    ClearSection(section);
  }
  SetRegion(-1);
  EXPECT_EQ(GetChannelCount(), 0);  // before any scan

  // MaxCH is a count, so with 1 the sole channel is in CH0.
  app.WriteProfileInt(u"CHANNEL", u"MaxCH", 1);
  app.WriteProfileString(u"CHANNEL\\CH0", u"BName", u"テレビ局");
  app.WriteProfileString(u"CHANNEL\\CH0", u"SName", u"局名");
  // Frequency and bit rate are stored as text and come back as numbers.
  app.WriteProfileString(u"CHANNEL\\CH0", u"Freq", u"557143");
  app.WriteProfileString(u"CHANNEL\\CH0", u"BRate", u"416");
  EXPECT_EQ(GetChannelCount(), 1);
  int frequency = 0, bitRate = 0;
  CString bname, sname;
  ASSERT_TRUE(GetChannelInfo(0, &frequency, &bname, &sname, &bitRate));
  EXPECT_EQ(frequency, 557143);
  EXPECT_EQ(bitRate, 416);
  EXPECT_EQ(bname, CString(u"テレビ局"));
  EXPECT_EQ(sname, CString(u"局名"));

  // Preset 2 is region code -3; its section is PRESET2.
  app.WriteProfileInt(u"PRESET2", u"MaxCH", 2);
  for (int i = 0; i < 2; ++i) {
    CString section;
    section.Format(u"PRESET2\\CH%d", i);
    app.WriteProfileString(section, u"SName", i == 0 ? u"Alpha" : u"Beta");
    // Neither BName nor BRate is written here. The channel is still found, with an empty name and
    // with 0 for the missing bit rate and for the text that is no number.
    app.WriteProfileString(section, u"Freq", u"abc");  // not a number
  }
  SetRegion(-3);
  EXPECT_EQ(GetChannelCount(), 2);
  ASSERT_TRUE(GetChannelInfo(1, &frequency, &bname, &sname, &bitRate));
  EXPECT_EQ(sname, CString(u"Beta"));
  EXPECT_EQ(frequency, 0);
  EXPECT_EQ(bitRate, 0);
  EXPECT_TRUE(bname.IsEmpty());

  // Takes the preset's number, not its region code, and returns the channel's index. Numbers 0 and
  // 4 lie outside the three presets and find nothing.
  EXPECT_EQ(FindPresetChannel(2, u"Beta"), 1);
  EXPECT_EQ(FindPresetChannel(2, u"beta"), -1);  // case counts
  EXPECT_EQ(FindPresetChannel(2, u"Bet"), -1);   // whole name
  EXPECT_EQ(FindPresetChannel(0, u"Alpha"), -1);
  EXPECT_EQ(FindPresetChannel(4, u"Alpha"), -1);
}

TEST(ChannelLookup, StationNamesOfIepgFiles) {
  SetRegion(31);
  struct Case {
    const WCHAR* station;
    int expected;
  };
  // First the text without its last character is compared with the start of a station name:
  // "日本テレビX" is cut to "日本テレビ" and fits slot 2. After that its full-width capitals are tried,
  // which is how "ＴＢＳ系列" reaches slot 4.
  const Case cases[] = {
      {u"ＴＯＫＹＯ ＭＸ", 7},        // capitals reduced to ＭＸ
      {u"ＴＢＳテレビ\n", 4},          // the last character takes no part
      {u"ＴＢＳ系列", 4},              // capitals found where the first character occurs
      {u"日本テレビ放送網", -1},       // the text runs past the name
      {u"日本テレビX", 2},
      {u"ＮＨＫ総合", 0},
      {u"ＮＨＫ", 0},                   // "ＮＨ" matches slot 0 before capitals are asked
      {u"ＮＨＫ放送センター", -1},     // capitals spelling ＮＨＫ decide nothing
      {u"無関係", -1},
      {u"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindChannelByStationName(c.station), c.expected) << PelkoUtf16ToUtf8(c.station);
}

TEST(ChannelLookup, KeepFullWidthCapitals) {
  // Ｚ is dropped too, like the lower-case letter, the kana and the half-width ABC.
  EXPECT_EQ(KeepFullWidthCapitals(u"ａＡテレビＹＺ ABC"), CString(u"ＡＹ"));
  EXPECT_EQ(KeepFullWidthCapitals(u""), CString(u""));
}

}  // namespace
