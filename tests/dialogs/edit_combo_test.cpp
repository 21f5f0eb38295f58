// Edits and combo boxes under keys and mouse: text, selection and the
// notifications each sequence gives; a number edit's character filter; the
// owner-drawn sorted drop-down list; a long dropped list scrolled by the
// mouse; scroll-bar values; and their looks.
#include <afxwin.h>

#include "dialog_test_support.h"
#include "dialogs_test_ids.h"

namespace {

struct Stroke {
  UINT key = 0;  // a key to tap, or 0 for text
  std::vector<UINT> held = {};
  std::u16string text = {};
};
Stroke K(UINT key, std::vector<UINT> held = {}) { return Stroke{key, std::move(held), {}}; }
Stroke T(std::u16string text) { return Stroke{0, {}, std::move(text)}; }

struct EditRow {
  int line;
  int id;
  const char16_t* start;
  std::vector<Stroke> strokes;
  const char16_t* text;
  int selFrom, selTo;
  int changes;  // EN_CHANGE heard
};
#define ROW(...) EditRow{__LINE__, __VA_ARGS__}

constexpr UINT kCtrl = VK_LCONTROL;
constexpr UINT kShift = VK_LSHIFT;

int Count(int id, int code) {
  int n = 0;
  for (const Notification& seen : Notifications()) n += seen.id == id && seen.code == code;
  return n;
}

HWND MakeEdits(DLGPROC proc = RecordingDialogProc) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_EDITS), nullptr, proc, 0);
  if (dialog) ShowWindow(dialog, SW_SHOW);
  Pump(dialog);
  return dialog;
}

class EditAndCombo : public DialogTest {};

TEST_F(EditAndCombo, EditKeySequences) {
  const std::vector<EditRow> rows = {
      ROW(IDC_EDIT1, u"", {T(u"abc")}, u"abc", 3, 3, 3),
      ROW(IDC_EDIT1, u"abc", {K(VK_HOME), K(VK_END, {kShift}), T(u"x")}, u"x", 1, 1, 1),
      ROW(IDC_EDIT1, u"abc", {K(VK_END), K(VK_BACK)}, u"ab", 2, 2, 1),
      ROW(IDC_EDIT1, u"abc", {K(VK_HOME), K(VK_DELETE)}, u"bc", 0, 0, 1),
      ROW(IDC_EDIT1, u"abc", {K(VK_HOME), K(VK_RIGHT, {kShift}), K(VK_RIGHT, {kShift})}, u"abc", 0, 2, 0),
      ROW(IDC_EDIT1, u"abc", {K('A', {kCtrl}), K('C', {kCtrl}), K(VK_END), K('V', {kCtrl})}, u"abcabc", 6, 6, 1),
      ROW(IDC_EDIT1, u"abc", {K('A', {kCtrl}), K('X', {kCtrl}), T(u"z"), K('V', {kCtrl})}, u"zabc", 4, 4, 3),
      // Japanese text comes as committed input-method text.
      ROW(IDC_EDIT1, u"", {T(u"日本語")}, u"日本語", 3, 3, 3),
      ROW(IDC_EDIT2, u"", {T(u"1a2")}, u"12", 2, 2, 2),
      ROW(IDC_EDIT3, u"line one\r\nline two", {T(u"x"), K(VK_BACK)}, u"line one\r\nline two", 0, 0, 0),
  };
  for (const EditRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    HWND dialog = MakeEdits();
    ASSERT_NE(dialog, nullptr);
    HWND edit = GetDlgItem(dialog, row.id);
    SetWindowTextW(edit, row.start);
    SendMessageW(dialog, WM_NEXTDLGCTL, (WPARAM)edit, TRUE);
    SendMessageW(edit, EM_SETSEL, 0, 0);
    Pump(dialog);
    Notifications().clear();
    for (const Stroke& s : row.strokes) {
      if (s.key) Tap(s.key, s.held);
      else Type(s.text);
      Pump(dialog);
    }
    WCHAR text[64];
    GetWindowTextW(edit, text, 64);
    EXPECT_EQ(std::u16string(text), std::u16string(row.text));
    DWORD from = 0, to = 0;
    SendMessageW(edit, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
    EXPECT_EQ((int)from, row.selFrom);
    EXPECT_EQ((int)to, row.selTo);
    EXPECT_EQ(Count(row.id, EN_CHANGE), row.changes);
    DestroyWindow(dialog);
    Pump();
  }
}

TEST_F(EditAndCombo, LimitTabSelectionAndMouse) {
  HWND dialog = MakeEdits();
  HWND edit = GetDlgItem(dialog, IDC_EDIT1);
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  SendMessageW(dialog, WM_NEXTDLGCTL, (WPARAM)edit, TRUE);
  Type(u"abcd");
  Pump(dialog);
  WCHAR text[16];
  GetWindowTextW(edit, text, 16);
  EXPECT_EQ(std::u16string(text), u"abc");
  EXPECT_EQ(Count(IDC_EDIT1, EN_MAXTEXT), 1);
  // Tab into an edit selects its whole text; EM_SETSEL -1 drops the selection.
  SendMessageW(dialog, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dialog, IDC_EDIT2), TRUE);
  Tap(VK_TAB, {kShift});
  Pump(dialog);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(0, 3));
  SendMessageW(edit, EM_SETSEL, (WPARAM)-1, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(3, 3));
  // A click left of the text puts the caret at its start.
  Click(edit, 1, 5);
  Pump(dialog);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(0, 0));
  SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
  Type(u"q");
  Pump(dialog);
  GetWindowTextW(edit, text, 16);
  EXPECT_EQ(std::u16string(text), u"abc");
}

// A number edit for 1 to 50 that puts the last good value back, selected,
// and drops the characters still waiting, as the option pages' edits do.
class CRangeEdit : public CEdit {
 protected:
  afx_msg LRESULT OnChar(WPARAM wParam, LPARAM lParam) {
    if (wParam == u' ') return 0;
    CString before;
    GetWindowText(before);
    const LRESULT result = Default();
    CString after;
    GetWindowText(after);
    const int value = _wtoi(after.GetString());
    const bool valid = !after.IsEmpty() && after.SpanIncluding(u"0123456789") == after && value >= 1 && value <= 50;
    if (!valid) {
      SetWindowText(before);
      SetSel(0, -1);
      SendMessage(EM_SCROLLCARET);
      MSG pending;
      while (::PeekMessageW(&pending, m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE)) {
      }
    }
    return result;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRangeEdit, CEdit)
  ON_MESSAGE(WM_CHAR, OnChar)
END_MESSAGE_MAP()

TEST_F(EditAndCombo, NumberEditFilterRestoresTheLastGoodValue) {
  struct FilterRow {
    int line;
    const char16_t* typed;
    const char16_t* text;
    LRESULT selection;
  };
  const std::vector<FilterRow> rows = {
      {__LINE__, u"3", u"12", MAKELONG(0, 2)},   // 123 is out of range
      {__LINE__, u"x", u"12", MAKELONG(0, 2)},   // not a number
      {__LINE__, u" ", u"12", MAKELONG(2, 2)},   // spaces are ignored
      {__LINE__, u"34", u"12", MAKELONG(0, 2)},  // the 4 waiting behind the 3 is dropped
  };
  for (const FilterRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    HWND dialog = MakeEdits();
    CRangeEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(IDC_EDIT1, CWnd::FromHandle(dialog)));
    edit.SetWindowText(u"12");
    edit.SetFocus();
    edit.SetSel(2, 2);
    Type(row.typed);
    Pump(dialog);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(row.text));
    EXPECT_EQ(edit.SendMessage(EM_GETSEL), row.selection);
    edit.UnsubclassWindow();
    DestroyWindow(dialog);
    Pump();
  }
}

// Draws the combo's items and records the states it was asked for.
std::vector<std::pair<int, UINT>> g_drawn;

INT_PTR CALLBACK ComboProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    auto* item = (LPDRAWITEMSTRUCT)lParam;
    g_drawn.push_back({(int)item->itemID, item->itemState});
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    WCHAR text[64] = {};
    if ((int)item->itemID >= 0) SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, (LPARAM)text);
    SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(item->hDC, TRANSPARENT);
    TextOutW(item->hDC, item->rcItem.left + 17, item->rcItem.top, text, lstrlenW(text));
    return TRUE;
  }
  return RecordingDialogProc(dialog, message, wParam, lParam);
}

TEST_F(EditAndCombo, OwnerDrawnSortedDropDownList) {
  HWND dialog = MakeEdits(ComboProc);
  HWND combo = GetDlgItem(dialog, IDC_COMBO);
  for (const char16_t* face : {u"Arial", u"MS Gothic", u"arial black"})
    SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)face);
  WCHAR text[32];
  std::vector<std::u16string> order;
  for (int i = 0; i < 3; ++i) {
    SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)text);
    order.push_back(text);
  }
  EXPECT_EQ(order, (std::vector<std::u16string>{u"Arial", u"arial black", u"MS Gothic"}));
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"ms gothic"), 2);
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"MS"), CB_ERR);
  SendMessageW(combo, CB_SETITEMDATA, 1, 7);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 7);
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 5, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), -1);

  // Focus (the edit that had it hears so), then keys move the choice at once.
  Notifications().clear();
  SendMessageW(dialog, WM_NEXTDLGCTL, (WPARAM)combo, TRUE);
  Tap(VK_DOWN);
  Tap(VK_DOWN);
  Tap(VK_UP);
  Pump(dialog);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Notifications(), (std::vector<Notification>{{IDC_EDIT1, EN_KILLFOCUS},
                                                         {IDC_COMBO, CBN_SETFOCUS},
                                                         {IDC_COMBO, CBN_SELCHANGE},
                                                         {IDC_COMBO, CBN_SELCHANGE},
                                                         {IDC_COMBO, CBN_SELCHANGE}}));
  g_drawn.clear();
  InvalidateRect(combo, nullptr, TRUE);
  Pump(dialog);
  ASSERT_FALSE(g_drawn.empty());
  EXPECT_EQ(g_drawn.back(), (std::pair<int, UINT>{0, ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS}));

  // The mouse drops the list, which keeps the capture; a click on an item chooses it.
  Notifications().clear();
  Click(combo, 5, 5);
  Pump(dialog);
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  HWND list = GetCapture();
  ASSERT_NE(list, nullptr);
  ExpectLooksLike(list, "combo_dropped");
  const int itemHeight = (int)SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
  Click(list, 10, 1 + 2 * itemHeight + itemHeight / 2);
  Pump(dialog);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  GetWindowTextW(combo, text, 32);
  EXPECT_EQ(std::u16string(text), u"MS Gothic");
  EXPECT_EQ(Notifications(), (std::vector<Notification>{{IDC_COMBO, CBN_DROPDOWN},
                                                         {IDC_COMBO, CBN_SELENDOK},
                                                         {IDC_COMBO, CBN_CLOSEUP},
                                                         {IDC_COMBO, CBN_SELCHANGE}}));
  // Esc closes a dropped list without choosing, and without cancelling the dialog.
  Notifications().clear();
  Tap(VK_F4);
  Tap(VK_UP);
  Tap(VK_ESCAPE);
  Pump(dialog);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Notifications(), (std::vector<Notification>{{IDC_COMBO, CBN_DROPDOWN},
                                                         {IDC_COMBO, CBN_SELENDCANCEL},
                                                         {IDC_COMBO, CBN_CLOSEUP}}));
  ExpectLooksLike(dialog, "edits_and_combos");
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), -1);
}

// A dropped list of more items than it shows scrolls by the wheel and, when
// the box asks for one (WS_VSCROLL), by its scroll bar's arrows, track and
// thumb; the list stays open throughout and a click then chooses the row
// shown under the pointer.
TEST_F(EditAndCombo, ALongDroppedListScrollsByTheMouse) {
  HWND dialog = MakeEdits();
  struct Row {
    int line;
    DWORD style;
    bool bar;
  };
  const Row rows[] = {{__LINE__, CBS_DROPDOWNLIST | WS_VSCROLL, true}, {__LINE__, CBS_DROPDOWNLIST, false}};
  constexpr int kItems = 40;
  for (const Row& row : rows) {
    SCOPED_TRACE("line " + std::to_string(row.line));
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | row.style, 4, 80, 90, 100,
                                 dialog, (HMENU)(INT_PTR)4242, nullptr, nullptr);
    SendMessageW(combo, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    for (int i = 0; i < kItems; ++i) {
      const std::string text = "row " + std::to_string(i);
      SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)std::u16string(text.begin(), text.end()).c_str());
    }
    Click(combo, 5, 5);
    Pump(dialog);
    HWND list = GetCapture();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    const int itemHeight = (int)SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
    RECT client;
    GetClientRect(list, &client);
    const int shown = client.bottom / itemHeight;
    ASSERT_LT(shown, kItems);
    // The first shown row, as the list's scroll values tell it; without a bar, as a click finds it.
    auto top = [&] { return GetScrollPos(list, SB_VERT); };
    auto chooseRow = [&](int row) {  // a click on the shown row
      Click(list, 10, row * itemHeight + itemHeight / 2);
      Pump(dialog);
    };

    RECT at;
    GetWindowRect(list, &at);
    PelkoInjectMouseWheel(-2 * WHEEL_DELTA, at.left + 10, at.top + 10);
    Pump(dialog);
    if (row.bar) {
      EXPECT_EQ(top(), 6) << "three rows a notch";
    }
    PelkoInjectMouseWheel(-20 * WHEEL_DELTA, at.left + 10, at.top + 10);
    Pump(dialog);
    HWND bar = GetWindow(list, GW_CHILD);
    EXPECT_EQ(bar != nullptr && IsWindowVisible(bar), row.bar);
    if (row.bar) {
      EXPECT_EQ(top(), kItems - shown) << "the wheel stops at the last row";
      RECT track;
      GetClientRect(bar, &track);
      const int middle = track.right / 2, arrow = track.right;
      // The thumb, at the track's end now, dragged up past the arrow: the first row.
      POINT thumb{middle, track.bottom - arrow - 3}, above{middle, -40};
      ClientToScreen(bar, &thumb);
      ClientToScreen(bar, &above);
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, thumb.x, thumb.y);
      PelkoInjectMouseMove(thumb.x, (thumb.y + above.y) / 2);
      PelkoInjectMouseMove(above.x, above.y);
      Pump(dialog);
      EXPECT_EQ(top(), 0) << "the thumb moves the rows as it is dragged";
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, above.x, above.y);
      Pump(dialog);
      EXPECT_EQ(top(), 0);
      ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "the list closed on the bar";
      EXPECT_EQ(GetCapture(), list) << "the list took the mouse back";
      Click(bar, middle, track.bottom - 2);  // the down arrow
      Pump(dialog);
      EXPECT_EQ(top(), 1);
      Click(bar, middle, track.bottom - arrow - 3);  // the track below the thumb: a page
      Pump(dialog);
      EXPECT_EQ(top(), 1 + shown);
      Click(bar, middle, 2);  // the up arrow
      Pump(dialog);
      EXPECT_EQ(top(), shown);
      ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
      chooseRow(shown - 1);
      EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2 * shown - 1);
    } else {
      chooseRow(shown - 1);
      EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), kItems - 1) << "the wheel did not reach the last row";
    }
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    DestroyWindow(combo);
  }
}

TEST_F(EditAndCombo, ScrollValuesStayReadableWhileTheBarIsHidden) {
  HWND dialog = MakeEdits();
  HWND bar = GetDlgItem(dialog, IDC_SCROLL);
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS};
  info.nMin = 0;
  info.nMax = 99;
  info.nPage = 10;
  info.nPos = 95;  // beyond the last page: kept to 90
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &info, TRUE), 90);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 90);
  // A window's own bar: hidden, its values are still there.
  HWND edit = GetDlgItem(dialog, IDC_EDIT3);
  EXPECT_FALSE(GetScrollInfo(edit, SB_VERT, &info));
  info.nPos = 30;
  SetScrollInfo(edit, SB_VERT, &info, TRUE);
  ShowScrollBar(edit, SB_VERT, FALSE);
  EXPECT_FALSE(GetWindowLongW(edit, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), 30);
  int low = -1, high = -1;
  EXPECT_TRUE(GetScrollRange(edit, SB_VERT, &low, &high));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 99);
  // The bar control tells its parent what the mouse does.
  std::vector<int> codes;
  static std::vector<int>* heard;
  heard = &codes;
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, (LONG_PTR)+[](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
    if (m == WM_VSCROLL) heard->push_back(LOWORD(w));
    return FALSE;
  });
  RECT r;
  GetClientRect(bar, &r);
  Click(bar, r.right / 2, 2);
  Click(bar, r.right / 2, r.bottom - 2);
  Pump(dialog);
  EXPECT_EQ(codes, (std::vector<int>{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL}));
}

}  // namespace
