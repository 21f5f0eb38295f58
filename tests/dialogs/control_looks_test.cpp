// Each standard control side by side in its states: enabled, disabled,
// focused and, where a control can be, pressed. One picture per control.
#include "commctrl/common_controls.h"
#include "commctrl/progress.h"
#include "dialog_test_support.h"

namespace {

struct LookRow {
  int line;
  const char16_t* className;
  const char16_t* text;
  DWORD style;
  int width;
  int height;
  bool pressable;
  const char* golden;
};
// __LINE__ fills the first field, so a failing row is named by its own source line; the arguments
// follow the remaining fields in order.
#define ROW(...) LookRow{__LINE__, __VA_ARGS__}

const LookRow kLooks[] = {
    ROW(u"Button", u"押す", BS_PUSHBUTTON | WS_TABSTOP, 60, 22, true, "look_push_button"),
    ROW(u"Button", u"チェック", BS_AUTOCHECKBOX | WS_TABSTOP, 80, 18, true, "look_check_box"),
    ROW(u"Button", u"ラジオ", BS_AUTORADIOBUTTON | WS_TABSTOP, 80, 18, true, "look_radio_button"),
    ROW(u"Edit", u"文字 text", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 80, 22, false, "look_edit"),
    ROW(u"ListBox", nullptr, WS_BORDER | LBS_NOTIFY | WS_TABSTOP, 80, 50, false, "look_list_box"),
    ROW(u"ComboBox", nullptr, CBS_DROPDOWNLIST | WS_TABSTOP, 80, 100, false, "look_combo_box"),
    ROW(u"ScrollBar", nullptr, SBS_HORZ | WS_TABSTOP, 80, 17, false, "look_scroll_bar"),
    ROW(u"Static", u"ラベル Label", SS_LEFT, 80, 18, false, "look_static"),
    ROW(u"Button", u"グループ", BS_GROUPBOX, 80, 40, false, "look_group_box"),
    ROW(u"msctls_progress32", nullptr, 0, 80, 18, false, "look_progress_bar"),
};

// Gives the control something to show: items, a position, a selection.
void Fill(HWND control, const LookRow& row) {
  // A u16string makes the comparisons below go by characters; className alone would compare
  // pointers.
  const std::u16string name = row.className;
  if (name == u"ListBox" || name == u"ComboBox") {
    const bool list = name == u"ListBox";
    for (const char16_t* item : {u"一", u"二", u"三"})
      SendMessageW(control, list ? LB_ADDSTRING : CB_ADDSTRING, 0, (LPARAM)item);
    // Index 1 is the middle item, so in the list box the selection shows between two plain rows.
    SendMessageW(control, list ? LB_SETCURSEL : CB_SETCURSEL, 1, 0);
  } else if (name == u"ScrollBar") {
    SetScrollRange(control, SB_CTL, 0, 10, FALSE);
    SetScrollPos(control, SB_CTL, 4, TRUE);
  } else if (name == u"msctls_progress32") {
    SendMessageW(control, PBM_SETPOS, 40, 0);
  } else if (name == u"Button" && ((row.style & BS_TYPEMASK) == BS_AUTOCHECKBOX || (row.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)) {
    // Button types are numbers within BS_TYPEMASK, not separate bits, hence the masked comparison;
    // push buttons and group boxes have no check to set.
    SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
  }
}

class ControlLooks : public DialogTest {};

TEST_F(ControlLooks, EachControlInEachState) {
  InitCommonControls();
  for (const LookRow& row : kLooks) {
    SCOPED_TRACE(::testing::Message() << "row at line " << row.line << " (" << row.golden << ")");
    // The columns are enabled, disabled, focused and, for pressable rows, pressed; controls[] uses
    // the same indexes.
    const int states = row.pressable ? 4 : 3;
    // Each column takes the control's width and an 8 pixel gap, after a left margin of 4: four
    // push buttons 60 wide need 4 * 68 + 4 = 276 and start at 4, 72, 140 and 208.
    HWND sheet = CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 10, 10, states * (row.width + 8) + 4,
                                 row.height + 8, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sheet, nullptr);
    HWND controls[4] = {};
    for (int s = 0; s < states; ++s) {
      controls[s] = CreateWindowExW(0, row.className, row.text, WS_CHILD | WS_VISIBLE | row.style,
                                    4 + s * (row.width + 8), 4, row.width, row.height, sheet,
                                    (HMENU)(INT_PTR)(100 + s), nullptr, nullptr);
      ASSERT_NE(controls[s], nullptr);
      // Each column gets the same content, so the columns differ by state alone.
      Fill(controls[s], row);
    }
    EnableWindow(controls[1], FALSE);
    SetActiveWindow(sheet);
    SetFocus(controls[2]);
    // A button lets go when it loses the focus, so the pressed one is pressed last.
    if (row.pressable) SendMessageW(controls[3], BM_SETSTATE, TRUE, 0);
    Pump();
    // BM_SETSTATE presses the fourth button without moving the focus, so the third control must
    // still hold it.
    EXPECT_EQ(GetFocus(), controls[2]);
    ExpectLooksLike(sheet, row.golden);
    DestroyWindow(sheet);
    Pump();
  }
}

}  // namespace
