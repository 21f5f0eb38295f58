// The channel window's skinned lists as windows of the headless display,
// driven by injected mouse and key input on the sped-up clock: what their
// parent hears and what its picture shows.
#include <gtest/gtest.h>

#include <afxcmn.h>

#include <vector>

#include "SkinChannelListCtrl.h"
#include "SkinListCtrl.h"
#include "kernel/clock.h"
#include "skin_test_bitmaps.h"
#include "skinned_window_fixture.h"
#include "user/input_injection.h"

namespace {

using foundation_test::Heard;
using foundation_test::MakeBitmap;
using foundation_test::SkinnedWindowTest;

constexpr int kListWidth = 150, kListHeight = 200;  // 8 rows of 25 pixels
constexpr int kSliderWidth = 13;
constexpr COLORREF kBack = 0x343434, kSelectedBack = 0x202020, kText = 0x8D8D8D;
constexpr COLORREF kArrow = RGB(0, 200, 0), kCurrentRow = RGB(90, 0, 90);

class SkinnedListTest : public SkinnedWindowTest {
 protected:
  // The lists get a pointer to these rows. As a fixture member they outlive the list, which is
  // local to each test.
  CList<CListItem> rows;
  CImageList rowHeights;
  CSkinListSlider* slider = nullptr;

  // The tests use images 0 and 2 for channel rows and 4 and 5 for programme rows; the odd numbers
  // 1 and 3 are the hovered channels. Paths are numbered from the current count, so the first is
  // Station 0.
  void AddRows(std::initializer_list<int> images) {
    for (int image : images) {
      CString path;
      path.Format(u"C:\\TV\\Station %d.ksv", (int)rows.GetCount());
      rows.AddTail(CListItem(path, image));
    }
  }

  // Configured as the channel window's pages configure theirs.
  void MakeList(CSkinRowListCtrl& list) {
    // The 20 spare pixels give the pointer a place on the parent outside the list.
    parent.Make(kListWidth + 20, kListHeight + 20);
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_OWNERDATA | LVS_NOCOLUMNHEADER,
                            CRect(0, 0, kListWidth, kListHeight), &parent, 1068));
    // A report list takes its row height from its image list, so a 1 x 25 image makes rows of 25
    // pixels.
    rowHeights.Create(1, 25, ILC_COLOR24 | ILC_MASK, 1, 1);
    list.SetImageList(&rowHeights, LVSIL_STATE);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    slider = list.CreateScrollSlider(MakeBitmap(kSliderWidth, 32, [](int, int) { return RGB(10, 10, 10); }),
                            MakeBitmap(3 * kSliderWidth, 20, [](int, int) { return RGB(200, 200, 200); }),
                            MakeBitmap(3 * kSliderWidth, 12, [](int, int) { return kArrow; }),
                            MakeBitmap(3 * kSliderWidth, 12, [](int, int) { return kArrow; }));
    list.SetCurrentRowBitmap(MakeBitmap(kListWidth, 25, [](int, int) { return kCurrentRow; }));
    // The column ends where the slider begins.
    list.InsertColumn(0, u"NO", LVCFMT_LEFT, kListWidth - list.GetSliderWidth());
    list.SetTextColors(kText, 0xFFFFFF);
    list.SetBkColors(kBack, kSelectedBack);
    LOGFONT font{};
    font.lfHeight = 12;
    // Ten characters and the terminator.
    std::char_traits<char16_t>::copy(font.lfFaceName, u"MS PGothic", 11);
    list.SetListFont(&font);
    // Announces the rows already in the CList, so AddRows must come before MakeList.
    for (int i = 0; i < rows.GetCount(); ++i) list.InsertRow(list.GetItemCount(), 0);
  }

  // The lists' own messages, without the list view's notifications.
  std::vector<Heard> ListMessages() {
    // Callers rely on each call returning only what came since the last one, and also use it to
    // discard earlier messages.
    std::vector<Heard> kept;
    for (const Heard& h : TakeHeard())
      if (h.message != WM_NOTIFY) kept.push_back(h);
    return kept;
  }

  static void DoubleClick(HWND window, int x, int y) {
    // Waits out the double click time, so an earlier press can't pair with the first of these two.
    PumpFor(::GetDoubleClickTime() + 10);
    MoveTo(window, x, y);
    const POINT p = OnScreen(window, x, y);
    // Nothing is pumped between the two clicks, which keeps them within the double click time.
    for (int i = 0; i < 2; ++i) {
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, p.x, p.y);
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, p.x, p.y);
    }
    Pump();
  }

  static void RightPress(HWND window, int x, int y) {
    MoveTo(window, x, y);
    const POINT p = OnScreen(window, x, y);
    PelkoInjectMouseButton(PELKO_BUTTON_RIGHT, TRUE, p.x, p.y);
    PelkoInjectMouseButton(PELKO_BUTTON_RIGHT, FALSE, p.x, p.y);
    Pump();
  }

  // The row must exist: FindIndex gives a null position past the end, which GetAt can't take.
  int ImageOf(int row) { return rows.GetAt(rows.FindIndex(row)).image; }
};

// Row 2 gives 62. Row 6 gives 162, still inside the 200 pixel list but below its rows when there
// are five.
int RowMiddle(int row) { return row * 25 + 12; }

TEST_F(SkinnedListTest, ChannelListTurnsPressesIntoMessagesForItsPage) {
  AddRows({0, 4, 2, 5, 0});
  CSkinChannelListCtrl list(&rows, FALSE);
  MakeList(list);
  const HWND hwnd = list.m_hWnd;
  // Drops what the parent heard while the list was being made.
  ListMessages();

  // Nothing before 300 ms (a double click may follow), then the late messages.
  struct Case {
    int y;
    std::vector<Heard> late;
    int line;
  };
  // The image chooses the message: row 0 with image 0 sends CLICK, row 2 with image 2 sends
  // CLICK2. A press below the rows sends CLICK with -1.
  const Case presses[] = {
      {RowMiddle(0), {{WM_CHLIST_CLICK, 0, 0}}, __LINE__},
      {RowMiddle(2), {{WM_CHLIST_CLICK2, 0, 2}}, __LINE__},
      {RowMiddle(1), {}, __LINE__},             // a programme row: selected at once, no message
      {RowMiddle(6), {{WM_CHLIST_CLICK, 0, -1}}, __LINE__},  // below the rows
  };
  for (const Case& c : presses) {
    const uint64_t down = Press(hwnd, 40, c.y);
    Release(hwnd, 40, c.y);
    PumpFor(200);
    std::vector<Heard> heard = ListMessages();
    // A busy machine may have run past the 300 ms; then only the end can be told.
    if (PelkoNow() - down < 300) {
      EXPECT_TRUE(heard.empty()) << "line " << c.line;
    }
    // 200 + 150 ms takes the wait past the 300 ms delay, so even the row that expects nothing is
    // judged after the time a message could come.
    PumpFor(150);
    for (const uint64_t waited = PelkoNow();; PumpFor(50)) {
      for (const Heard& h : ListMessages()) heard.push_back(h);
      // Stops at the expected count or after 5 seconds. Surplus messages are kept and fail the
      // comparison.
      if (heard.size() >= c.late.size() || PelkoNow() - waited > 5000) break;
    }
    EXPECT_EQ(heard, c.late) << "line " << c.line;
  }
  // Checked before the release: the selection comes with the press itself, not after the delay.
  Press(hwnd, 40, RowMiddle(1));
  EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), (UINT)LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  Release(hwnd, 40, RowMiddle(1));

  DoubleClick(hwnd, 40, RowMiddle(4));
  // Long enough for a delayed single click to arrive; exactly one DBLCLK shows that none did.
  PumpFor(400);
  EXPECT_EQ(ListMessages(), (std::vector<Heard>{{WM_CHLIST_DBLCLK, 0, 4}}));

  // The right button selects the row as well and reports the menu point in screen coordinates. Row
  // 3, a programme, gets its own message, and below the rows there is none.
  RightPress(hwnd, 30, RowMiddle(2));
  EXPECT_EQ(ListMessages(), (std::vector<Heard>{{WM_CHLIST_CHANNELMENU, 0, 2}}));
  const POINT screen = SkinnedWindowTest::OnScreen(hwnd, 30, RowMiddle(2));
  EXPECT_EQ(parent.menuPoint.x, screen.x);
  EXPECT_EQ(parent.menuPoint.y, screen.y);
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), (UINT)LVIS_SELECTED);
  RightPress(hwnd, 30, RowMiddle(3));
  EXPECT_EQ(ListMessages(), (std::vector<Heard>{{WM_CHLIST_PROGRAMMENU, 0, 3}}));
  RightPress(hwnd, 30, RowMiddle(6));
  EXPECT_TRUE(ListMessages().empty());
}

TEST_F(SkinnedListTest, ChannelListHoverSwitchesChannelImagesAndPaintsTheHotRow) {
  AddRows({0, 4, 2, 5, 0});
  CSkinChannelListCtrl list(&rows, FALSE);
  MakeList(list);
  list.SetCurrentRow(4, FALSE);
  // 150 - 13 - 5 = 132, five pixels left of the slider.
  const int x = kListWidth - kSliderWidth - 5;  // right of the texts
  EXPECT_EQ(Pixel(x, RowMiddle(0)), kBack);
  // Each 25 pixel row ends in a black line, at 24 for row 0 and 49 for row 1.
  EXPECT_EQ(Pixel(x, 24), RGB(0, 0, 0));  // the line two rows share
  EXPECT_EQ(Pixel(x, 25), kBack);
  EXPECT_EQ(Pixel(x, 49), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(x, RowMiddle(4)), kCurrentRow);

  struct Step {
    int row;
    std::vector<int> images;  // of rows 0..4 afterwards
    int line;
  };
  // The steps build on each other: entering a channel row adds 1 to its image, and moving off
  // takes it back. So row 2 goes from 2 to 3 and returns to 2 once the pointer is below the rows.
  const Step steps[] = {
      {0, {1, 4, 2, 5, 0}, __LINE__},
      {1, {0, 4, 2, 5, 0}, __LINE__},  // a programme row keeps its image
      {2, {0, 4, 3, 5, 0}, __LINE__},
      {6, {0, 4, 2, 5, 0}, __LINE__},  // below the rows
  };
  for (const Step& s : steps) {
    MoveTo(list.m_hWnd, 30, RowMiddle(s.row));
    std::vector<int> images;
    for (int row = 0; row < 5; ++row) images.push_back(ImageOf(row));
    EXPECT_EQ(images, s.images) << "line " << s.line;
    if (s.row < 5) {
      EXPECT_EQ(Pixel(x, RowMiddle(s.row)), kSkinListHotFill) << "line " << s.line;
    }
  }
  MoveTo(list.m_hWnd, 30, RowMiddle(0));
  MoveTo(parent.m_hWnd, kListWidth + 10, 5);  // leaving the list
  PumpFor(20);
  EXPECT_EQ(ImageOf(0), 0);
  EXPECT_EQ(Pixel(x, RowMiddle(0)), kBack);
}

TEST_F(SkinnedListTest, SliderRangeAndArrowsFollowTheRowsBeyondOnePage) {
  AddRows({0, 0, 0, 0, 0, 0, 0, 0});
  CSkinListCtrl list(&rows, FALSE);
  MakeList(list);
  // 150 - 6 = 144, the middle of the slider; y = 5 lies inside its 12 pixel top arrow.
  const int sliderX = kListWidth - kSliderWidth / 2;
  // Eight rows fill the page exactly, so there is nothing to scroll and no arrow is drawn.
  EXPECT_EQ(slider->GetRangeMax(), 0);
  EXPECT_NE(Pixel(sliderX, 5), kArrow);
  // The CList gets the row first, then the list is told, so the new index already has its data.
  for (int i = 0; i < 2; ++i) {
    rows.AddTail(CListItem(u"extra", 1));
    list.InsertRow(list.GetItemCount(), 1);
  }
  EXPECT_EQ(slider->GetRangeMax(), 2);  // 10 rows, 8 a page
  EXPECT_EQ(Pixel(sliderX, 5), kArrow);
  // The last row goes first, so index 8 still means the same row.
  EXPECT_TRUE(list.DeleteRow(9));
  EXPECT_TRUE(list.DeleteRow(8));
  EXPECT_EQ(slider->GetRangeMax(), 0);
  EXPECT_NE(Pixel(sliderX, 5), kArrow);
  EXPECT_EQ(list.GetRowExtra(0), nullptr);
}

TEST_F(SkinnedListTest, FileListShowsFileNamesAndItsThumbFollowsTheArrowKeys) {
  AddRows({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
  rows.GetAt(rows.FindIndex(1)).text = u"no folder";
  CSkinListCtrl list(&rows, FALSE);
  MakeList(list);
  // Only the part after the last backslash is shown; row 1 has none and is shown whole.
  EXPECT_EQ(list.GetItemText(0, 0), CString(u"Station 0.ksv"));
  EXPECT_EQ(list.GetItemText(1, 0), CString(u"no folder"));
  WCHAR shortBuffer[5];
  // The size counts the terminator, leaving room for four characters.
  list.GetItemText(0, 0, shortBuffer, 5);
  EXPECT_EQ(CString(shortBuffer), CString(u"Stat"));

  list.SetFocus();
  Press(list.m_hWnd, 30, RowMiddle(0));
  Release(list.m_hWnd, 30, RowMiddle(0));
  // Eight steps from row 0 reach row 8. The page holds eight rows, so the top moves to 1.
  for (int i = 0; i < 8; ++i) Tap(VK_DOWN);
  EXPECT_EQ(list.GetTopIndex(), 1);
  EXPECT_EQ(slider->GetPos(), 1);
  Tap(VK_HOME);
  EXPECT_EQ(list.GetTopIndex(), 0);
  EXPECT_EQ(slider->GetPos(), 1);  // not a key the thumb follows
  Tap(VK_LEFT);                     // swallowed
  // Still the row that VK_HOME selected.
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
}

TEST_F(SkinnedListTest, ChannelRowLookupsSkipProgrammeRows) {
  AddRows({0, 4, 5, 2, 4, 0});
  CSkinChannelListCtrl list(&rows, FALSE);
  MakeList(list);
  struct Row {
    int row, channel, above, following;
    int line;
  };
  // Rows 0, 3 and 5 are the channels, numbered 0, 1 and 2. The row above includes the row itself
  // and, from 9, past the end, finds 5. The following row counts only if it is a programme: row 2
  // is followed by channel row 3, hence -1.
  const Row table[] = {
      {0, 0, 0, 1, __LINE__}, {1, -1, 0, 2, __LINE__}, {2, -1, 0, -1, __LINE__},
      {3, 1, 3, 4, __LINE__}, {4, -1, 3, -1, __LINE__}, {5, 2, 5, -1, __LINE__},
      {9, -1, 5, -1, __LINE__}, {-1, -1, -1, -1, __LINE__},
  };
  for (const Row& r : table) {
    EXPECT_EQ(list.ChannelIndexFromRow(r.row), r.channel) << "line " << r.line;
    EXPECT_EQ(list.FindChannelRowAbove(r.row), r.above) << "line " << r.line;
    EXPECT_EQ(list.GetFollowingProgramRow(r.row), r.following) << "line " << r.line;
  }
  EXPECT_EQ(list.RowFromChannelIndex(2), 5);
  EXPECT_EQ(list.RowFromChannelIndex(3), -1);
  // A row outside the list, -1 or 6 of six, is ignored and the current row stays.
  list.SetCurrentRow(3, FALSE);
  list.SetCurrentRow(-1, FALSE);
  EXPECT_EQ(list.GetCurrentRow(), 3);
  list.SetCurrentRow(6, FALSE);  // past the end
  EXPECT_EQ(list.GetCurrentRow(), 3);
}

}  // namespace
