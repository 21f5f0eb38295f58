// The dialog manager's keyboard interface, key sequences against the focus
// and the notifications they give; WM_CLOSE and modal dialogs.
#include "dialog_test_support.h"
#include "dialogs_test_ids.h"

namespace {

struct Key {
  UINT key;
  std::vector<UINT> held = {};
};

struct KeyRow {
  int line;
  std::vector<Key> keys;
  int focus;
  std::vector<Notification> heard;
};
#define ROW(...) KeyRow{__LINE__, __VA_ARGS__}

constexpr UINT kShift = VK_LSHIFT;
constexpr UINT kAlt = VK_LMENU;

class DialogKeyboard : public DialogTest {};

TEST_F(DialogKeyboard, TabGroupsDefaultEscapeAndMnemonics) {
  const std::vector<KeyRow> rows = {
      ROW({}, IDC_ALPHA, {}),
      ROW({{VK_TAB}}, IDC_CHECK, {}),
      ROW({{VK_TAB}, {VK_TAB}}, IDC_PUSH, {}),
      // The disabled button is passed over.
      ROW({{VK_TAB}, {VK_TAB}, {VK_TAB}}, IDOK, {}),
      ROW({{VK_TAB, {kShift}}}, IDCANCEL, {}),
      ROW({{VK_TAB}, {VK_TAB}, {VK_TAB}, {VK_TAB}, {VK_TAB}}, IDC_ALPHA, {}),
      // Arrows stay within the group and check the radio button they reach.
      ROW({{VK_DOWN}}, IDC_BETA, {{IDC_BETA, BN_CLICKED}}),
      ROW({{VK_UP}}, IDC_GAMMA, {{IDC_GAMMA, BN_CLICKED}}),
      ROW({{VK_DOWN}, {VK_DOWN}, {VK_DOWN}}, IDC_ALPHA,
          {{IDC_BETA, BN_CLICKED}, {IDC_GAMMA, BN_CLICKED}, {IDC_ALPHA, BN_CLICKED}}),
      // The checked radio button is the group's tab stop.
      ROW({{VK_DOWN}, {VK_TAB}, {VK_TAB, {kShift}}}, IDC_BETA, {{IDC_BETA, BN_CLICKED}}),
      // Enter presses the default button, or the push button that has the
      // focus; OK and Cancel end the dialog, which hides it (no focus left).
      ROW({{VK_RETURN}}, 0, {{IDOK, BN_CLICKED}}),
      ROW({{VK_TAB}, {VK_TAB}, {VK_RETURN}}, IDC_PUSH, {{IDC_PUSH, BN_CLICKED}}),
      ROW({{VK_ESCAPE}}, 0, {{IDCANCEL, BN_CLICKED}}),
      ROW({{VK_TAB}, {VK_SPACE}}, IDC_CHECK, {{IDC_CHECK, BN_CLICKED}}),
      // Mnemonics: a check box is focused and clicked, a push button clicked
      // where the focus is, a label hands the focus on; Alt works everywhere.
      ROW({{'C'}}, IDC_CHECK, {{IDC_CHECK, BN_CLICKED}}),
      ROW({{'P'}}, IDC_ALPHA, {{IDC_PUSH, BN_CLICKED}}),
      ROW({{'L'}}, IDC_PUSH, {}),
      ROW({{'G', {kAlt}}}, IDC_GAMMA, {{IDC_GAMMA, BN_CLICKED}}),
      ROW({{'O', {kAlt}}}, 0, {{IDOK, BN_CLICKED}}),
      ROW({{'Z'}}, IDC_ALPHA, {}),
  };
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_KEYS), nullptr, RecordingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    Pump(dialog);
    Notifications().clear();
    for (const Key& k : row.keys) {
      Tap(k.key, k.held);
      Pump(dialog);
    }
    EXPECT_EQ(FocusedId(), row.focus);
    EXPECT_EQ(Notifications(), row.heard);
    DestroyWindow(dialog);
    Pump();
  }
}

TEST_F(DialogKeyboard, SetDefIdMovesTheDefaultThatEnterPicks) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_KEYS), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  Pump(dialog);
  SendMessageW(dialog, DM_SETDEFID, IDC_PUSH, 0);
  EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), IDC_PUSH);
  // The look moves along: the old default is a plain button again.
  EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDC_PUSH), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  Notifications().clear();
  Tap(VK_RETURN);
  Pump(dialog);
  EXPECT_EQ(Notifications(), (std::vector<Notification>{{IDC_PUSH, BN_CLICKED}}));
  DestroyWindow(dialog);
  Pump();
}

TEST_F(DialogKeyboard, CheckedStateFollowsTheKeys) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_KEYS), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  Pump(dialog);
  Tap(VK_DOWN);
  Tap('C');
  Pump(dialog);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_ALPHA), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_BETA), (UINT)BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CHECK), (UINT)BST_CHECKED);
  CheckRadioButton(dialog, IDC_ALPHA, IDC_GAMMA, IDC_GAMMA);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_BETA), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_GAMMA), (UINT)BST_CHECKED);
}

TEST_F(DialogKeyboard, NestedPageLendsItsControlsToTheTabOrder) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_NESTED), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND page = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_PAGE), dialog, nullptr, 0);
  ASSERT_NE(page, nullptr);
  // The page sits between the first button and OK in the dialog's order.
  SetWindowPos(page, GetDlgItem(dialog, IDC_PUSH), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(dialog, SW_SHOW);
  SetFocus(GetDlgItem(dialog, IDC_PUSH));
  std::vector<int> order;
  for (int i = 0; i < 4; ++i) {
    Tap(VK_TAB);
    Pump(dialog);
    order.push_back(FocusedId());
  }
  EXPECT_EQ(order, (std::vector<int>{IDC_INNER1, IDC_INNER2, IDOK, IDC_PUSH}));
}

TEST_F(DialogKeyboard, CloseCancelsOnlyWhileCancelIsEnabled) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_NOCANCEL), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  Tap(VK_ESCAPE);
  Pump(dialog);
  EXPECT_TRUE(Notifications().empty());
  EnableWindow(GetDlgItem(dialog, IDCANCEL), TRUE);
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  Pump(dialog);
  EXPECT_EQ(Notifications(), (std::vector<Notification>{{IDCANCEL, BN_CLICKED}}));
}

// A modal dialog that, once running, shows a message box and then ends
// itself with Enter.
constexpr UINT kRunTest = WM_APP + 1;
HWND g_modalOwner = nullptr;
bool g_ownerDisabledInside = false;
int g_boxAnswer = 0;

INT_PTR CALLBACK NestingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    PostMessageW(dialog, kRunTest, 0, 0);
    return TRUE;
  }
  if (message == kRunTest) {
    g_ownerDisabledInside = !IsWindowEnabled(g_modalOwner);
    g_boxAnswer = MessageBoxW(dialog, u"Over the dialog", u"Nested", MB_YESNO | MB_DEFBUTTON2);
    Tap(VK_RETURN);
    return TRUE;
  }
  return RecordingDialogProc(dialog, message, wParam, lParam);
}

TEST_F(DialogKeyboard, ModalDialogDisablesItsOwnerAndReturnsTheEndResult) {
  g_modalOwner = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                 nullptr);
  PelkoClearMessageBoxHistory();
  const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_KEYS), g_modalOwner, NestingProc, 0);
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(g_ownerDisabledInside);
  EXPECT_TRUE(IsWindowEnabled(g_modalOwner));
  EXPECT_EQ(g_boxAnswer, IDNO);
  ASSERT_EQ(PelkoMessageBoxHistory().size(), 1u);
  EXPECT_EQ(PelkoMessageBoxHistory()[0].text, u"Over the dialog");
  // The dialog is gone once its loop ends.
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, u"#32770", nullptr), nullptr);
}

}  // namespace
