#include "options_fixture.h"

#include "ThreadFont.h"
#include "commdlg/choose_color.h"
#include "shell/browsefolder.h"
#include "user/input_injection.h"

namespace options_test {

const CFontTable& ReadyFonts() {
  static CFontTable* fonts = [] {
    auto* made = new CFontTable;
    CThreadFont lister(made);
    lister.Run();
    return made;
  }();
  return *fonts;
}

CString WinPathOf(const std::string& nativePath) {
  CString path(u"C:");
  for (char c : nativePath) path.AppendChar(c == '/' ? u'\\' : (WCHAR)(unsigned char)c);
  return path;
}

void OptionsTest::SetUp() {
  OptionsApp();
  ClearOptionsProfile();
  PelkoSetChooseColorPolicy(nullptr);
  PelkoSetBrowseFolderPolicy(nullptr);
}

void OptionsTest::TearDown() {
  PelkoSetChooseColorPolicy(nullptr);
  PelkoSetBrowseFolderPolicy(nullptr);
  // A key let go after the sheet ended reaches no window: let go of everything here.
  for (UINT key : {VK_LMENU, VK_RMENU, VK_LCONTROL, VK_RCONTROL, VK_LSHIFT, VK_RSHIFT})
    PelkoInjectKey(key, 0, FALSE, 0);
  RunQueue();
}

INT_PTR OptionsTest::RunSheet(COptionSheet& sheet, std::function<void()> steps) {
  m_main.RunSoon([&sheet, steps] {
    ASSERT_NE(sheet.m_hWnd, nullptr);
    // Every sheet, the first of the program included, can be found by its class.
    EXPECT_EQ(::FindWindowW(OPTION_WINDOW_CLASS, nullptr), sheet.m_hWnd);
    RunQueue();
    steps();
    // Steps that did not close the sheet leave it by Cancel.
    if (sheet.m_hWnd != nullptr) ::SendMessageW(sheet.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  return sheet.DoModal();
}

HWND OptionsTest::ShowPage(COptionSheet& sheet, int index) {
  CTabCtrl* tabs = sheet.GetTabControl();
  RECT r;
  tabs->GetItemRect(index, &r);
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(tabs->m_hWnd, &at);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, at.x, at.y);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, at.x, at.y);
  RunQueue();
  EXPECT_EQ(sheet.GetActiveIndex(), index);
  return sheet.GetPage(index)->m_hWnd;
}

void OptionsTest::PressButton(COptionSheet& sheet, int id) { ClickControl(sheet.m_hWnd, id); }

}  // namespace options_test
