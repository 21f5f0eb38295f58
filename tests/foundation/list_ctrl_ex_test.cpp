// The report list of the iEPG site and reservation dialogs on the headless
// display: the highlight runs to the client area's edge, and ALT with a
// click edits the label of the item under the pointer, nowhere else.
#include <gtest/gtest.h>

#include <algorithm>

#include "ListCtrlEx.h"
#include "skinned_window_fixture.h"
#include "user/input_injection.h"

namespace {

using foundation_test::SkinnedWindowTest;

constexpr int kWidth = 200, kHeight = 100;

class ListCtrlExTest : public SkinnedWindowTest {
 protected:
  CListCtrlEx list;

  void SetUp() override {
    SkinnedWindowTest::SetUp();
    parent.Make(kWidth + 20, kHeight + 20);
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, kWidth, kHeight),
                            &parent, 7));
    list.InsertColumn(0, u"Site", LVCFMT_LEFT, 60);
    list.InsertColumn(1, u"Address", LVCFMT_LEFT, 60);
    list.InsertItem(0, u"first");
    list.InsertItem(1, u"second");
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  }

  CRect Row(int item) {
    CRect bounds;
    list.GetItemRect(item, &bounds, LVIR_BOUNDS);
    return bounds;
  }

  // How many label edits the parent was asked about after an ALT-click at (x, y).
  int EditsAfterAltClick(int x, int y) {
    TakeHeard();
    PelkoInjectKey(VK_MENU, 0, TRUE, 0);
    Press(list.m_hWnd, x, y);
    Release(list.m_hWnd, x, y);
    PelkoInjectKey(VK_MENU, 0, FALSE, 0);
    Pump();
    const auto heard = TakeHeard();
    return (int)std::count_if(heard.begin(), heard.end(), [](const foundation_test::Heard& h) {
      return h.message == WM_NOTIFY && h.code == LVN_BEGINLABELEDITW;
    });
  }
};

TEST_F(ListCtrlExTest, TheHighlightReachesTheClientEdge) {
  const int beyondColumns = kWidth - 10;
  EXPECT_EQ(Pixel(beyondColumns, Row(0).CenterPoint().y), ::GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(beyondColumns, Row(1).CenterPoint().y), ::GetSysColor(COLOR_WINDOW));
  list.m_bClientWidthSel = FALSE;
  list.Invalidate();
  EXPECT_EQ(Pixel(beyondColumns, Row(0).CenterPoint().y), ::GetSysColor(COLOR_WINDOW));
}

TEST_F(ListCtrlExTest, AltClickEditsOnlyTheLabelOfAnItemUnderThePointer) {
  struct Case {
    int x, y, edits;
    int line;
  };
  const Case cases[] = {
      {20, Row(1).CenterPoint().y, 1, __LINE__},
      {90, Row(0).CenterPoint().y, 1, __LINE__},     // the second column
      {20, Row(1).bottom + 15, 0, __LINE__},         // below the rows
      {kWidth - 20, Row(0).CenterPoint().y, 0, __LINE__},  // right of the columns
  };
  for (const Case& c : cases) EXPECT_EQ(EditsAfterAltClick(c.x, c.y), c.edits) << "line " << c.line;

  // Without ALT a click selects and the parent hears of the move.
  TakeHeard();
  Press(list.m_hWnd, 20, Row(1).CenterPoint().y);
  Release(list.m_hWnd, 20, Row(1).CenterPoint().y);
  const auto heard = TakeHeard();
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(),
                          [](const foundation_test::Heard& h) { return h.message == WM_NOTIFY && h.code == kListCtrlExMoved; }));
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
}

}  // namespace
