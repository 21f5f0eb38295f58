// The rows of the skinned lists and the folder browser's start folder.
#include <gtest/gtest.h>

#include <afxtempl.h>

#include "BroadItem.h"
#include "BrowseFolder.h"
#include "ListItem.h"
#include "paths/pathmap.h"
#include "test_support.h"

using namespace foundation_test;

namespace {

TEST(CBroadItem, AssignmentReplacesTheSubListWithACopy) {
  CBroadItem source(u"ＮＨＫ総合", 3);
  for (const WCHAR* text : {u"a", u"b", u"c"}) source.items.AddTail(CListItem(text, 1));
  // The cast selects the string constructor for a null pointer, which gives an empty name instead
  // of failing.
  CBroadItem target((const WCHAR*)nullptr, 0);
  EXPECT_TRUE(target.name.IsEmpty());
  for (int i = 0; i < 5; ++i) target.items.AddTail(CListItem(u"old", 0));

  // Assignment must drop the five "old" rows before it copies the three from the source. If it
  // only appended, the count would be 8 and the head would still be "old".
  target = source;
  source.items.GetHead().text = u"changed";  // the copy is deep
  EXPECT_EQ(target.name, CString(u"ＮＨＫ総合"));
  EXPECT_EQ(target.number, 3);
  ASSERT_EQ(target.items.GetCount(), 3);
  EXPECT_EQ(target.items.GetHead().text, CString(u"a"));
  EXPECT_EQ(target.items.GetTail().text, CString(u"c"));

  // The 10 is the block size in which the list allocates its nodes, not a length. AddTail copies
  // the item into a node, and its sub-list of three has to come along.
  CList<CBroadItem> channels(10);
  channels.AddTail(target);
  EXPECT_EQ(channels.GetHead().items.GetCount(), 3);
}

TEST(CListItem, ConstructionAndCopies) {
  const CListItem empty;
  EXPECT_TRUE(empty.text.IsEmpty());
  EXPECT_EQ(empty.image, 0);
  EXPECT_EQ(empty.value1, 0u);
  EXPECT_EQ(empty.value2, 0u);
  EXPECT_TRUE(CListItem((const WCHAR*)nullptr, 1).text.IsEmpty());

  CListItem row(CString(u"C:\\Pelko\\録画.ksv"), 0);
  row.value1 = 0x01D2C3B4;
  row.value2 = 0xFFFFFFFF;
  CList<CListItem> rows(10);
  rows.AddTail(row);
  rows.AddTail(CListItem(u"http://example/stream", 1));
  row.text = u"changed";  // the list keeps its own copy
  const CListItem& first = rows.GetHead();
  EXPECT_EQ(first.text, CString(u"C:\\Pelko\\録画.ksv"));
  EXPECT_EQ(first.value1, 0x01D2C3B4u);
  EXPECT_EQ(first.value2, 0xFFFFFFFFu);
  CListItem assigned;
  assigned = rows.GetTail();
  EXPECT_EQ(assigned.text, CString(u"http://example/stream"));
  EXPECT_EQ(assigned.image, 1);
  EXPECT_TRUE(GetPlaylistItemTip(first).IsEmpty());
}

TEST(BrowseFolderCallback, OpensTheBrowserAtTheFolder) {
  ScratchFolder folder;
  const CString start = WinPathOf(folder.Native() + "/");  // ends in a backslash, as the dialogs pass it
  std::u16string selection;
  // The policy answers in place of a user: it notes which folder the browser had selected and
  // accepts with an empty path. The checks below show that the result is then the selected folder
  // itself.
  PelkoSetBrowseFolderPolicy([&](const PelkoBrowseFolderRecord& browser) {
    selection = browser.selection;
    return PelkoBrowseFolderAnswer{true, u""};
  });
  BROWSEINFOW info{};
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = BrowseFolderCallback;
  // The callback gets the start folder through this pointer, so the string must live until the
  // browser returns.
  info.lParam = (LPARAM)start.GetString();
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  // Cleared before the first ASSERT, which may leave the test early: the lambda refers to a local
  // variable of this test.
  PelkoSetBrowseFolderPolicy(nullptr);
  ASSERT_NE(chosen, nullptr);
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(chosen, path));
  // The shell returns the path without the closing backslash that the start folder has.
  EXPECT_EQ(CString(path) + u"\\", start);
  EXPECT_EQ(selection, std::u16string(path));
  ILFree(chosen);

  EXPECT_EQ(BrowseFolderCallback(nullptr, BFFM_SELCHANGED, 0, 0), 0);  // other messages: nothing
}

}  // namespace
