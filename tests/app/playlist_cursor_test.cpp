// The play-list cursor: which entry is current, and moving through the list.
#include <gtest/gtest.h>

#include "lists_test_support.h"

using namespace app_test;

namespace {

enum class Move { Current, First, Previous, Next, NextWrap };

// One case: a list of `entries` paths with the cursor at `index`, one move, and what must hold
// after it. ROW fills `line`, so a failure names its row in the table.
struct CursorRow {
  int line;
  int entries;
  int index;
  Move move;
  bool found;
  int indexAfter;
  const WCHAR* path;  // expected path when found
  // Rows the move reports as shown, in order; Current and First report none, even when First
  // changes the index.
  std::vector<int> shown;
};

TEST(PlaylistCursor, Moves) {
#define ROW(...) CursorRow{__LINE__, __VA_ARGS__}
  // An index of -1 means no current entry: with three entries Current and Next both land on 0,
  // while with an empty list the moves tried here fail and the index stays -1.
  const std::vector<CursorRow> rows = {
      ROW(3, -1, Move::Current, true, 0, u"C:\\0.ksv", {}),
      ROW(3, 1, Move::Current, true, 1, u"C:\\1.ksv", {}),
      ROW(3, 2, Move::First, true, 0, u"C:\\0.ksv", {}),
      ROW(3, 0, Move::Previous, false, 0, nullptr, {}),
      ROW(3, 2, Move::Previous, true, 1, u"C:\\1.ksv", {1}),
      ROW(3, 2, Move::Next, false, 2, nullptr, {}),
      ROW(3, 2, Move::NextWrap, true, 0, u"C:\\0.ksv", {0}),
      ROW(3, -1, Move::Next, true, 0, u"C:\\0.ksv", {0}),
      ROW(0, -1, Move::Current, false, -1, nullptr, {}),
      ROW(0, -1, Move::First, false, -1, nullptr, {}),
      ROW(0, -1, Move::NextWrap, false, -1, nullptr, {}),
  };
#undef ROW
  for (const CursorRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    ScratchFolder folder;
    RecordingLists lists(folder);
    for (int i = 0; i < row.entries; ++i) {
      CString path;
      path.Format(u"C:\\%d.ksv", i);
      lists.AddPlaylistPath(path);
    }
    // Set after the adds, which can move the index themselves: the other test finds it at 0 after
    // adding.
    lists.m_nPlaylistIndex = row.index;
    CString path;
    bool found = false;
    switch (row.move) {
      case Move::Current: found = lists.GetCurrentItem(path); break;
      case Move::First: found = lists.GetFirstItem(path); break;
      case Move::Previous: found = lists.GetPreviousItem(path); break;
      case Move::Next: found = lists.GetNextItem(path, false); break;
      case Move::NextWrap: found = lists.GetNextItem(path, true); break;
    }
    EXPECT_EQ(found, row.found);
    EXPECT_EQ(lists.m_nPlaylistIndex, row.indexAfter);
    // Rows that find nothing hold a null path, so there is none to compare.
    if (row.found) {
      EXPECT_EQ(path, CString(row.path));
    }
    EXPECT_EQ(lists.shownRows, row.shown);
  }
}

TEST(PlaylistCursor, PathsAreFoundExactly) {
  ScratchFolder folder;
  RecordingLists lists(folder);
  CStringList paths;
  // a.ksv stands at 0 and 2: both are added, and the lookup gives the first.
  for (const WCHAR* path : {u"C:\\a.ksv", u"C:\\b.ksv", u"C:\\a.ksv"}) paths.AddTail(path);
  EXPECT_EQ(lists.AddPlaylistPaths(paths), 3);
  EXPECT_EQ(lists.LookUpItemByPath(u"C:\\a.ksv"), 0);
  EXPECT_EQ(lists.LookUpItemByPath(u"C:\\B.ksv"), -1) << "letter case counts";
  EXPECT_EQ(lists.LookUpItemByPath(nullptr), -1);
  EXPECT_EQ(lists.m_nPlaylistIndex, 0) << "looking up moves nothing";

  EXPECT_TRUE(lists.SelectItemByPath(u"C:\\b.ksv"));
  EXPECT_EQ(lists.m_nPlaylistIndex, 1);
  EXPECT_FALSE(lists.SelectItemByPath(u"C:\\A.KSV"));
  EXPECT_FALSE(lists.SelectItemByPath(nullptr));
  EXPECT_EQ(lists.m_nPlaylistIndex, 1);
  // Only the successful selection is shown; the two failed ones leave index and record as they
  // were.
  EXPECT_EQ(lists.shownRows, (std::vector<int>{1}));

  lists.ClearPlaylist();
  EXPECT_TRUE(lists.m_playlist.IsEmpty());
}

}  // namespace
