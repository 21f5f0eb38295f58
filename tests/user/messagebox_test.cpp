// Message boxes answer by policy and are recorded, with the owner they take.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "user/dialog_template_writer.h"

namespace {

TEST(MessageBox, DefaultPolicyPressesTheDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONHAND, IDOK},        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},   {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_RETRYCANCEL, IDRETRY},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // no third button: the first
  };
  PelkoSetMessageBoxPolicy(nullptr);
  for (auto& c : cases) EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", c.type), c.answer) << std::hex << c.type;
}

TEST(MessageBox, PolicyAnswersAndHistoryRecords) {
  PelkoClearMessageBoxHistory();
  PelkoSetMessageBoxPolicy([](const PelkoMessageBoxRecord& box) { return box.text == u"Stop?" ? IDNO : IDOK; });
  EXPECT_EQ(MessageBoxW(nullptr, u"Stop?", u"Pelko", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Fail to get Lock.", u"ZVN", MB_OK), IDOK);
  auto history = PelkoMessageBoxHistory();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].caption, u"Pelko");
  EXPECT_EQ(history[0].answer, IDNO);
  EXPECT_EQ(history[1].text, u"Fail to get Lock.");
  EXPECT_EQ(history[1].caption, u"ZVN");
  PelkoSetMessageBoxPolicy(nullptr);
  EXPECT_EQ(MessageBoxW(nullptr, u"x", nullptr, 0x0F), 0);  // no such box type
}

// The windows of the owner table: a main window with a control, a panel it
// owns (as full screen's), and a modal dialog over one of them.
struct Desk {
  HWND main = nullptr, control = nullptr, panel = nullptr, dialog = nullptr;
  HWND Named(const std::string& name) const {
    if (name == "main") return main;
    if (name == "control") return control;
    if (name == "panel") return panel;
    if (name == "dialog") return dialog;
    return nullptr;
  }
  std::string NameOf(HWND window) const {
    for (const char* name : {"main", "control", "panel", "dialog"})
      if (window != nullptr && window == Named(name)) return name;
    return window == nullptr ? "none" : "another";
  }
};

struct OwnerRow {
  int line;
  std::string dialogOver;  // the modal dialog's owner; none runs when empty
  bool mainHeldOff;        // the program disabled the main window itself
  std::string asked;       // the owner the program gives the box
  std::string owner;       // the owner the box takes
  bool mainEnabled, panelEnabled;  // while the box is asked for
};
#define ROW(...) OwnerRow{__LINE__, __VA_ARGS__}

struct Asked {
  Desk* desk;
  const OwnerRow* row;
  std::string owner;
  bool mainEnabled = false, panelEnabled = false;
};

void AskForTheBox(Asked& asked) {
  PelkoSetMessageBoxPolicy([&](const PelkoMessageBoxRecord& box) {
    asked.owner = asked.desk->NameOf(box.owner);
    asked.mainEnabled = IsWindowEnabled(asked.desk->main) != FALSE;
    asked.panelEnabled = IsWindowEnabled(asked.desk->panel) != FALSE;
    return IDOK;
  });
  MessageBoxW(asked.desk->Named(asked.row->asked), u"本文", u"Pelko", MB_OK);
  PelkoSetMessageBoxPolicy(nullptr);
}

INT_PTR CALLBACK AskingDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    PostMessageW(dialog, WM_APP, 0, 0);  // asked once the dialog's loop runs
    return TRUE;
  }
  if (message != WM_APP) return FALSE;
  auto* asked = reinterpret_cast<Asked*>(GetWindowLongPtrW(dialog, DWLP_USER));
  asked->desk->dialog = dialog;
  AskForTheBox(*asked);
  EndDialog(dialog, IDOK);
  return TRUE;
}

// The dialog manager makes a child's top-level window the owner; the
// framework's modal loops hold off the top of the owner's chain as well, and
// the other windows that top owns (the panel). A box asked for over a window
// a modal loop holds off belongs to the modal window in front of it, so that
// it lies above that window and a click there does not bury it.
TEST(MessageBox, TakesTheOwnerInFrontOfTheOneAskedFor) {
  const OwnerRow rows[] = {
      ROW("", false, "", "none", true, true),
      ROW("", false, "control", "main", true, true),
      ROW("", false, "panel", "panel", true, true),
      ROW("", true, "main", "main", false, true),
      ROW("main", false, "main", "dialog", false, false),
      ROW("main", false, "control", "dialog", false, false),
      ROW("main", false, "panel", "dialog", false, false),
      ROW("panel", false, "panel", "dialog", false, false),
      ROW("panel", false, "main", "dialog", false, false),
      ROW("main", false, "dialog", "dialog", false, false),
  };
  pelko::user::DialogTemplateWriter t;
  t.Header(0, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 100, 40, u"dialog", 9, u"MS PGothic");
  for (const OwnerRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    Desk desk;
    desk.main = CreateWindowExW(0, u"Static", u"main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    desk.control = CreateWindowExW(0, u"Static", u"control", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, desk.main,
                                   nullptr, nullptr, nullptr);
    desk.panel = CreateWindowExW(0, u"Static", u"panel", WS_POPUP | WS_VISIBLE, 0, 150, 300, 50, desk.main, nullptr,
                                 nullptr, nullptr);
    if (row.mainHeldOff) EnableWindow(desk.main, FALSE);
    Asked asked{&desk, &row};
    if (row.dialogOver.empty())
      AskForTheBox(asked);
    else
      DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.bytes().data()),
                              desk.Named(row.dialogOver), AskingDialogProc, reinterpret_cast<LPARAM>(&asked));
    EXPECT_EQ(asked.owner, row.owner);
    EXPECT_EQ(asked.mainEnabled, row.mainEnabled) << "main window";
    EXPECT_EQ(asked.panelEnabled, row.panelEnabled) << "panel";
    EXPECT_EQ(IsWindowEnabled(desk.main) != FALSE, !row.mainHeldOff) << "the main window after the dialog";
    EXPECT_TRUE(IsWindowEnabled(desk.panel)) << "the panel after the dialog";
    DestroyWindow(desk.main);
  }
}

}  // namespace
