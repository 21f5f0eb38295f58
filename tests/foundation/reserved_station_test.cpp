/*
 * Checks how a reserved station's name and stored channel index are matched against a list of
 * channel names. The first test feeds a table of cases to FindReservedChannel, which gives an
 * index or -1. The second runs FollowReservedStations over a list and reads the channels back from
 * that same list. In both the name outranks the index, which only settles a name that occurs twice
 * or is empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ReservedStation.h"

namespace {

struct StationRow {
  int line;
  const char* what;
  std::vector<CString> names;
  const WCHAR* station;
  int channel;
  int expected;
};

TEST(ReservedStation, TheNameDecidesTheChannelAndTheIndexOnlyWhereItStillHoldsIt) {
  const std::vector<CString> tokyo = {u"ＮＨＫ総合・東京", u"ＮＨＫ教育・東京", u"日本テレビ", u"テレビ朝日"};
  const std::vector<CString> saitama = {u"ＮＨＫ総合・東京", u"ＮＨＫ教育・東京", u"テレビ埼玉", u"日本テレビ"};
  const std::vector<CString> scanned = {u"PELKO総合", u"ペルコテレビ", u"PTV東京"};
  // Both names occur twice: index 2 holds the second PTV東京, which stays there, while ペルコテレビ is not
  // at index 2 and falls back to its first place, 1.
  const std::vector<CString> twice = {u"PTV東京", u"ペルコテレビ", u"PTV東京", u"ペルコテレビ"};
// __LINE__ expands where ROW is used, so a failure names the table row.
#define ROW(...) StationRow{__LINE__, __VA_ARGS__}
  const StationRow rows[] = {
      ROW("in its place", tokyo, u"日本テレビ", 2, 2),
      ROW("moved by a change of region", saitama, u"日本テレビ", 2, 3),
      ROW("gone after a scan: never the station at its index", scanned, u"日本テレビ", 2, -1),
      ROW("a station found twice keeps its own", twice, u"PTV東京", 2, 2),
      ROW("a station found twice, moved: the first", twice, u"ペルコテレビ", 2, 1),
      ROW("an index past the list's end", scanned, u"PTV東京", 7, 2),
      ROW("a negative index", scanned, u"PELKO総合", -1, 0),
      ROW("an empty list", {}, u"日本テレビ", 0, -1),
      ROW("names match exactly, not by width", scanned, u"ＰＴＶ東京", 2, -1),
      ROW("nor with a trailing space", tokyo, u"日本テレビ ", 2, -1),
      ROW("a channel without a name carries no station", {u""}, u"日本テレビ", 0, -1),
      ROW("an entry without a name: its index", scanned, u"", 1, 1),
      ROW("an entry without a name past the end", scanned, u"", 3, -1),
  };
#undef ROW
  for (const StationRow& row : rows)
    EXPECT_EQ(FindReservedChannel(row.station, row.channel, row.names), row.expected)
        << "row at line " << row.line << ": " << row.what;
}

TEST(ReservedStation, FollowingTheListMovesOnlyTheEntriesFoundElsewhere) {
  CList<CChannelItem> list;
  for (auto [station, channel] : {std::pair{u"日本テレビ", 2}, std::pair{u"テレビ東京", 5}, std::pair{u"テレビ朝日", 4}}) {
    CChannelItem item;
    item.station = station;
    item.channel = channel;
    list.AddTail(item);
  }
  // The first entry goes from 2 to 3, the second matches no channel and keeps 5, the third already
  // sits at 4.
  FollowReservedStations(list, {u"ＮＨＫ総合・東京", u"ＮＨＫ教育・東京", u"テレビ埼玉", u"日本テレビ", u"テレビ朝日"});
  std::vector<int> channels;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) channels.push_back(list.GetNext(pos).channel);
  EXPECT_EQ(channels, (std::vector<int>{3, 5, 4})) << "moved, kept where no channel has it, in place";
}

}  // namespace
