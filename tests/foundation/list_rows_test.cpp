// The rows of the skinned lists and the folder browser's start folder.
#include <gtest/gtest.h>

#include <afxtempl.h>

#include "BrowseFolder.h"
#include "ListItem.h"
#include "paths/pathmap.h"
#include "test_support.h"

using namespace foundation_test;

namespace {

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
  PelkoSetBrowseFolderPolicy([&](const PelkoBrowseFolderRecord& browser) {
    selection = browser.selection;
    return PelkoBrowseFolderAnswer{true, u""};
  });
  BROWSEINFOW info{};
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = BrowseFolderCallback;
  info.lParam = (LPARAM)start.GetString();
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  PelkoSetBrowseFolderPolicy(nullptr);
  ASSERT_NE(chosen, nullptr);
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(chosen, path));
  EXPECT_EQ(CString(path) + u"\\", start);
  EXPECT_EQ(selection, std::u16string(path));
  ILFree(chosen);

  EXPECT_EQ(BrowseFolderCallback(nullptr, BFFM_SELCHANGED, 0, 0), 0);  // other messages: nothing
}

}  // namespace
