// The real main window opens the reservation dialogs: the property dialog
// over an imported iEPG programme, the reservation list, whose changes and
// closing move the reservation timer, and the list from the TV page's button
// for the row a single click chose there. The test answers the dialogs from
// inside their modal loops, as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "DlgChannel.h"
#include "DlgVideoList.h"
#include "MainWindowCommands.h"
#include "MainWindowMessages.h"
#include "ReservationChecks.h"
#include "base/unicode.h"
#include "dialogs_channel_ids.h"
#include "dialogs_scan_ids.h"
#include "paths/pathmap.h"
#include "shell_test_support.h"
#include "test_support.h"

using namespace shell_test;

namespace {

constexpr const WCHAR* kRefusedOverlap = u"前の録画予約時間と重複になります。 録画時間を修正してください。";
constexpr const WCHAR* kEndPassed = u"録画時間か過ぎました。";
constexpr UINT kRunSteps = WM_USER + 1;
constexpr int kHokkaido = 0;
constexpr int kNhkSogo = 2;  // ＮＨＫ総合 in the region's list

// A hidden window that runs the test's steps once a message loop, such as a
// dialog's modal loop, dispatches its message.
class ModalSteps {
 public:
  ModalSteps() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ModalSteps::Proc;
    wc.lpszClassName = u"PelkoTestModalSteps";
    RegisterClassW(&wc);
    m_hwnd = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  ~ModalSteps() { DestroyWindow(m_hwnd); }
  void RunInModalLoop(std::function<void()> steps) {
    s_steps = std::move(steps);
    PostMessageW(m_hwnd, kRunSteps, 0, 0);
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunSteps && s_steps) {
      auto steps = std::move(s_steps);
      s_steps = nullptr;
      steps();
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  static inline std::function<void()> s_steps;
  HWND m_hwnd = nullptr;
};

void Press(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

CString ItemText(HWND dialog, int id) {
  WCHAR text[256] = {};
  GetDlgItemTextW(dialog, id, text, 256);
  return text;
}

// The ten date and time fields, start then end.
std::vector<CString> Fields(HWND property) {
  std::vector<CString> fields;
  for (int i = 0; i < 5; ++i) fields.push_back(ItemText(property, IDC_RECORD_START_YEAR + 2 * i));
  for (int i = 0; i < 5; ++i) fields.push_back(ItemText(property, IDC_RECORD_END_YEAR + 2 * i));
  return fields;
}

void SelectRow(HWND list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, row, (LPARAM)&item);
}

CChannelItem Entry(int day, int startHour, int endHour) {
  CChannelItem item;
  item.kind = u"Video";
  item.station = u"ＮＨＫ総合";
  item.channel = kNhkSogo;
  item.SetStart(2030, 1, day, startHour, 0);
  item.SetEnd(2030, 1, day, endHour, 0);
  return item;
}

class ReservationDialogs : public testing::Test {
 protected:
  void SetUp() override {
    const std::string documents = std::getenv("XDG_DOCUMENTS_DIR");
    std::filesystem::remove(documents + "/Pelko/Pelko.ksr");
    HKEY settings = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &settings, nullptr),
              ERROR_SUCCESS);
    const DWORD region = kHokkaido;
    RegSetValueExW(settings, u"region", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&region), sizeof region);
    RegCloseKey(settings);
    m_window = StartPlayer();
    ASSERT_NE(m_window, nullptr);
    m_window->m_reservations.RemoveAll();
    TakeMessageBoxes();
  }
  void TearDown() override {
    if (m_window != nullptr) m_window->m_reservations.RemoveAll();
    if (App().GetMainWndHandle() != nullptr) ClosePlayer();
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general");
  }

  // The iEPG fixture for ＮＨＫ総合 on 5 January 20:00–21:00 of the year given, as a file of the test's home.
  std::string IepgFile(const std::string& year) {
    std::ifstream in(std::string(APP_FIXTURES) + "/iepg/future_crlf.tvpi", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.replace(bytes.find("year: 2030"), 10, "year: " + year);
    const std::string path = std::string(std::getenv("HOME")) + "/programme" + year + ".tvpi";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  int Import(const std::string& path) { return m_window->ImportIepg(PelkoFromNativePath(path).c_str()); }

  CMenuWnd* m_window = nullptr;
  ModalSteps m_steps;
};

TEST_F(ReservationDialogs, AnIepgProgrammeIsReservedAsThePropertyDialogLeavesIt) {
  const std::string programme = IepgFile("2030");
  std::vector<CString> shown;
  int channel = -1;
  m_steps.RunInModalLoop([&] {
    HWND property = FindWindowW(u"#32770", u"予約録画 修正");
    ASSERT_NE(property, nullptr) << "the property dialog over the programme";
    EXPECT_EQ(GetWindow(property, GW_OWNER), m_window->m_hWnd);
    shown = Fields(property);
    channel = (int)SendDlgItemMessageW(property, IDC_RECORD_CHANNEL, CB_GETCURSEL, 0, 0);
    SetDlgItemTextW(property, IDC_RECORD_END_YEAR + 8, u"30");
    Press(property, IDOK);
  });
  EXPECT_EQ(Import(programme), 1);
  EXPECT_EQ(shown, (std::vector<CString>{u"2030", u"01", u"05", u"20", u"00", u"2030", u"01", u"05", u"21", u"00"}));
  EXPECT_EQ(channel, kNhkSogo);
  ASSERT_EQ(m_window->m_reservations.GetCount(), 1);
  const CChannelItem& entry = m_window->m_reservations.GetHead();
  EXPECT_EQ(entry.channel, kNhkSogo);
  EXPECT_EQ(entry.station, CString(u"ＮＨＫ総合"));
  EXPECT_EQ(entry.end.wHour, 21);
  EXPECT_EQ(entry.end.wMinute, 30) << "as the user left it";
  EXPECT_EQ(entry.end.wSecond, 0);
  EXPECT_EQ(m_window->m_tDueStart, LocalTimeOf(entry.start)) << "the timer watches it";
  EXPECT_TRUE(TakeMessageBoxes().empty());

  // The same programme again overlaps: the dialog refuses OK, and Cancel adds nothing.
  bool stayedOpen = false;
  m_steps.RunInModalLoop([&] {
    HWND property = FindWindowW(u"#32770", u"予約録画 修正");
    ASSERT_NE(property, nullptr);
    Press(property, IDOK);
    stayedOpen = IsWindowVisible(property) != FALSE;
    Press(property, IDCANCEL);
  });
  EXPECT_EQ(Import(programme), 1);
  EXPECT_TRUE(stayedOpen);
  const std::vector<std::string> boxes = TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(PelkoUtf16ToUtf8(kRefusedOverlap)), std::string::npos) << boxes[0];
  EXPECT_EQ(m_window->m_reservations.GetCount(), 1);

  // A programme that has ended opens no dialog: the user is told.
  EXPECT_EQ(Import(IepgFile("2009")), 1);
  const std::vector<std::string> told = TakeMessageBoxes();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(PelkoUtf16ToUtf8(kEndPassed)), std::string::npos) << told[0];
  EXPECT_EQ(m_window->m_reservations.GetCount(), 1);
}

// The list dialog changes the main window's list in place; the timer follows
// every change while it is open, and once more when it closes, however it closes.
TEST_F(ReservationDialogs, TheReservationListMovesTheTimerWhileOpenAndWhenClosed) {
  m_window->m_reservations.AddTail(Entry(6, 20, 21));
  m_window->m_reservations.AddTail(Entry(7, 20, 21));
  SendMessageW(m_window->m_hWnd, WM_RESERVATIONS_CHANGED, 0, 0);
  ASSERT_EQ(m_window->m_tDueStart, LocalTimeOf(Entry(6, 20, 21).start));

  int rows = 0;
  __time64_t dueAfterAdding = 0;
  m_steps.RunInModalLoop([&] {
    HWND list = FindWindowW(u"#32770", u"予約録画");
    ASSERT_NE(list, nullptr) << "the reservation list";
    EXPECT_EQ(GetWindow(list, GW_OWNER), m_window->m_hWnd);
    HWND rowsView = GetDlgItem(list, IDC_RESERVED_LIST);
    rows = (int)SendMessageW(rowsView, LVM_GETITEMCOUNT, 0, 0);
    // An earlier programme added through the property dialog becomes the first.
    m_steps.RunInModalLoop([&] {
      HWND property = FindWindowW(u"#32770", u"予約録画 追加");
      ASSERT_NE(property, nullptr);
      const WCHAR* start[] = {u"2030", u"1", u"5", u"8", u"0"};
      const WCHAR* end[] = {u"2030", u"1", u"5", u"9", u"0"};
      for (int i = 0; i < 5; ++i) {
        SetDlgItemTextW(property, IDC_RECORD_START_YEAR + 2 * i, start[i]);
        SetDlgItemTextW(property, IDC_RECORD_END_YEAR + 2 * i, end[i]);
      }
      SendDlgItemMessageW(property, IDC_RECORD_CHANNEL, CB_SETCURSEL, kNhkSogo, 0);
      Press(property, IDOK);
    });
    Press(list, IDC_RESERVED_ADD);
    dueAfterAdding = m_window->m_tDueStart;
    // Deleting that first entry, then closing with Escape.
    SelectRow(rowsView, 0);
    Press(list, IDC_RESERVED_DELETE);
    Press(list, IDCANCEL);
  });
  EXPECT_EQ(SendMessageW(m_window->m_hWnd, WM_SHOW_RESERVATIONS, reinterpret_cast<WPARAM>(u"Video"), kNhkSogo), 1);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(dueAfterAdding, LocalTimeOf(Entry(5, 8, 9).start)) << "re-armed at once on the added first entry";
  ASSERT_EQ(m_window->m_reservations.GetCount(), 2);
  EXPECT_EQ(m_window->m_tDueStart, LocalTimeOf(Entry(6, 20, 21).start)) << "re-armed when the list closed";
}

// A single click on the TV page selects its row without tuning; the page's
// reservation button then opens the list, whose new entry is for that channel.
TEST_F(ReservationDialogs, TheTvPagesClickChoosesTheChannelItsReservationButtonReservesFor) {
  SendMessageW(m_window->m_hWnd, WM_COMMAND, ID_CHANNEL_LIST, 0);
  ASSERT_NE(m_window->m_pDlgChannel, nullptr);
  CDlgVideoList* page = m_window->m_pDlgChannel->TvPage();
  ASSERT_NE(page, nullptr);
  HWND rows = GetDlgItem(page->m_hWnd, IDC_PAGE_LIST);
  ASSERT_GT(SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0), kNhkSogo);
  RECT row{LVIR_BOUNDS};
  ASSERT_TRUE(SendMessageW(rows, LVM_GETITEMRECT, kNhkSogo, (LPARAM)&row));
  const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  SendMessageW(rows, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(rows, WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(PumpUntil([&] { return SendMessageW(rows, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) == kNhkSogo; }))
      << "the click selects its row once it is no double click";
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(m_window->Player(), nullptr) << "a single click never tunes";

  int channelOfNewEntry = -1;
  m_steps.RunInModalLoop([&] {
    HWND list = FindWindowW(u"#32770", u"予約録画");
    ASSERT_NE(list, nullptr) << "the reservation list";
    m_steps.RunInModalLoop([&] {
      HWND property = FindWindowW(u"#32770", u"予約録画 追加");
      ASSERT_NE(property, nullptr);
      channelOfNewEntry = (int)SendDlgItemMessageW(property, IDC_RECORD_CHANNEL, CB_GETCURSEL, 0, 0);
      Press(property, IDCANCEL);
    });
    Press(list, IDC_RESERVED_ADD);
    Press(list, IDCANCEL);
  });
  Press(page->m_hWnd, IDC_TV_RESERVATIONS);
  EXPECT_EQ(channelOfNewEntry, kNhkSogo);
  EXPECT_EQ(m_window->m_reservations.GetCount(), 0);
}

}  // namespace
