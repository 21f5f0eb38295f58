// CPropertySheet with four pages: pages are made when first shown, a change
// enables Apply, OK and Apply reach only the pages shown, Cancel saves
// nothing, Ctrl+Tab and the tabs move between pages, a page whose data do
// not validate keeps the sheet where it is, and the tabs painting again
// never wipe the page off their display area.
#include <afxcmn.h>
#include <afxdlgs.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs_test_ids.h"
#include "display/framebuffer.h"

namespace {

constexpr UINT kAct = WM_APP + 9;

class CLoggingPage : public CPropertyPage {
 public:
  CLoggingPage(UINT nIDTemplate, int index, std::vector<std::string>& log)
      : CPropertyPage(nIDTemplate), m_index(index), m_log(log) {}
  int m_value = 0;
  int m_check = 0;
  int m_saved = -1;
  bool m_refuseLeave = false;
  bool m_refuseCancel = false;

  BOOL OnSetActive() override {
    Log("set");
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    Log("kill");
    return m_refuseLeave ? FALSE : CPropertyPage::OnKillActive();
  }
  BOOL OnApply() override {
    Log("apply");
    m_saved = m_value;
    return CPropertyPage::OnApply();
  }
  void OnReset() override {
    Log("reset");
    CPropertyPage::OnReset();
  }
  BOOL OnQueryCancel() override {
    Log("query");
    return !m_refuseCancel;
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_PAGE_VALUE, m_value);
    DDX_Check(pDX, IDC_PAGE_CHECK, m_check);
  }
  void OnValueChanged() { SetModified(); }
  DECLARE_MESSAGE_MAP()

 private:
  void Log(const char* what) { m_log.push_back(what + std::string(" ") + std::to_string(m_index)); }
  int m_index;
  std::vector<std::string>& m_log;
};

BEGIN_MESSAGE_MAP(CLoggingPage, CPropertyPage)
  ON_EN_CHANGE(IDC_PAGE_VALUE, OnValueChanged)
END_MESSAGE_MAP()

class CTestSheet : public CPropertySheet {
 public:
  explicit CTestSheet(UINT start = 0) : CPropertySheet(u"オプション", nullptr, start) {
    for (CLoggingPage* page : Pages()) AddPage(page);
  }
  std::vector<std::string> m_log;
  CLoggingPage m_page1{IDD_SHEET_PAGE1, 1, m_log}, m_page2{IDD_SHEET_PAGE2, 2, m_log},
      m_page3{IDD_SHEET_PAGE3, 3, m_log}, m_page4{IDD_SHEET_PAGE4, 4, m_log};
  std::function<void(CTestSheet&)> m_act;
  int m_activeWhenDestroyed = -1;

  std::vector<CLoggingPage*> Pages() { return {&m_page1, &m_page2, &m_page3, &m_page4}; }
  HWND Apply() const { return ::GetDlgItem(m_hWnd, ID_APPLY_NOW); }
  // The modal loop's own steps: the windows' pre-translation, then the sheet's keys.
  void Run() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (PelkoMfcPreTranslateModal(&msg, nullptr) || IsDialogMessageW(m_hWnd, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  void TypeValue(CLoggingPage& page, const std::u16string& text) {
    HWND edit = ::GetDlgItem(page.m_hWnd, IDC_PAGE_VALUE);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(text);
    Run();
  }
  void ClickTab(int index) {
    RECT r;
    GetTabControl()->GetItemRect(index, &r);
    Click(GetTabControl()->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Run();
  }
  void Keys(UINT key, const std::vector<UINT>& held) {
    Tap(key, held);
    Run();
  }

  BOOL DestroyWindow() override {
    m_activeWhenDestroyed = GetActiveIndex();
    return CPropertySheet::DestroyWindow();
  }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    CPropertySheet::PreCreateWindow(cs);
    cs.lpszClass = u"SheetWindow_Test";
    return TRUE;
  }
  BOOL OnInitDialog() override {
    if (m_act) PostMessage(kAct);
    return CPropertySheet::OnInitDialog();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kAct) {
      m_act(*this);
      return 0;
    }
    return CPropertySheet::WindowProc(message, wParam, lParam);
  }
};

class PropertySheet : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The sheet's class is a copy of the dialog class, as the player makes its option sheet's.
    WNDCLASSEXW dialogClass{sizeof dialogClass};
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"#32770", &dialogClass));
    dialogClass.lpszClassName = u"SheetWindow_Test";
    RegisterClassExW(&dialogClass);
  }
};

using Log = std::vector<std::string>;

TEST_F(PropertySheet, ApplyFollowsChangesAndOkReachesOnlyThePagesShown) {
  CTestSheet sheet;
  sheet.m_act = [](CTestSheet& s) {
    char16_t className[64] = {};
    GetClassNameW(s.m_hWnd, className, 64);
    EXPECT_EQ(std::u16string(className), u"SheetWindow_Test");
    EXPECT_EQ(s.GetTabControl()->GetItemCount(), 4);
    EXPECT_EQ(s.GetActiveIndex(), 0);
    EXPECT_EQ(s.m_page2.m_hWnd, nullptr);  // not made until shown
    EXPECT_FALSE(IsWindowEnabled(s.Apply()));
    ExpectLooksLike(s.m_hWnd, "property_sheet");

    s.TypeValue(s.m_page1, u"5");
    EXPECT_TRUE(IsWindowEnabled(s.Apply()));
    Click(s.Apply(), 4, 4);
    s.Run();
    EXPECT_FALSE(IsWindowEnabled(s.Apply()));
    EXPECT_EQ(s.m_page1.m_saved, 5);

    s.Keys(VK_TAB, {VK_CONTROL});              // 0 -> 1
    s.Keys(VK_TAB, {VK_CONTROL, VK_SHIFT});    // 1 -> 0
    s.ClickTab(3);                             // 0 -> 3
    EXPECT_EQ(s.GetActiveIndex(), 3);
    EXPECT_EQ(s.m_page3.m_hWnd, nullptr);
    s.TypeValue(s.m_page4, u"8");
    Tap(VK_RETURN);
  };
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(sheet.m_log, (Log{"set 1", "kill 1", "apply 1",                 // Apply
                              "kill 1", "set 2", "kill 2", "set 1", "kill 1", "set 4",  // moves
                              "kill 4", "apply 1", "apply 2", "apply 4"}));           // OK
  EXPECT_EQ(sheet.m_page4.m_saved, 8);
  EXPECT_EQ(sheet.m_page3.m_saved, -1);
  EXPECT_EQ(sheet.m_activeWhenDestroyed, 3);
  EXPECT_EQ(sheet.m_hWnd, nullptr);

  // Opened again, the sheet shows the page it closed on.
  sheet.m_log.clear();
  sheet.m_act = [](CTestSheet& s) {
    EXPECT_EQ(s.GetActiveIndex(), 3);
    EXPECT_EQ(s.m_page1.m_hWnd, nullptr);
    Tap(VK_ESCAPE);
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(sheet.m_log, (Log{"set 4", "query 4", "reset 4"}));
}

TEST_F(PropertySheet, CancelSavesNothing) {
  CTestSheet sheet(2);
  sheet.m_act = [](CTestSheet& s) {
    s.TypeValue(s.m_page3, u"9");
    EXPECT_TRUE(IsWindowEnabled(s.Apply()));
    s.Keys(VK_NEXT, {VK_CONTROL});  // 2 -> 3
    SendMessageW(s.m_hWnd, WM_CLOSE, 0, 0);
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(sheet.m_log, (Log{"set 3", "kill 3", "set 4", "query 4", "reset 3", "reset 4"}));
  for (CLoggingPage* page : sheet.Pages()) EXPECT_EQ(page->m_saved, -1);
}

TEST_F(PropertySheet, CancelAsksThePageShownWhichMayKeepTheSheetOpen) {
  CTestSheet sheet(1);
  sheet.m_act = [](CTestSheet& s) {
    s.m_page2.m_refuseCancel = true;
    s.Keys(VK_ESCAPE, {});
    SendMessageW(s.m_hWnd, WM_CLOSE, 0, 0);
    s.Run();
    EXPECT_TRUE(IsWindowVisible(s.m_hWnd));
    s.m_page2.m_refuseCancel = false;
    Tap(VK_ESCAPE);
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(sheet.m_log, (Log{"set 2", "query 2", "query 2", "query 2", "reset 2"}));
}

TEST_F(PropertySheet, AModelessSheetRunsBesideItsOwnerAndEndsItsWindowAtOk) {
  HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                               nullptr);
  CWnd ownerWnd;
  ownerWnd.Attach(owner);
  CTestSheet sheet;
  ASSERT_TRUE(sheet.Create(&ownerWnd));
  ASSERT_NE(sheet.m_hWnd, nullptr);
  EXPECT_TRUE(IsWindowVisible(sheet.m_hWnd));
  EXPECT_TRUE(IsWindowEnabled(owner));  // nothing is disabled for it
  EXPECT_EQ(GetParent(sheet.m_hWnd), owner);
  EXPECT_FALSE(sheet.Create(&ownerWnd));  // one window at a time

  // The program's own loop hands the messages to the sheet first.
  const auto loop = [&] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (sheet.m_hWnd && sheet.PreTranslateMessage(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  };
  HWND edit = ::GetDlgItem(sheet.m_page1.m_hWnd, IDC_PAGE_VALUE);
  ::SetFocus(edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  Type(u"6");
  loop();
  EXPECT_TRUE(IsWindowEnabled(sheet.Apply()));
  Tap(VK_TAB, {VK_CONTROL});
  loop();
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  Tap(VK_RETURN);  // the dialog keys: OK
  loop();
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  EXPECT_EQ(sheet.m_page1.m_saved, 6);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_EQ(sheet.m_log, (Log{"set 1", "kill 1", "set 2", "kill 2", "apply 1", "apply 2"}));
  ownerWnd.Detach();
  DestroyWindow(owner);
}

TEST_F(PropertySheet, APageThatDoesNotValidateKeepsTheSheetWhereItIs) {
  CTestSheet sheet;
  sheet.m_act = [](CTestSheet& s) {
    s.m_page1.m_refuseLeave = true;
    s.Keys(VK_TAB, {VK_CONTROL});
    s.ClickTab(2);
    EXPECT_EQ(s.GetActiveIndex(), 0);
    EXPECT_EQ(s.GetTabControl()->GetCurSel(), 0);
    s.Keys(VK_RETURN, {});
    EXPECT_TRUE(IsWindowVisible(s.m_hWnd));
    s.m_page1.m_refuseLeave = false;
    Tap(VK_RETURN);
  };
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(sheet.m_log, (Log{"set 1", "kill 1", "kill 1", "kill 1", "kill 1", "apply 1"}));
}

// The sheet's pixels over a window, row by row, but those of `skip`.
std::vector<DWORD> PixelsOver(HWND sheet, HWND window, HWND skip) {
  RECT frame{}, area{}, left{};
  GetWindowRect(sheet, &frame);
  GetWindowRect(window, &area);
  GetWindowRect(skip, &left);
  std::vector<DWORD> pixels;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      DWORD argb = 0;
      if (!PtInRect(&left, POINT{x, y})) PelkoFramebufferPixel(sheet, x - frame.left, y - frame.top, &argb);
      pixels.push_back(argb);
    }
  return pixels;
}

// The page lies over the tabs' display area. The tabs paint themselves
// again whole as the focus leaves them for the page, or when invalidated;
// the page and its controls stay on the screen all the same. The keys
// start on the tabs, and Tab goes round from them through the page to the
// buttons.
TEST_F(PropertySheet, TheTabsPaintingAgainLeaveThePageWhole) {
  CTestSheet sheet;
  sheet.m_act = [](CTestSheet& s) {
    HWND page = s.m_page1.m_hWnd, tabs = s.GetTabControl()->m_hWnd;
    HWND check = ::GetDlgItem(page, IDC_PAGE_CHECK);
    EXPECT_EQ(GetFocus(), tabs);
    const std::vector<HWND> round = {::GetDlgItem(page, IDC_PAGE_VALUE), check, ::GetDlgItem(s.m_hWnd, IDOK),
                                     ::GetDlgItem(s.m_hWnd, IDCANCEL), tabs};  // Apply is off
    for (HWND next : round) {
      s.Keys(VK_TAB, {});
      EXPECT_EQ(GetFocus(), next);
    }
    Pump(s.m_hWnd);
    const std::vector<DWORD> whole = PixelsOver(s.m_hWnd, page, check);
    // The page's text, edit and box are there to be lost.
    EXPECT_GT(std::count_if(whole.begin(), whole.end(), [](DWORD p) { return (p & 0xFFFFFF) < 0x404040; }), 40);

    Click(check, 4, 4);
    Pump(s.m_hWnd);
    EXPECT_EQ(GetFocus(), check);
    EXPECT_TRUE(PixelsOver(s.m_hWnd, page, check) == whole) << "the focus left the tabs";
    InvalidateRect(tabs, nullptr, TRUE);
    Pump(s.m_hWnd);
    EXPECT_TRUE(PixelsOver(s.m_hWnd, page, check) == whole) << "the tabs were invalidated";
    Tap(VK_ESCAPE);
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// The sheet grows to its pages where the dialog manager put it, by its
// owner's client area, then moves itself wholly onto the work area of its
// monitor: with the owner at each edge and corner of the screen, OK, Cancel
// and Apply are on it.
TEST_F(PropertySheet, ASheetGrownToItsPagesLiesWhollyOnTheScreen) {
  setenv("PELKO_SCREEN", "1280x800", 1);
  constexpr RECT kScreen{0, 0, 1280, 800};
  // Along each axis: 'o' at the owner's client origin, 's' flush with the
  // screen's left or top edge, 'e' with its right or bottom edge.
  struct Row {
    int line;
    RECT owner;
    char across, down;
  } const rows[] = {
      {__LINE__, {200, 150, 541, 415}, 'o', 'o'},    {__LINE__, {1100, 215, 1441, 480}, 'e', 'o'},
      {__LINE__, {300, 650, 641, 915}, 'o', 'e'},    {__LINE__, {1100, 650, 1441, 915}, 'e', 'e'},
      {__LINE__, {-150, -60, 191, 205}, 's', 's'},   {__LINE__, {-150, 650, 191, 915}, 's', 'e'},
      {__LINE__, {1100, -60, 1441, 205}, 'e', 's'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, row.owner.left, row.owner.top,
                                 row.owner.right - row.owner.left, row.owner.bottom - row.owner.top, nullptr, nullptr,
                                 nullptr, nullptr);
    CWnd ownerWnd;
    ownerWnd.Attach(owner);
    CTestSheet sheet;
    ASSERT_TRUE(sheet.Create(&ownerWnd));
    RECT placed{};
    ::GetWindowRect(sheet.m_hWnd, &placed);
    POINT client{0, 0};
    ::ClientToScreen(sheet.m_hWnd, &client);
    EXPECT_GT(placed.right - placed.left, 300) << "grown to its pages";
    const auto expect = [](char how, LONG start, LONG end, LONG clientAt, LONG owner, LONG screenStart,
                           LONG screenEnd) {
      const LONG seen = how == 'o' ? clientAt : how == 's' ? start : end;
      EXPECT_EQ(seen, how == 'o' ? owner : how == 's' ? screenStart : screenEnd) << "placed by '" << how << "'";
      EXPECT_GE(start, screenStart);
      EXPECT_LE(end, screenEnd);
    };
    expect(row.across, placed.left, placed.right, client.x, row.owner.left, kScreen.left, kScreen.right);
    expect(row.down, placed.top, placed.bottom, client.y, row.owner.top, kScreen.top, kScreen.bottom);
    sheet.DestroyWindow();
    ownerWnd.Detach();
    DestroyWindow(owner);
  }
  unsetenv("PELKO_SCREEN");
}

}  // namespace
