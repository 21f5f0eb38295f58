// The list box and CListBox: strings from the template's init data sorted
// without regard to case, the messages, mouse and key sequences against the
// selection and the notifications, scrolling, owner drawing through the
// control's object, and the picture.
#include <afxwin.h>

#include <functional>
#include <optional>

#include "dialog_test_support.h"
#include "dialogs_test_ids.h"

namespace {

// Draws each item in a colour of its own and records what it was asked.
class CColourList : public CListBox {
 public:
  std::vector<std::pair<UINT, UINT>> drawn;  // item, state
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    drawn.emplace_back(item->itemID, item->itemState & (ODS_SELECTED | ODS_FOCUS));
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 200)};
    HBRUSH brush = CreateSolidBrush(colours[item->itemID % 3]);
    RECT r = item->rcItem;
    if (!(item->itemState & ODS_SELECTED)) InflateRect(&r, -3, -3);
    FillRect(item->hDC, &r, brush);
    DeleteObject(brush);
  }
  void MeasureItem(LPMEASUREITEMSTRUCT item) override { item->itemHeight = 18; }
};

class CListsDialog : public CDialog {
 public:
  CListsDialog() : CDialog(IDD_LISTS) {}
  CListBox m_list;
  CColourList m_owner;
  std::vector<std::pair<int, int>> heard;  // control, notification
  int selChanges = 0, doubleClicks = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_LIST, m_list);
    DDX_Control(pDX, IDC_OWNERLIST, m_owner);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == IDC_LIST || LOWORD(wParam) == IDC_OWNERLIST) heard.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
  }
  void OnSelChange() { ++selChanges; }
  void OnDoubleClick() { ++doubleClicks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListsDialog, CDialog)
  ON_LBN_SELCHANGE(IDC_LIST, OnSelChange)
  ON_LBN_DBLCLK(IDC_LIST, OnDoubleClick)
END_MESSAGE_MAP()

class ListBox : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(dialog.Create(IDD_LISTS));
    dialog.ShowWindow(SW_SHOW);
    Pump(dialog.m_hWnd);
  }
  void TearDown() override {
    if (dialog.m_hWnd) dialog.DestroyWindow();
    DialogTest::TearDown();
  }
  std::vector<CString> Texts() {
    std::vector<CString> texts;
    for (int i = 0; i < dialog.m_list.GetCount(); ++i) {
      CString text;
      dialog.m_list.GetText(i, text);
      texts.push_back(text);
    }
    return texts;
  }
  // The middle of an item, in the list's client coordinates.
  POINT ItemPoint(int index) {
    RECT r;
    dialog.m_list.GetItemRect(index, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  CListsDialog dialog;
};

TEST_F(ListBox, TemplateStringsSortedAndTheMessages) {
  CListBox& list = dialog.m_list;
  EXPECT_EQ(Texts(), (std::vector<CString>{u"Apple", u"banana", u"cherry", u"Damson"}));
  EXPECT_EQ(list.AddString(u"apricot"), 1);  // sorted without regard to case
  EXPECT_EQ(list.InsertString(0, u"zebra"), 0);  // inserting keeps the place asked for
  EXPECT_EQ(list.InsertString(99, u"x"), LB_ERR);
  EXPECT_EQ(list.InsertString(-1, u"last"), 6);
  EXPECT_EQ(list.FindString(-1, u"B"), 3);
  EXPECT_EQ(list.FindString(3, u"a"), 1);  // after the start, wrapping
  EXPECT_EQ(list.FindStringExact(-1, u"CHERRY"), 4);
  EXPECT_EQ(list.FindStringExact(-1, u"cher"), LB_ERR);
  EXPECT_EQ(list.SelectString(-1, u"d"), 5);
  EXPECT_EQ(list.GetCurSel(), 5);
  EXPECT_EQ(list.GetSel(5), 1);
  EXPECT_EQ(list.GetSel(4), 0);
  EXPECT_EQ(list.SetItemData(4, 0xC0FFEE), TRUE);
  EXPECT_EQ(list.GetItemData(4), 0xC0FFEEu);
  EXPECT_EQ(list.GetTextLen(4), 6);
  EXPECT_EQ(list.GetTextLen(7), LB_ERR);
  // Deleting before the selection keeps the same item selected.
  EXPECT_EQ(list.DeleteString(0), 6);
  EXPECT_EQ(list.GetCurSel(), 4);
  EXPECT_EQ(list.DeleteString(6), LB_ERR);
  EXPECT_EQ(list.SetCurSel(99), LB_ERR);
  EXPECT_EQ(list.GetCurSel(), -1);
  // Nothing the program did is heard as the user's change.
  EXPECT_EQ(dialog.selChanges, 0);
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  CString text = u"kept";
  list.GetText(0, text);
  EXPECT_EQ(text, CString());
}

TEST_F(ListBox, MouseAndKeysMoveTheSelectionAndTellTheParent) {
  CListBox& list = dialog.m_list;
  struct Row {
    int line;
    std::function<void()> act;
    int selected;
    std::vector<int> codes;  // notifications heard from the list, in order
  };
  const auto click = [&](int index) { return [&, index] {
    const POINT p = ItemPoint(index);
    Click(list.m_hWnd, p.x, p.y);
  }; };
  const auto key = [&](UINT vk) { return [vk] { Tap(vk); }; };
  // The dialog gave the list its first focus.
  EXPECT_EQ(FocusedId(), IDC_LIST);
  const std::vector<Row> rows = {
      {__LINE__, click(1), 1, {LBN_SELCHANGE}},
      {__LINE__, key(VK_UP), 0, {LBN_SELCHANGE}},
      {__LINE__, key(VK_HOME), 0, {}},  // where it is already: no change
      {__LINE__, key(VK_DOWN), 1, {LBN_SELCHANGE}},
      {__LINE__, key(VK_END), 3, {LBN_SELCHANGE}},
      {__LINE__, key(VK_DOWN), 3, {}},  // at the end already
      {__LINE__, [] { Type(u"c"); }, 2, {LBN_SELCHANGE}},  // the next item starting with it
      {__LINE__, [&] { click(3)(); click(3)(); }, 3, {LBN_SELCHANGE, LBN_DBLCLK}},
  };
  dialog.heard.clear();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    row.act();
    Pump(dialog.m_hWnd);
    std::vector<int> codes;
    for (auto [id, code] : dialog.heard)
      if (id == IDC_LIST) codes.push_back(code);
    dialog.heard.clear();
    EXPECT_EQ(codes, row.codes);
    EXPECT_EQ(list.GetCurSel(), row.selected);
  }
  EXPECT_EQ(dialog.selChanges, 6);  // ON_LBN_SELCHANGE ran for each
  EXPECT_EQ(dialog.doubleClicks, 1);
}

TEST_F(ListBox, ItemsBeyondTheBoxScrollAndThePositionStaysReadable) {
  CListBox& list = dialog.m_list;
  list.ResetContent();
  for (int i = 0; i < 20; ++i) list.AddString((u"item " + std::u16string(1, u'A' + i)).c_str());
  const int height = list.GetItemHeight(0);
  RECT client;
  list.GetClientRect(&client);
  const int perPage = client.bottom / height;  // the border lies outside the client area
  EXPECT_EQ(client.bottom % height, 0);          // whole items only
  HWND bar = ::GetWindow(list.m_hWnd, GW_CHILD);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(::IsWindowVisible(bar));

  list.SetFocus();
  Tap(VK_END);
  Pump(dialog.m_hWnd);
  EXPECT_EQ(list.GetTopIndex(), 20 - perPage);
  EXPECT_EQ(GetScrollPos(list.m_hWnd, SB_VERT), 20 - perPage);
  Tap(VK_HOME);
  Pump(dialog.m_hWnd);
  EXPECT_EQ(list.GetTopIndex(), 0);

  // The wheel: three items a notch; the bar's arrow: one.
  RECT r;
  ::GetWindowRect(list.m_hWnd, &r);
  PelkoInjectMouseMove(r.left + 5, r.top + 5);
  PelkoInjectMouseWheel(-WHEEL_DELTA, r.left + 5, r.top + 5);
  Pump(dialog.m_hWnd);
  EXPECT_EQ(list.GetTopIndex(), 3);
  RECT barRect;
  ::GetClientRect(bar, &barRect);
  Click(bar, barRect.right / 2, barRect.bottom - 3);
  Pump(dialog.m_hWnd);
  EXPECT_EQ(list.GetTopIndex(), 4);
  EXPECT_EQ(GetScrollPos(list.m_hWnd, SB_VERT), 4);

  // A point: the item under it, or the nearest with "outside" said.
  BOOL outside = TRUE;
  EXPECT_EQ(list.ItemFromPoint(CPoint(ItemPoint(5).x, ItemPoint(5).y), outside), 5u);
  EXPECT_FALSE(outside);
  EXPECT_EQ(list.SetTopIndex(99), LB_ERR);
  list.ResetContent();
  EXPECT_FALSE(::IsWindowVisible(bar));
}

TEST_F(ListBox, AnOwnerDrawnListIsMeasuredAndDrawnByItsObject) {
  // From a template the object is bound after the box was measured: the
  // font's height holds. Made by code, the object sizes the items itself.
  CColourList& owner = dialog.m_owner;
  EXPECT_EQ(owner.GetItemHeight(0), dialog.m_list.GetItemHeight(0));
  CColourList made;
  ASSERT_TRUE(made.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
                          CRect(10, 100, 110, 160), &dialog, 1030));
  EXPECT_EQ(made.GetItemHeight(0), 18);
  made.DestroyWindow();

  owner.AddString(u"one");
  owner.AddString(u"two");
  owner.AddString(u"three");
  owner.SetCurSel(1);
  CString text;
  owner.GetText(2, text);
  EXPECT_EQ(text, CString(u"three"));  // strings kept with LBS_HASSTRINGS
  owner.drawn.clear();
  owner.SetFocus();
  Pump(dialog.m_hWnd);
  ASSERT_GE(owner.drawn.size(), 3u);
  const std::vector<std::pair<UINT, UINT>> last(owner.drawn.end() - 3, owner.drawn.end());
  EXPECT_EQ(last, (std::vector<std::pair<UINT, UINT>>{{0, 0}, {1, ODS_SELECTED | ODS_FOCUS}, {2, 0}}));
}

TEST_F(ListBox, PictureInTheClassicLook) {
  dialog.m_list.SetCurSel(1);
  dialog.m_owner.AddString(u"one");
  dialog.m_owner.AddString(u"two");
  dialog.m_owner.SetCurSel(0);
  dialog.m_list.SetFocus();
  ExpectLooksLike(dialog.m_hWnd, "list_boxes");
  dialog.m_list.EnableWindow(FALSE);
  ExpectLooksLike(dialog.m_hWnd, "list_boxes_disabled");
}

}  // namespace
