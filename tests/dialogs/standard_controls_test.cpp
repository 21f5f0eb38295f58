// Buttons and statics under the mouse and keys: the notifications and the
// state each sequence leaves; and what they look like.
#include "dialog_test_support.h"
#include "dialogs_test_ids.h"

namespace {

// Each value picks one input sequence in Perform.
enum class Act { Click, PressLeaveRelease, Space, BmClick, ClickTwice };

// One row of the table test: the control to use, what to do to it, and what must follow. The
// notifications are compared as a whole list, so order and number count, and an empty list means
// that none may arrive.
struct ControlRow {
  int line;
  int id;
  Act act;
  std::vector<Notification> heard;
  int checked;  // -1: not a check box
};
// __LINE__ expands where the row is written, so a failing row's trace names its place in the
// table. The variadic form lets the commas inside the braced notification list through.
#define ROW(...) ControlRow{__LINE__, __VA_ARGS__}

// The result is in screen coordinates, as GetWindowRect gives them. Halves are dropped: edges 10
// and 35 give 22.
POINT CenterOnScreen(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Plays one act on the control, then pumps once for all cases, so the caller can read
// notifications and state straight after it returns.
void Perform(HWND dialog, HWND control, Act act) {
  const POINT at = CenterOnScreen(control);
  switch (act) {
    case Act::ClickTwice:
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, at.x, at.y);
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, at.x, at.y);
      // The first click is handled before the wait begins, so the two clicks stay apart.
      Pump(dialog);
      Sleep(GetDoubleClickTime() + 50);  // two clicks, not a double click
      [[fallthrough]];
    case Act::Click:
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, at.x, at.y);
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, at.x, at.y);
      break;
    case Act::PressLeaveRelease:
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, at.x, at.y);
      // The release must fall outside the control, which holds while it reaches less than 300
      // pixels right of or below its centre.
      PelkoInjectMouseMove(at.x + 300, at.y + 300);
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, at.x + 300, at.y + 300);
      break;
    case Act::Space:
      // Keys go to the window with the focus, so the control needs it before the tap.
      SetFocus(control);
      Tap(VK_SPACE);
      break;
    case Act::BmClick: SendMessageW(control, BM_CLICK, 0, 0); break;
  }
  Pump(dialog);
}

// Paints the owner-drawn button itself and hands every other message to RecordingDialogProc. Red
// for pressed and green for released make the state visible in the compared pictures.
INT_PTR CALLBACK LooksProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    auto* item = (LPDRAWITEMSTRUCT)lParam;
    HBRUSH brush = CreateSolidBrush((item->itemState & ODS_SELECTED) ? RGB(200, 0, 0) : RGB(0, 160, 0));
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
    if (item->itemState & ODS_FOCUS) {
      // Shrinks a copy by 3 pixels on each side, leaving the caller's rectangle as it was.
      RECT focus = item->rcItem;
      InflateRect(&focus, -3, -3);
      DrawFocusRect(item->hDC, &focus);
    }
    return TRUE;
  }
  return RecordingDialogProc(dialog, message, wParam, lParam);
}

class StandardControls : public DialogTest {};

TEST_F(StandardControls, MouseAndKeySequencesAgainstNotificationsAndState) {
  const std::vector<ControlRow> rows = {
      ROW(IDC_PUSH, Act::Click, {{IDC_PUSH, BN_CLICKED}}, -1),
      // Leaving the button before letting go is no click.
      ROW(IDC_PUSH, Act::PressLeaveRelease, {}, -1),
      ROW(IDC_PUSH, Act::Space, {{IDC_PUSH, BN_CLICKED}}, -1),
      ROW(IDC_PUSH, Act::BmClick, {{IDC_PUSH, BN_CLICKED}}, -1),
      ROW(IDC_OFF, Act::Click, {}, -1),
      ROW(IDC_OFF, Act::BmClick, {}, -1),
      ROW(IDC_CHECK, Act::Click, {{IDC_CHECK, BN_CLICKED}}, BST_CHECKED),
      ROW(IDC_CHECK, Act::ClickTwice, {{IDC_CHECK, BN_CLICKED}, {IDC_CHECK, BN_CLICKED}}, BST_UNCHECKED),
      ROW(IDC_CHECK, Act::Space, {{IDC_CHECK, BN_CLICKED}}, BST_CHECKED),
      ROW(IDC_CHECK, Act::PressLeaveRelease, {}, BST_UNCHECKED),
      ROW(IDC_ALPHA, Act::ClickTwice, {{IDC_ALPHA, BN_CLICKED}, {IDC_ALPHA, BN_CLICKED}}, BST_CHECKED),
      ROW(IDC_OWNER, Act::Click, {{IDC_OWNER, BN_CLICKED}}, -1),
      // Group boxes and plain statics let the mouse through to the dialog.
      ROW(IDC_GROUP, Act::Click, {}, -1),
      ROW(IDC_LABEL, Act::Click, {}, -1),
  };
  // Every row gets a new dialog, so no check state carries over. IDC_CHECK starts unchecked: one
  // click leaves it checked, two leave it unchecked again.
  for (const ControlRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_LOOKS), nullptr, LooksProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    Pump(dialog);
    // Drops whatever creating and showing the dialog recorded, so only the act's notifications are
    // compared.
    Notifications().clear();
    HWND control = GetDlgItem(dialog, row.id);
    Perform(dialog, control, row.act);
    EXPECT_EQ(Notifications(), row.heard);
    if (row.checked >= 0) {
      EXPECT_EQ((int)SendMessageW(control, BM_GETCHECK, 0, 0), row.checked);
    }
    // Holds for every row, also where the mouse was released away from the button: nothing may
    // stay pressed.
    EXPECT_EQ(SendMessageW(control, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    DestroyWindow(dialog);
    Pump();
  }
}

TEST_F(StandardControls, NotifyingStaticTakesClicksAndDoubleClicks) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_MFC), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  Pump(dialog);
  HWND notify = GetDlgItem(dialog, IDC_NOTIFY);
  const POINT at = CenterOnScreen(notify);
  EXPECT_EQ(SendMessageW(notify, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), HTCLIENT);
  // With no wait between them, unlike Act::ClickTwice, the second press counts as a double click
  // and gives STN_DBLCLK instead of another STN_CLICKED.
  for (int i = 0; i < 2; ++i) {
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, at.x, at.y);
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, at.x, at.y);
  }
  Pump(dialog);
  EXPECT_EQ(Notifications(), (std::vector<Notification>{{IDC_NOTIFY, STN_CLICKED}, {IDC_NOTIFY, STN_DBLCLK}}));
  // Without SS_NOTIFY the mouse goes through to the dialog.
  EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_LABEL, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), HTTRANSPARENT);
}

TEST_F(StandardControls, LookOfButtonsAndStatics) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_LOOKS), nullptr, LooksProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  Pump(dialog);
  ExpectLooksLike(dialog, "controls_rest");
  // Pressed push button, checked boxes, focus on the owner-drawn button.
  CheckDlgButton(dialog, IDC_CHECK, BST_CHECKED);
  CheckDlgButton(dialog, IDC_ALPHA, BST_CHECKED);
  // TRUE in lParam says that wParam is a window handle; with FALSE it would only choose the next
  // or previous control.
  SendMessageW(dialog, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dialog, IDC_OWNER), TRUE);
  // BM_SETSTATE changes only the pressed look and clicks nothing; LooksProc then fills the button
  // red.
  SendDlgItemMessageW(dialog, IDC_OWNER, BM_SETSTATE, TRUE, 0);
  // Losing the focus lets a button up, so this one is pressed last.
  SendDlgItemMessageW(dialog, IDC_PUSH, BM_SETSTATE, TRUE, 0);
  Pump(dialog);
  ExpectLooksLike(dialog, "controls_pressed");
}

}  // namespace
