// The list view in report view: its messages, what the mouse and keys do to
// the selection and which notifications the parent hears in which order, the
// owner-data and owner-drawn rows of the skinned lists, and its picture.
#include <functional>
#include <optional>
#include <string>

#include "control_test.h"
#include "user/scroll_info.h"

namespace {

class ListView : public ControlTest {
 protected:
  HWND MakeList(DWORD style, int width = 220, int height = 120) {
    MakeParent(100, 100, width + 20, height + 20);
    list = MakeControl(WC_LISTVIEWW, LVS_REPORT | style, 10, 10, width, height);
    return list;
  }
  void AddColumn(int index, const char16_t* text, int width, int format = LVCFMT_LEFT) {
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, format, width, const_cast<LPWSTR>(text)};
    ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, index, (LPARAM)&column), index);
  }
  int AddItem(const char16_t* text, const char16_t* second = nullptr) {
    LVITEMW item{LVIF_TEXT};
    item.iItem = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    item.pszText = const_cast<LPWSTR>(text);
    const int index = (int)SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
    if (second) {
      LVITEMW sub{LVIF_TEXT, index, 1};
      sub.pszText = const_cast<LPWSTR>(second);
      SendMessageW(list, LVM_SETITEMTEXTW, index, (LPARAM)&sub);
    }
    return index;
  }
  std::u16string Text(int item, int subItem, int size = 64) {
    std::u16string buffer((size_t)size, u'#');
    LVITEMW get{LVIF_TEXT, item, subItem};
    get.pszText = buffer.data();
    get.cchTextMax = size;
    SendMessageW(list, LVM_GETITEMTEXTW, item, (LPARAM)&get);
    return buffer.c_str();
  }
  RECT ItemRect(int item, int code) {
    RECT r{code};
    SendMessageW(list, LVM_GETITEMRECT, item, (LPARAM)&r);
    return r;
  }
  int Selected(int after = -1) { return (int)SendMessageW(list, LVM_GETNEXTITEM, after, LVNI_SELECTED); }
  int Top() { return (int)SendMessageW(list, LVM_GETTOPINDEX, 0, 0); }
  void Type(const std::u16string& text) {
    PelkoInjectText(text.c_str());
    Pump();
  }
  void FillFruit() {
    AddColumn(0, u"Name", 100);
    AddColumn(1, u"Kind", 80, LVCFMT_RIGHT);
    const char16_t* names[] = {u"Apple", u"Banana", u"Cherry", u"Damson", u"Elder", u"Fig", u"Grape", u"Hazel"};
    for (const char16_t* n : names) AddItem(n, u"fruit");
  }

  HWND list = nullptr;
};

TEST_F(ListView, ItemsColumnsAndRectanglesAnswerTheirMessages) {
  MakeList(0);
  FillFruit();
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 8);
  EXPECT_EQ(Text(2, 0), u"Cherry");
  EXPECT_EQ(Text(2, 1), u"fruit");
  EXPECT_EQ(Text(2, 0, 4), u"Che");  // cut to the caller's buffer, terminated
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 80);
  LVCOLUMNW column{LVCF_FMT | LVCF_WIDTH};
  ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 1, (LPARAM)&column));
  EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
  EXPECT_FALSE(SendMessageW(list, LVM_GETCOLUMNW, 2, (LPARAM)&column));

  // Rows are stacked under the header, one row height apart; the label
  // spans the first column, the bounds every column.
  const RECT first = ItemRect(0, LVIR_BOUNDS), second = ItemRect(1, LVIR_BOUNDS);
  const int rowHeight = second.top - first.top;
  EXPECT_GT(rowHeight, 10);
  EXPECT_EQ(first.right - first.left, 180);
  EXPECT_EQ(ItemRect(0, LVIR_LABEL).right, first.left + 100);
  EXPECT_EQ(ItemRect(0, LVIR_ICON).right - ItemRect(0, LVIR_ICON).left, 0);  // no image list
  RECT header;
  GetWindowRect((HWND)SendMessageW(list, LVM_GETHEADER, 0, 0), &header);
  EXPECT_EQ(first.top, header.bottom - header.top);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), (120 - first.top) / rowHeight);

  LVHITTESTINFO hit{{50, (int)second.top + 2}};
  EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, (LPARAM)&hit), 1);
  EXPECT_EQ(hit.flags, (UINT)LVHT_ONITEMLABEL);
  hit = LVHITTESTINFO{{150, (int)second.top + 2}};  // the second column is no part of the item...
  EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, (LPARAM)&hit), -1);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, (LPARAM)&hit), 1);  // ...until whole rows are selected
  hit = LVHITTESTINFO{{200, (int)second.top + 2}};
  EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, (LPARAM)&hit), -1);
  EXPECT_EQ(hit.flags, (UINT)LVHT_NOWHERE);

  // States, set on one item or on all of them (-1).
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, 3, (LPARAM)&state);
  SendMessageW(list, LVM_SETITEMSTATE, 5, (LPARAM)&state);
  EXPECT_EQ(Selected(), 3);
  EXPECT_EQ(Selected(3), 5);
  EXPECT_EQ(Selected(5), -1);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 5, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED);
  state.state = 0;
  SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&state);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);

  EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(Text(0, 0), u"Banana");
  EXPECT_TRUE(SendMessageW(list, LVM_DELETECOLUMN, 0, 0));
  EXPECT_EQ(Text(0, 0), u"fruit");  // the second column's texts move up
  EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
}

TEST_F(ListView, MouseAndKeysMoveTheSelectionAndTellTheParentInOrder) {
  MakeList(LVS_SHOWSELALWAYS);
  FillFruit();
  const int row = ItemRect(1, LVIR_BOUNDS).bottom - ItemRect(1, LVIR_BOUNDS).top;
  const int y1 = ItemRect(1, LVIR_BOUNDS).top + row / 2;
  TakeHeard();

  Click(list, 20, y1);
  std::vector<Heard> heard = TakeHeard();
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0].code, (UINT)NM_SETFOCUS);
  EXPECT_EQ(heard[1].code, (UINT)LVN_ITEMCHANGING);
  EXPECT_EQ(heard[2].code, (UINT)LVN_ITEMCHANGED);
  EXPECT_EQ(heard[2].value, 1);
  EXPECT_EQ(heard[3].code, (UINT)NM_CLICK);  // on release
  EXPECT_EQ(heard[3].value, 1);

  // Down: item 1 loses its selection and focus, item 2 gains both.
  Tap(VK_DOWN);
  heard = TakeHeard();
  std::vector<std::pair<UINT, int>> seen;
  for (const Heard& h : heard) seen.emplace_back(h.code, h.value);
  const std::vector<std::pair<UINT, int>> expected = {
      {LVN_KEYDOWN, 0}, {LVN_ITEMCHANGING, 1}, {LVN_ITEMCHANGED, 1}, {LVN_ITEMCHANGING, 1},
      {LVN_ITEMCHANGED, 1}, {LVN_ITEMCHANGING, 2}, {LVN_ITEMCHANGED, 2}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Selected(), 2);

  Tap(VK_DOWN, {VK_LSHIFT});  // a range from the mark
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  Click(list, 20, y1, PELKO_BUTTON_LEFT);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  PelkoInjectKey(VK_LCONTROL, 0, TRUE, 0);
  Click(list, 20, ItemRect(4, LVIR_BOUNDS).top + row / 2);
  PelkoInjectKey(VK_LCONTROL, 0, FALSE, 0);
  Pump();
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(Selected(1), 4);

  Tap(VK_END);
  EXPECT_EQ(Selected(), 7);
  EXPECT_EQ(Top(), 8 - SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));  // scrolled into view
  Tap(VK_HOME);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Top(), 0);
  TakeHeard();

  // A press on no item clears the selection and clicks on nothing.
  Click(list, 200, y1);
  std::vector<UINT> codes = TakeNotifyCodes();
  EXPECT_EQ(codes.back(), (UINT)NM_CLICK);
  EXPECT_EQ(Selected(), -1);

  // A drag: LVN_BEGINDRAG once the pointer leaves the press, and no click.
  Press(list, 20, y1);
  MoveTo(list, 40, y1 + 10);
  Release(list, 40, y1 + 10);
  heard = TakeHeard();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back().code, (UINT)LVN_BEGINDRAG);
  EXPECT_EQ(heard.back().value, 1);

  // Double and right clicks.
  Click(list, 20, y1);
  Click(list, 20, y1);
  codes = TakeNotifyCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)NM_DBLCLK), codes.end());
  Click(list, 20, y1, PELKO_BUTTON_RIGHT);
  EXPECT_EQ(TakeNotifyCodes().back(), (UINT)NM_RCLICK);

  // The wheel scrolls three rows a notch; the focus window takes it.
  SendMessageW(list, LVM_SCROLL, 0, 0);
  PelkoInjectMouseWheel(-WHEEL_DELTA, 0, 0);
  Pump();
  EXPECT_EQ(Top(), std::min<int>(3, 8 - (int)SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)));
}

// A list scrolled to its end whose items are then replaced, all at once or
// one by one, as a folder pane shows another folder: the new items show from
// the top, with the scroll bar there too, not at the old offset.
TEST_F(ListView, ItemsReplacedAfterAScrollShowFromTheTop) {
  MakeList(LVS_NOCOLUMNHEADER);
  AddColumn(0, u"Name", 180);
  for (const bool allAtOnce : {true, false}) {
    SCOPED_TRACE(allAtOnce ? "LVM_DELETEALLITEMS" : "LVM_DELETEITEM");
    for (int i = 0; i < 30; ++i) AddItem(u"old");
    SendMessageW(list, LVM_ENSUREVISIBLE, 29, FALSE);
    ASSERT_GT(Top(), 0);
    if (allAtOnce) {
      SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    } else {
      for (int i = 29; i >= 0; --i) SendMessageW(list, LVM_DELETEITEM, i, 0);
    }
    for (int i = 0; i < 12; ++i) AddItem(u"new");
    EXPECT_EQ(Top(), 0);
    SCROLLINFO info{sizeof info, SIF_POS};
    GetScrollInfo(list, SB_VERT, &info);
    EXPECT_EQ(info.nPos, 0);
    const RECT first = ItemRect(0, LVIR_BOUNDS);
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_TRUE(first.top >= client.top && first.bottom <= client.bottom) << "the first row is not in view";
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  }
}

// The skinned channel and file lists: owner data, owner-drawn rows of 25
// pixels set by a 1 x 25 state image, no header, their own scroll slider
// reading the hidden window scroll bar.
class SkinnedList : public ListView {
 protected:
  void SetUp() override {
    ListView::SetUp();
    MakeList(LVS_OWNERDRAWFIXED | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 200, 200);
    rowImage = ImageList_Create(1, 25, ILC_COLOR24 | ILC_MASK, 1, 1);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_STATE, (LPARAM)rowImage);
    AddColumn(0, u"", 200);
    handler = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_NOTIFY) return std::nullopt;
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
      if (info->hdr.code != LVN_GETDISPINFOW) return std::nullopt;
      if (info->item.mask & LVIF_TEXT) {
        // The page's way: copy its own text cut to the caller's buffer.
        const std::u16string text = u"Channel row number " + std::u16string(1, u'0' + info->item.iItem);
        const size_t n = std::min(text.size(), (size_t)info->item.cchTextMax - 1);
        std::copy_n(text.begin(), n, info->item.pszText);
        info->item.pszText[n] = 0;
      } else if (info->item.mask & LVIF_IMAGE) {
        info->item.iImage = info->item.iItem % 2 ? 2 : 0;
      }
      return 0;
    };
  }
  void TearDown() override {
    ListView::TearDown();
    ImageList_Destroy(rowImage);
  }
  HIMAGELIST rowImage = nullptr;
};

TEST_F(SkinnedList, TenRowsOfEightPerPageScrollTwoRowsThroughAHiddenBar) {
  SendMessageW(list, LVM_SETITEMCOUNT, 10, 0);
  EXPECT_EQ(ItemRect(1, LVIR_BOUNDS).top - ItemRect(0, LVIR_BOUNDS).top, 25);
  EXPECT_EQ(ItemRect(0, LVIR_BOUNDS).top, 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 8);
  ShowScrollBar(list, SB_VERT, FALSE);
  SCROLLINFO info{sizeof info, SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  EXPECT_EQ(info.nMax - std::max<int>((int)info.nPage - 1, 0), 2);  // the scroll limit

  SendMessageW(list, LVM_SCROLL, 0, 2 * 25);
  EXPECT_EQ(Top(), 2);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 2);
  SendMessageW(list, LVM_SCROLL, 0, 5 * 25);
  EXPECT_EQ(Top(), 2);
  SendMessageW(list, LVM_SCROLL, 0, -25);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);

  // Eight rows fit: nothing to scroll.
  SendMessageW(list, LVM_SETITEMCOUNT, 8, 0);
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  EXPECT_EQ(info.nMax - std::max<int>((int)info.nPage - 1, 0), 0);
  EXPECT_EQ(Top(), 0);
}

TEST_F(SkinnedList, RowsComeFromTheParentAndAreDrawnByIt) {
  SendMessageW(list, LVM_SETITEMCOUNT, 10, 0);
  Pump();
  TakeHeard();
  InvalidateRect(list, nullptr, TRUE);
  Pump();
  std::vector<int> drawn;
  for (const Heard& h : TakeHeard())
    if (h.message == WM_DRAWITEM && h.code == ODA_DRAWENTIRE) drawn.push_back(h.value);
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

  EXPECT_EQ(Text(3, 0), u"Channel row number 3");
  // A caller's short buffer gets a cut, terminated text and nothing past it.
  std::u16string buffer(12, u'#');
  LVITEMW get{LVIF_TEXT, 3, 0};
  get.pszText = buffer.data();
  get.cchTextMax = 8;
  SendMessageW(list, LVM_GETITEMTEXTW, 3, (LPARAM)&get);
  EXPECT_EQ(buffer, std::u16string(u"Channel\0####", 12));

  LVITEMW image{LVIF_IMAGE | LVIF_STATE, 5};
  image.stateMask = LVIS_SELECTED;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, (LPARAM)&image));
  EXPECT_EQ(image.iImage, 2);

  // A parent that answers with a long text of its own: the list still cuts it.
  handler = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    static char16_t own[] = u"A text much longer than any buffer given";
    if (message != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != LVN_GETDISPINFOW) return std::nullopt;
    reinterpret_cast<NMLVDISPINFOW*>(lParam)->item.pszText = own;
    return 0;
  };
  buffer.assign(12, u'#');
  SendMessageW(list, LVM_GETITEMTEXTW, 3, (LPARAM)&get);
  EXPECT_EQ(buffer, std::u16string(u"A text \0####", 12));

  // Scrolled by two rows, rows 2 to 9 are drawn.
  handler = nullptr;
  SendMessageW(list, LVM_SCROLL, 0, 50);
  Pump();
  drawn.clear();
  for (const Heard& h : TakeHeard())
    if (h.message == WM_DRAWITEM) drawn.push_back(h.value);
  EXPECT_EQ(drawn, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));

  // Selecting one row of a single-selection list drops the other.
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, 4, (LPARAM)&state);
  SendMessageW(list, LVM_SETITEMSTATE, 6, (LPARAM)&state);
  EXPECT_EQ(Selected(), 6);
  EXPECT_EQ(Selected(6), -1);
}

// Renaming a label: what the parent hears at the start and the end, and the
// text the item keeps, for each way an edit can end.
TEST_F(ListView, ALabelIsEditedInABoxOverItAndTheParentDecides) {
  MakeList(0);
  FillFruit();
  struct Ending {
    std::u16string item;  // the item's text as the edit began
    std::optional<std::u16string> typed;  // null: dropped
  };
  std::vector<std::u16string> begun;
  std::vector<Ending> ended;
  bool refuseBegin = false, acceptEnd = true;
  handler = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY) return std::nullopt;
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    if (info->hdr.code == LVN_BEGINLABELEDITW) {
      begun.push_back(info->item.pszText);
      return refuseBegin;
    }
    if (info->hdr.code == LVN_ENDLABELEDITW) {
      ended.push_back({Text(info->item.iItem, 0), info->item.pszText ? std::optional<std::u16string>(info->item.pszText)
                                                                     : std::nullopt});
      return acceptEnd;
    }
    return std::nullopt;
  };
  const RECT label = ItemRect(2, LVIR_LABEL);
  const auto edit = [&] { return (HWND)SendMessageW(list, LVM_GETEDITCONTROL, 0, 0); };

  struct Row {
    int line;
    bool accept;
    std::function<void()> finish;
    std::optional<std::u16string> heard;
    std::u16string kept;
  };
  const std::vector<Row> rows = {
      {__LINE__, true, [&] { Type(u"Plum"); Tap(VK_RETURN); }, u"Plum", u"Plum"},
      {__LINE__, false, [&] { Type(u"Plum"); Tap(VK_RETURN); }, u"Plum", u"Cherry"},
      {__LINE__, true, [&] { Type(u"Plum"); Tap(VK_ESCAPE); }, std::nullopt, u"Cherry"},
      {__LINE__, true, [&] { Type(u"Sloe"); Click(list, 20, ItemRect(5, LVIR_BOUNDS).top + 2); }, u"Sloe", u"Sloe"},
      {__LINE__, true, [&] { Tap(VK_END); Type(u"s"); SendMessageW(list, LVM_EDITLABELW, (WPARAM)-1, 0); },
       std::nullopt, u"Cherry"},
      {__LINE__, true, [&] { Type(u"Quince"); SendMessageW(list, LVM_SCROLL, 0, 40); }, u"Quince", u"Quince"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    LVITEMW reset{LVIF_TEXT, 2, 0};
    reset.pszText = const_cast<LPWSTR>(u"Cherry");
    SendMessageW(list, LVM_SETITEMTEXTW, 2, (LPARAM)&reset);
    SendMessageW(list, LVM_SCROLL, 0, -1000);
    begun.clear();
    ended.clear();
    acceptEnd = row.accept;
    SetFocus(list);
    HWND box = (HWND)SendMessageW(list, LVM_EDITLABELW, 2, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(begun, std::vector<std::u16string>{u"Cherry"});
    EXPECT_EQ(edit(), box);
    EXPECT_EQ(GetParent(box), list);
    EXPECT_EQ(GetFocus(), box);
    RECT at;
    GetWindowRect(box, &at);
    MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&at), 2);
    EXPECT_EQ(at.left, label.left);
    EXPECT_EQ(at.top, label.top);
    EXPECT_GE(at.right, label.right);
    DWORD from = 0, to = 0;
    SendMessageW(box, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
    EXPECT_EQ(std::make_pair(from, to), std::make_pair(DWORD{0}, DWORD{6}));  // typing replaces the label

    row.finish();
    Pump();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].item, u"Cherry");  // the item still has its old text while the parent decides
    EXPECT_EQ(ended[0].typed, row.heard);
    EXPECT_EQ(Text(2, 0), row.kept);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(edit(), nullptr);
  }

  // Refused by the parent, out of range, or its item deleted: no box, and no end heard.
  refuseBegin = true;
  begun.clear();
  ended.clear();
  EXPECT_EQ(SendMessageW(list, LVM_EDITLABELW, 1, 0), 0);
  EXPECT_EQ(begun.size(), 1u);
  EXPECT_EQ(SendMessageW(list, LVM_EDITLABELW, 8, 0), 0);
  EXPECT_EQ(begun.size(), 1u);
  refuseBegin = false;
  HWND box = (HWND)SendMessageW(list, LVM_EDITLABELW, 3, 0);
  ASSERT_NE(box, nullptr);
  SendMessageW(list, LVM_DELETEITEM, 3, 0);
  Pump();
  EXPECT_FALSE(IsWindow(box));
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(GetFocus(), list);
}

TEST_F(ListView, ReportPictureInTheClassicLook) {
  MakeList(LVS_SHOWSELALWAYS | WS_BORDER, 220, 100);
  FillFruit();
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, 1, (LPARAM)&state);
  SetFocus(list);
  ExpectPicture(parent, "list_view_report");
}

}  // namespace
