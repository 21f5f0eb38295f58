// The header: its items and order, the layout it asks of its parent, the
// divider drag with its notifications, and its picture.
#include "control_test.h"

namespace {

class Header : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    MakeParent(100, 100, 240, 60);
    header = MakeControl(WC_HEADERW, HDS_BUTTONS | HDS_HORZ, 0, 0, 240, 20);
    Add(0, u"Station", 90);
    Add(1, u"Start", 70, HDF_CENTER);
    Add(2, u"End", 50, HDF_RIGHT);
    TakeHeard();
  }
  void Add(int index, const char16_t* text, int width, int format = HDF_LEFT) {
    HDITEMW item{HDI_TEXT | HDI_WIDTH | HDI_FORMAT, width, const_cast<LPWSTR>(text)};
    item.fmt = format | HDF_STRING;
    ASSERT_EQ(SendMessageW(header, HDM_INSERTITEMW, index, (LPARAM)&item), index);
  }
  int Width(int index) {
    HDITEMW item{HDI_WIDTH};
    SendMessageW(header, HDM_GETITEMW, index, (LPARAM)&item);
    return item.cxy;
  }
  HWND header = nullptr;
};

TEST_F(Header, ItemsOrderAndLayout) {
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
  WCHAR text[4];
  HDITEMW item{HDI_TEXT | HDI_FORMAT};
  item.pszText = text;
  item.cchTextMax = 4;
  ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, 0, (LPARAM)&item));
  EXPECT_EQ(std::u16string(text), u"Sta");  // cut to the buffer
  EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, HDF_LEFT);
  EXPECT_FALSE(SendMessageW(header, HDM_GETITEMW, 3, (LPARAM)&item));

  int order[3] = {};
  ASSERT_TRUE(SendMessageW(header, HDM_GETORDERARRAY, 3, (LPARAM)order));
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{0, 1, 2}));
  int swapped[3] = {2, 0, 1};
  ASSERT_TRUE(SendMessageW(header, HDM_SETORDERARRAY, 3, (LPARAM)swapped));
  RECT r{};
  SendMessageW(header, HDM_GETITEMRECT, 0, (LPARAM)&r);
  EXPECT_EQ(r.left, 50);  // behind "End"
  int bad[3] = {0, 0, 1};
  EXPECT_FALSE(SendMessageW(header, HDM_SETORDERARRAY, 3, (LPARAM)bad));

  // The layout: the header takes its height off the top of the given area.
  RECT area{5, 10, 205, 110};
  WINDOWPOS pos{};
  HDLAYOUT layout{&area, &pos};
  ASSERT_TRUE(SendMessageW(header, HDM_LAYOUT, 0, (LPARAM)&layout));
  EXPECT_EQ(pos.x, 5);
  EXPECT_EQ(pos.y, 10);
  EXPECT_EQ(pos.cx, 200);
  EXPECT_GT(pos.cy, 12);
  EXPECT_EQ(area.top, 10 + pos.cy);
}

TEST_F(Header, DraggingADividerTracksTheWidthAndEndsTheTrack) {
  Press(header, 90, 10);  // the divider after "Station"
  MoveTo(header, 100, 10);
  MoveTo(header, 120, 10);
  Release(header, 120, 10);
  std::vector<std::pair<UINT, int>> seen;
  for (const Heard& h : TakeHeard())
    if (h.code != HDN_ITEMCHANGEDW) seen.emplace_back(h.code, h.value);
  const std::vector<std::pair<UINT, int>> expected = {
      {HDN_BEGINTRACKW, 0}, {HDN_TRACKW, 0}, {HDN_TRACKW, 0}, {HDN_ENDTRACKW, 0}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Width(0), 120);

  // A parent that refuses the track keeps the width.
  handler = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == HDN_BEGINTRACKW) return TRUE;
    return std::nullopt;
  };
  Press(header, 120, 10);
  MoveTo(header, 60, 10);
  Release(header, 60, 10);
  EXPECT_EQ(Width(0), 120);
  EXPECT_EQ(TakeNotifyCodes(), (std::vector<UINT>{HDN_BEGINTRACKW}));

  // A click on an item's body is an item click.
  handler = nullptr;
  Click(header, 150, 10);
  EXPECT_EQ(TakeNotifyCodes(), (std::vector<UINT>{HDN_ITEMCLICKW}));
}

TEST_F(Header, PictureInTheClassicLook) {
  ExpectPicture(parent, "header");
}

}  // namespace
