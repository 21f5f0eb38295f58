// The channel window and its pages, driven headless through messages: the
// templates, switching pages, keys handed to the main window, the channel
// list after a real scan, the presets menu, the EPG grids and splitter, the
// play-list page's adds, drops and deletes, and the compact window.
#include <commctrl.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "Darv_1Seg.h"
#include "DlgChannel.h"
#include "DlgEpgList.h"
#include "DlgFileList.h"
#include "DlgRadioChannel.h"
#include "DlgVideoList.h"
#include "MainWindowCommands.h"
#include "MainWindowMessages.h"
#include "base/unicode.h"
#include "commdlg/open_file_name.h"
#include "device/tuner_control.h"
#include "dialogs_channel_ids.h"
#include "display/framebuffer.h"
#include "kernel/clock.h"
#include "player_dialogs_test_support.h"
#include "registry_reader.h"
#include "scratch_folder.h"
#include "test_support.h"
#include "user/input_injection.h"

using namespace dialogs_test;
using foundation_test::WinPathOf;
namespace fs = std::filesystem;

namespace {

std::string ClassOf(HWND window) {
  WCHAR name[64] = {};
  GetClassNameW(window, name, 64);
  return PelkoUtf16ToUtf8(name);
}

LONG Style(HWND window) { return GetWindowLongW(window, GWL_STYLE); }

int RowCount(HWND list) { return (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); }

// Posted messages reach a window only when the queue is pumped, so the tests call this between an
// action and the counts that judge it.
void Pump() { PumpFor(0); }

void SetRegion(int code) { App().WriteProfileInt(u"Settings\\general", u"region", code); }

// ---- The templates ----

struct ControlRow {
  int line;
  UINT dialog;
  int id;
  const char* cls;
  // With 0 the style is left unchecked; bits beyond those named are ignored.
  LONG style;  // bits that must be set
  const char16_t* text;
};

TEST(ChannelTemplates, EachControlHasItsClassStyleAndText) {
  App();
  // Registers SysListView32; a dialog whose template names an unknown control class cannot be
  // created.
  InitCommonControls();
  const LONG owner = BS_OWNERDRAW;
  const LONG list = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_OWNERDATA | LVS_NOCOLUMNHEADER;
#define ROW(...) ControlRow{__LINE__, __VA_ARGS__}
  const ControlRow rows[] = {
      ROW(IDD_CHANNEL_WINDOW, IDC_CHANNEL_TV_BUTTON, "Button", owner, u"Video"),
      ROW(IDD_CHANNEL_WINDOW, IDC_CHANNEL_EPG_BUTTON, "Button", owner, u"EPG"),
      ROW(IDD_CHANNEL_WINDOW, IDC_CHANNEL_FILE_BUTTON, "Button", owner, u"File"),
      ROW(IDD_CHANNEL_WINDOW, IDC_CHANNEL_PLACEHOLDER, "Static", SS_BLACKFRAME, u""),
      ROW(IDD_TV_PAGE, IDC_PAGE_LIST, "SysListView32", list, u""),
      ROW(IDD_TV_PAGE, IDC_TV_SCAN, "Button", owner, u"チャンネルスキャン"),
      ROW(IDD_TV_PAGE, IDC_TV_RESERVATIONS, "Button", owner, u"予約録画"),
      ROW(IDD_EPG_PAGE, IDC_EPG_PRESENT, "CMultilineList", 0, u""),
      ROW(IDD_EPG_PAGE, IDC_EPG_FOLLOWING, "CMultilineList", 0, u""),
      ROW(IDD_FILE_PAGE, IDC_PAGE_LIST, "SysListView32", list, u""),
      ROW(IDD_FILE_PAGE, IDC_FILE_ADD, "Button", owner, u"ADD"),
      ROW(IDD_FILE_PAGE, IDC_FILE_DELETE, "Button", owner, u"DEL"),
      ROW(IDD_COMPACT_CHANNELS, IDC_COMPACT_CLOSE, "Button", owner, u"X"),
  };
#undef ROW
  struct Shape {
    UINT dialog;
    DWORD style;
    DWORD exStyle;
    int cx, cy;
  };
  // Sizes are in dialog units, which become pixels only through the dialog's own font.
  const Shape shapes[] = {{IDD_CHANNEL_WINDOW, WS_CHILD, 0, 121, 154},
                          {IDD_TV_PAGE, WS_CHILD | WS_DISABLED, WS_EX_ACCEPTFILES, 103, 147},
                          {IDD_EPG_PAGE, WS_CHILD | WS_DISABLED, WS_EX_ACCEPTFILES, 103, 147},
                          {IDD_FILE_PAGE, WS_CHILD | WS_DISABLED, WS_EX_ACCEPTFILES, 139, 147},
                          {IDD_COMPACT_CHANNELS, WS_POPUP, 0, 187, 96}};
  OwnerWindow owner_;
  // The EPG page's template names the CMultilineList class, which has to be registered before that
  // dialog is created.
  CMultilineList registersTheGridClass;
  for (const Shape& shape : shapes) {
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(shape.dialog, owner_.Wnd())) << shape.dialog;
    HWND d = dialog.m_hWnd;
    // Compares just these four styles, both ways: one that the shape does not name must be absent,
    // so none of the dialogs may have a caption.
    EXPECT_EQ((DWORD)Style(d) & (WS_CHILD | WS_POPUP | WS_DISABLED | WS_CAPTION), shape.style) << shape.dialog;
    EXPECT_EQ((DWORD)GetWindowLongW(d, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, shape.exStyle) << shape.dialog;
    // MapDialogRect scales by the font of the window it is given, so it needs the created dialog,
    // and the comparison holds for whatever font is in use.
    CRect units(0, 0, shape.cx, shape.cy), client;
    ::MapDialogRect(d, &units);
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.Size(), units.Size()) << shape.dialog;
    for (const ControlRow& row : rows) {
      // IDC_PAGE_LIST occurs in two templates, so a control row is tied to its dialog as well as
      // its id.
      if (row.dialog != shape.dialog) continue;
      HWND control = GetDlgItem(d, row.id);
      ASSERT_NE(control, nullptr) << "line " << row.line;
      EXPECT_EQ(ClassOf(control), row.cls) << "line " << row.line;
      EXPECT_EQ(Style(control) & row.style, row.style) << "line " << row.line;
      EXPECT_EQ(ItemText(d, row.id), CString(row.text)) << "line " << row.line;
    }
    dialog.DestroyWindow();
  }
  AfxDeleteTempWindows();
}

// ---- The channel window ----

class ChannelWindow : public ::testing::Test {
 protected:
  // Region 31 gives eight built-in stations without a table in the registry. Page and position are
  // written too, as the settings outlive a test and would carry over from the one before.
  void SetUp() override {
    App();
    InitCommonControls();
    SetRegion(31);
    App().WriteProfileInt(u"Settings\\channel", u"page", 320);
    for (const WCHAR* e : {u"left", u"top"}) App().WriteProfileInt(u"Settings\\channel", e, -1);
  }
  void TearDown() override {
    // The pane goes first: it was given pointers to the lists, the index and the owner window,
    // which are still alive here.
    pane.reset();
    SetRegion(-1);
    AfxDeleteTempWindows();  // the idle time that frees FromHandle's wrappers never comes here
  }
  // Call this after writing the settings a test wants, since the pane takes its page and region
  // from them as it opens. The log is emptied last, so the counts in a test leave out what opening
  // sent.
  void Open() {
    // The owner as large as the pane, so that its picture shows the whole pane.
    ::SetWindowPos(owner.Handle(), nullptr, 0, 0, 241, 420, SWP_NOZORDER | SWP_NOMOVE);
    pane = std::make_unique<CDlgChannel>(&channels, &playlist, &current, owner.Handle(), owner.Wnd());
    ASSERT_TRUE(pane->Create(IDD_CHANNEL_WINDOW, owner.Wnd()));
    pane->SetWindowPos(nullptr, 0, 0, 241, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
    Pump();
    owner.Log().clear();
  }
  HWND TvList() { return ::GetDlgItem(pane->TvPage()->m_hWnd, IDC_PAGE_LIST); }

  OwnerWindow owner;
  CList<CBroadItem> channels;
  CList<CListItem> playlist;
  int current = -1;
  std::unique_ptr<CDlgChannel> pane;
};

// Pixels of the colour key (magenta) the window shows where the control lies.
int ColourKeyPixels(HWND topLevel, HWND control) {
  RECT at{};
  GetWindowRect(control, &at);
  // The rectangle is taken as two POINTs, which are turned from screen to window coordinates
  // together.
  MapWindowPoints(nullptr, topLevel, reinterpret_cast<POINT*>(&at), 2);
  int magenta = 0;
  for (int y = at.top; y < at.bottom; ++y)
    for (int x = at.left; x < at.right; ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(topLevel, x, y, &argb);
      // The top byte is masked off, as only the colour counts; the comparison adds 1 or 0.
      magenta += (argb & 0xFFFFFF) == 0xFF00FF;
    }
  return magenta;
}

TEST_F(ChannelWindow, OpensOnTheStoredPageWithItsButtonLatched) {
  // Replaces the 320 of SetUp before Open reads it. Of the page ids, 320 is the TV page, 429 the
  // EPG page and 182 the file page.
  App().WriteProfileInt(u"Settings\\channel", u"page", 429);
  Open();
  EXPECT_EQ(pane->GetActivePageId(), 429u);
  EXPECT_TRUE(pane->PageButton(429).m_bLatched);
  EXPECT_FALSE(pane->PageButton(320).m_bLatched);
  EXPECT_EQ(channels.GetCount(), 8) << "Tokyo's stations";
  EXPECT_EQ(RowCount(TvList()), 8);
  ExpectLooksLike(owner.Handle(), "channel_window_epg");
  Press(pane->m_hWnd, IDC_CHANNEL_TV_BUTTON);
  Pump();
  EXPECT_EQ(pane->GetActivePageId(), 320u);
  ExpectLooksLike(owner.Handle(), "channel_window_tv");
  // One change of page gives the owner one message, with the new page's id.
  EXPECT_EQ(owner.Count(WM_CHANNEL_PAGE_CHANGED, 320), 1u);
  for (int id : {IDC_CHANNEL_TV_BUTTON, IDC_CHANNEL_EPG_BUTTON, IDC_CHANNEL_FILE_BUTTON})
    EXPECT_EQ(ColourKeyPixels(owner.Handle(), GetDlgItem(pane->m_hWnd, id)), 0) << "the page button " << id;
}

TEST_F(ChannelWindow, AnUnknownStoredPageShowsNothingAndIsWrittenBack) {
  // 999 is no page: nothing is shown or latched, the active id is 0, and the stored number
  // remains.
  App().WriteProfileInt(u"Settings\\channel", u"page", 999);
  Open();
  EXPECT_EQ(pane->GetActivePageId(), 0u);
  for (UINT page : {320u, 429u, 182u}) EXPECT_FALSE(pane->PageButton(page).m_bLatched) << page;
  EXPECT_EQ(App().GetProfileInt(u"Settings\\channel", u"page", 0), 999u);

  pane->ShowPage(320);
  Pump();
  owner.Log().clear();
  // 5 is no page's id, so finding it again afterwards shows that the second ShowPage(320) left the
  // setting alone.
  App().WriteProfileInt(u"Settings\\channel", u"page", 5);
  pane->ShowPage(320);
  Pump();
  EXPECT_EQ(owner.Count(WM_CHANNEL_PAGE_CHANGED), 0u) << "the page shown already";
  EXPECT_EQ(App().GetProfileInt(u"Settings\\channel", u"page", 0), 5u);
  // Command 32848 steps through the pages.
  std::vector<UINT> seen;
  for (int i = 0; i < 3; ++i) {
    // From 320 the steps go to 429, 182 and round to 320 again.
    pane->SendMessage(WM_COMMAND, CDlgChannel::kCyclePagesCommand, 0);
    seen.push_back(pane->GetActivePageId());
  }
  EXPECT_EQ(seen, (std::vector<UINT>{429, 182, 320}));
}

TEST_F(ChannelWindow, KeysInTheChannelListReachTheMainWindow) {
  Open();
  ::SetFocus(TvList());
  PelkoInjectKey('B', 0, TRUE, 0);
  PelkoInjectKey('B', 0, FALSE, 0);
  Pump();
  EXPECT_EQ(owner.Count(WM_KEYDOWN, 'B'), 1u);
  EXPECT_EQ(owner.Count(WM_KEYUP, 'B'), 1u);
  // A key of the accelerator table arrives as its command.
  for (auto [key, down] : {std::pair{VK_CONTROL, TRUE}, {'2', TRUE}, {'2', FALSE}, {VK_CONTROL, FALSE}}) {
    PelkoInjectKey(key, 0, down, 0);
    Pump();
  }
  EXPECT_EQ(owner.Count(WM_COMMAND, MAKEWPARAM(ID_CHANNEL_FIRST + 1, 1)), 1u) << "as an accelerator's command";
  // Handing keys on must not take the focus away from the list.
  EXPECT_EQ(::GetFocus(), TvList());
}

// A scan of the simulated tuner's sample broadcast, as the scan dialog runs it.
TEST_F(ChannelWindow, AfterARealScanTheTvPageListsTheStationsAndTunesThem) {
  PelkoTunerSetPresence(true, false);
  PelkoTunerSetFaults({});
  // Named before the reload, so that the broadcast is read from this folder.
  setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
  PelkoTunerReloadBroadcast();
  // The scan waits a second of the clock for a station's data: at ten times
  // speed a loaded machine's tuner thread misses that, and a station with it.
  PelkoSetClockSpeed(4);
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  // Static, because the lambdas that use it capture nothing, as a thread procedure requires. It is
  // reset by hand, since it keeps its value when the test is repeated in one process.
  static std::atomic<bool> ended{false};
  ended = false;
  // The scan runs on its own thread while this one pumps: a message sent to the owner window waits
  // until the thread that made the window handles it.
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID window) -> DWORD {
        int reserved = 0;
        DMB_SearchChannel(static_cast<HWND>(window), &reserved, 0);
        ended = true;
        return 1;
      },
      owner.Handle(), 0, nullptr);
  ASSERT_TRUE(PumpUntil([] { return ended.load(); }, 600000));
  // ended is set just before the thread returns, so its real end is awaited before the handle and
  // the device are closed.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  DMB_CloseDevice(nullptr, 0);
  // The speed outlasts the test, so it is put back for the ones that follow.
  PelkoSetClockSpeed(1);

  // Region −1 lists the CHANNEL table, which the scan has just written; it has to be set before
  // Open fills the list.
  SetRegion(-1);
  Open();
  const DWORD count = RegistryNumber(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko\\CHANNEL", u"MaxCH", 0);
  ASSERT_EQ(count, 3u) << "the sample broadcast's three stations";
  ASSERT_EQ(RowCount(TvList()), 3);
  for (int i = 0; i < 3; ++i) {
    // Row i of the list must be entry CHi of the table. '0' + i makes one digit, enough for three
    // stations.
    const std::u16string name =
        RegistryText(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko\\CHANNEL\\CH" + std::u16string(1, u'0' + i), u"SName");
    EXPECT_EQ(channels.GetAt(channels.FindIndex(i)).name, CString(name.c_str())) << i;
    // The message carries the row; the page makes it the current channel and the owner gets
    // ID_CHANNEL_FIRST + row.
    pane->TvPage()->SendMessage(WM_CHLIST_DBLCLK, i, 0);
    Pump();
    EXPECT_EQ(owner.Count(WM_COMMAND, ID_CHANNEL_FIRST + i), 1u) << i;
    EXPECT_EQ(pane->TvPage()->CurrentChannel(), i);
  }
  owner.Log().clear();
  pane->TvPage()->SendMessage(WM_CHLIST_DBLCLK, (WPARAM)-1, 0);
  Pump();
  EXPECT_EQ(owner.Count(WM_COMMAND), 0u) << "a double click outside the rows tunes nothing";
}

struct MenuRow {
  int line;
  int region;
  // Command id and text from top to bottom; a separator has id 0 and no text.
  std::vector<std::pair<UINT, std::u16string>> items;
};

TEST(ChannelMenu, ThePresetItemsFollowTheRegion) {
  App();
  const std::u16string add1 = u"ユーザープリセット1 追加", add2 = u"ユーザープリセット2 追加", add3 = u"ユーザープリセット3 追加";
#define ROW(...) MenuRow{__LINE__, __VA_ARGS__}
  const MenuRow rows[] = {
      ROW(-1, {{40704, u"再生"}, {0, u""}, {63104, add1}, {63204, add2}, {63304, add3}}),
      ROW(31, {{40704, u"再生"}, {0, u""}, {63104, add1}, {63204, add2}, {63304, add3}}),
      ROW(-3, {{40704, u"再生"}, {0, u""}, {63004, u"チャンネル 削除"}}),
      ROW(-4, {{40704, u"再生"}, {0, u""}, {63004, u"チャンネル 削除"}}),
  };
#undef ROW
  for (const MenuRow& row : rows) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_BROADCAST_MENU));
    CMenu* popup = menu.GetSubMenu(0);
    // The 4 is the channel's row and ends up in the ids: 63100 + 4, 63200 + 4 and 63300 + 4 add it
    // to preset 1, 2 or 3, and 63000 + 4 deletes it. Adding is offered for −1 and 31, deleting for
    // the preset tables −3 and −4.
    CDlgVideoList::AppendChannelMenuItems(popup, 4, row.region);
    ASSERT_EQ((size_t)popup->GetMenuItemCount(), row.items.size()) << "line " << row.line;
    for (int i = 0; i < (int)row.items.size(); ++i) {
      EXPECT_EQ(popup->GetMenuItemID(i), row.items[i].first) << "line " << row.line << " item " << i;
      CString text;
      popup->GetMenuString(i, text, MF_BYPOSITION);
      EXPECT_EQ(text, CString(row.items[i].second.c_str())) << "line " << row.line << " item " << i;
    }
  }
}

TEST_F(ChannelWindow, PresetCommandsOfTheTvPage) {
  Open();
  HKEY key = App().GetAppRegistryKey();
  // Another test may have left stations here, and a duplicate would then refuse the first add. The
  // entries go before the table, as a key with subkeys cannot be deleted.
  for (const WCHAR* k : {u"PRESET2\\CH0", u"PRESET2\\CH1", u"PRESET2"}) RegDeleteKeyW(key, k);
  RegCloseKey(key);
  CWnd* page = pane->TvPage();
  page->SendMessage(WM_COMMAND, 63202, 0);  // 日本テレビ into preset 2
  // The station is in the preset already, so MaxCH stays at 1.
  page->SendMessage(WM_COMMAND, 63202, 0);
  page->SendMessage(WM_COMMAND, 63221, 0);  // past channel 20: nothing
  EXPECT_EQ(RegistryNumber(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko\\PRESET2", u"MaxCH"), 1u);
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko\\PRESET2\\CH0", u"SName"), u"日本テレビ");
  // 40850 goes no further than the page, while a channel command is passed on to the owner.
  page->SendMessage(WM_COMMAND, 40850, 0);
  page->SendMessage(WM_COMMAND, ID_CHANNEL_FIRST + 2, 0);
  Pump();
  EXPECT_EQ(owner.Count(WM_COMMAND, 40850), 0u);
  EXPECT_EQ(owner.Count(WM_COMMAND, ID_CHANNEL_FIRST + 2), 1u);

  // Region −3 lists PRESET2, which holds the one station added above. 63000 then deletes its row
  // 0, and the owner hears of it through one WM_CHANNELS_CHANGED.
  SetRegion(-3);
  pane->ReloadChannelList();
  EXPECT_EQ(RowCount(TvList()), 1);
  page->SendMessage(WM_COMMAND, 63000, 0);
  Pump();
  EXPECT_EQ(RegistryNumber(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko\\PRESET2", u"MaxCH"), 0u);
  EXPECT_EQ(owner.Count(WM_CHANNELS_CHANGED), 1u);
  Press(page->m_hWnd, IDC_TV_SCAN);
  Pump();
  EXPECT_EQ(owner.Count(WM_COMMAND, ID_CHANNEL_SCAN), 1u);
}

// ---- The EPG page ----

int Rows(CMultilineList& grid) {
  int rows = 0;
  grid.GetSize(nullptr, &rows);
  return rows;
}

// Index 0 is the present programme; from 1 on it is a following one, and row 1 comes first in its
// grid. Start and duration are fixed, as most tests look at counts; the others overwrite them.
EpgRow Row(int index, const char16_t* title, BOOL fromFile = FALSE) {
  EpgRow row;
  row.index = index;
  row.start = u"2009/01/05 23:30:00";
  row.duration = u"01:00:00";
  row.title = title;
  row.fromFile = fromFile;
  return row;
}

TEST_F(ChannelWindow, FollowingEventsLandInTheirRowsAndAPresentEventClearsBoth) {
  Open();
  CDlgEpgList* epg = pane->EpgPage();
  // Index 3 makes three rows at once, the first two still without an event, and index 1 fills one
  // of them without adding a row. Index 0 announces a new present programme: the following rows
  // go, and the present grid has its one row.
  pane->SetEpgRow(Row(3, u"third"));
  EXPECT_EQ(Rows(epg->FollowingGrid()), 3);
  EXPECT_EQ(Rows(epg->PresentGrid()), 0);
  pane->SetEpgRow(Row(1, u"first"));
  EXPECT_EQ(Rows(epg->FollowingGrid()), 3);
  pane->SetEpgRow(Row(0, u"now"));
  EXPECT_EQ(Rows(epg->FollowingGrid()), 0);
  EXPECT_EQ(Rows(epg->PresentGrid()), 1);
  pane->ClearEpg();
  EXPECT_EQ(Rows(epg->PresentGrid()), 0);

  // While a recording plays, neither grid offers a reservation; live rows offer it again.
  pane->SetEpgRow(Row(0, u"recorded", TRUE));
  // A row for the present grid switches the flag in both grids, so the following grid must not
  // keep the old state.
  EXPECT_TRUE(epg->PresentGrid().m_bNoReservation);
  EXPECT_TRUE(epg->FollowingGrid().m_bNoReservation);
  pane->SetEpgRow(Row(0, u"ニュース"));
  EXPECT_FALSE(epg->PresentGrid().m_bNoReservation);
  EXPECT_FALSE(epg->FollowingGrid().m_bNoReservation);
  EpgRow next = Row(1, u"天気予報");
  next.start = u"2009/01/06 00:30:00";
  next.duration = u"00:15:00";
  next.description = u"全国の天気";
  pane->SetEpgRow(next);
  // Open stood on the TV page, so the EPG page has to be brought up for the picture.
  pane->ShowPage(IDD_EPG_PAGE);
  ExpectLooksLike(owner.Handle(), "channel_window_epg_rows");
}

// A title too long for one line wraps, and the present programme's box,
// measured for every line, shows each of them whole, the description below.
TEST_F(ChannelWindow, ThePresentProgrammeShowsEveryLineItsBoxIsMeasuredFor) {
  Open();
  EpgRow now = Row(0, u"ニュース・気象情報・全国と各地の天気・交通情報");
  now.description = u"今日の出来事と明日の天気";
  pane->SetEpgRow(now);
  pane->ShowPage(IDD_EPG_PAGE);
  ExpectLooksLike(owner.Handle(), "channel_window_epg_present");
}

TEST(EpgSplit, TheBarKeepsItsShare) {
  // 40 % of 300 is 120: 120 + 30 = 150 is 50 %, and 120 − 30 = 90 is 30 %. A share of 0 counts
  // from 50 pixels, so 50 + 10 = 60 is 20 %.
  EXPECT_EQ(CDlgEpgList::SplitPercentAfterMove(40, 300, 30), 50);
  EXPECT_EQ(CDlgEpgList::SplitPercentAfterMove(40, 300, -30), 30);
  EXPECT_EQ(CDlgEpgList::SplitPercentAfterMove(0, 300, 10), 20) << "a bar at 0 counts from 50 pixels";
  EXPECT_EQ(CDlgEpgList::SplitPercentAfterMove(40, 0, 30), 40) << "no height: the share stays";
}

TEST_F(ChannelWindow, DraggingTheSplitterMovesTheShareThatLaterSizesKeep) {
  Open();
  CDlgEpgList* epg = pane->EpgPage();
  // At a height of 300 the share of 40 % puts the bar at 120. The move by 30 takes it to 150, or
  // 50 %, and at a height of 400 the kept share puts it at 200.
  epg->SetWindowPos(nullptr, 0, 0, 241, 300, SWP_NOZORDER | SWP_NOMOVE);
  CRect bar;
  epg->Splitter().GetWindowRect(&bar);
  epg->ScreenToClient(&bar);
  EXPECT_EQ(bar.top, 120);
  // The notification starts with the sender's window, id and code, followed by the distance moved
  // in pixels. SendMessage returns after it has been handled, so a local variable is enough.
  SplitterNotify note{{epg->Splitter().m_hWnd, IDC_EPG_SPLITTER, SPLITTER_MOVED}, 30};
  epg->SendMessage(WM_NOTIFY, IDC_EPG_SPLITTER, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(epg->SplitPercent(), 50);
  epg->SetWindowPos(nullptr, 0, 0, 241, 400, SWP_NOZORDER | SWP_NOMOVE);
  epg->Splitter().GetWindowRect(&bar);
  epg->ScreenToClient(&bar);
  EXPECT_EQ(bar.top, 200);
  CRect following;
  epg->FollowingGrid().GetWindowRect(&following);
  epg->ScreenToClient(&following);
  // The following grid starts 8 pixels below the top of the bar and ends 12 above the bottom of
  // the page.
  EXPECT_EQ(following.top, 208);
  EXPECT_EQ(following.bottom, 400 - 12);
}

// ---- The play-list page ----

class FilePage : public ChannelWindow, public IPlaylistHost {
 protected:
  // The fixture is the page's host itself, so a test sets playing to say whether something plays.
  BOOL IsPlaying() override { return playing; }
  void GetOpenFileFilter(WCHAR* buffer) override {
    const char16_t filter[] = u"Pelko\0*.ksv;*.mp2;\0";
    // The text has nulls inside, so it is copied by size; a string copy would stop after Pelko.
    // The nulls at the end close the list.
    memcpy(buffer, filter, sizeof filter);
  }
  void SetUp() override {
    // Settings first, then the window, then the host. The log is emptied once more, because
    // bringing up the file page also sends messages to the owner.
    ChannelWindow::SetUp();
    Open();
    page = pane->FilePage();
    page->SetHost(this);
    pane->ShowPage(IDD_FILE_PAGE);
    Pump();
    owner.Log().clear();
  }
  void TearDown() override {
    // The policy's lambda refers to locals of the test body, which are gone by now, so it must not
    // be called again.
    PelkoSetOpenFilePolicy(nullptr);
    ChannelWindow::TearDown();
  }
  void File(const std::string& name) const {
    fs::create_directories(fs::path(folder.Native(name)).parent_path());
    folder.Write(name, "x");
  }
  CString Win(const std::string& name) const { return WinPathOf(folder.Native(name)); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (POSITION pos = playlist.GetHeadPosition(); pos != nullptr;) {
      // Takes the part after the last backslash; without one ReverseFind gives −1 and the whole
      // text stays.
      const CString& text = playlist.GetNext(pos).text;
      names.push_back(PelkoUtf16ToUtf8(text.Mid(text.ReverseFind(u'\\') + 1).GetString()));
    }
    return names;
  }
  HWND List() { return ::GetDlgItem(page->m_hWnd, IDC_PAGE_LIST); }
  void Select(std::initializer_list<int> rows) {
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    // Row −1 speaks to all rows: the mask with a state of 0 clears the old selection before the
    // new rows are selected.
    SendMessageW(List(), LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&none);
    for (int row : rows) {
      LVITEMW item{};
      item.stateMask = item.state = LVIS_SELECTED;
      SendMessageW(List(), LVM_SETITEMSTATE, row, (LPARAM)&item);
    }
  }

  BOOL playing = FALSE;
  CDlgFileList* page = nullptr;
  ScratchFolder folder{"pelko-filepage"};
};

TEST_F(FilePage, AddingThroughTheOpenFileDialogStoresItsChoices) {
  for (int id : {IDC_FILE_ADD, IDC_FILE_DELETE})
    EXPECT_EQ(ColourKeyPixels(owner.Handle(), GetDlgItem(page->m_hWnd, id)), 0) << "the button " << id;
  File("rec/a.ksv");
  File("rec/b.mp2");
  // The dialog must open in this folder, and the filter of the answer, 2, must replace the 1
  // stored here.
  App().WriteProfileString(u"Settings\\general", u"rec_folder", Win("rec"));
  App().WriteProfileInt(u"Settings\\general", u"filter_index", 1);
  PelkoOpenFileRecord seen{};
  // Answers in place of the dialog and keeps what the page asked for, so it can be checked after
  // the button press.
  PelkoSetOpenFilePolicy([&](const PelkoOpenFileRecord& record) {
    seen = record;
    PelkoOpenFileAnswer answer;
    answer.ok = true;
    answer.files = {Win("rec/a.ksv").GetString(), Win("rec/b.mp2").GetString()};
    answer.filterIndex = 2;
    return answer;
  });
  Press(page->m_hWnd, IDC_FILE_ADD);
  EXPECT_EQ(seen.title, u"ファイル追加");
  EXPECT_EQ(seen.initialFolder, std::u16string((Win("rec") + u"\\").GetString()));
  EXPECT_TRUE(seen.flags & OFN_ALLOWMULTISELECT);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.ksv", "b.mp2"}));
  EXPECT_EQ(RowCount(List()), 2);
  EXPECT_EQ(App().GetProfileInt(u"Settings\\general", u"filter_index", 0), 2u);
  EXPECT_EQ(App().GetProfileString(u"Settings\\general", u"LastFilePath", u""), Win("rec") + u"\\");

  PelkoSetOpenFilePolicy([&](const PelkoOpenFileRecord&) {
    PelkoOpenFileAnswer answer;
    answer.ok = true;
    answer.files = {Win("rec/A.KSV").GetString()};
    return answer;
  });
  Press(page->m_hWnd, IDC_FILE_ADD);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.ksv", "b.mp2"})) << "a duplicate in another case is refused";
}

// A play list of hundreds of thousands of entries fills the page whole: every
// row there, the playing one marked and in view, the slider reaching the last page.
TEST_F(FilePage, AHugePlayListFillsThePageWhole) {
  constexpr int kEntries = 400000;
  // The image alternates, so the last row, 399999, must give 1 when it is read back.
  for (int i = 0; i < kEntries; ++i) playlist.AddTail(CListItem(u"C:\\rec\\a.ksv", i % 2));
  current = kEntries - 3;
  page->RefreshList();
  EXPECT_EQ(RowCount(List()), kEntries);
  EXPECT_EQ(page->List().GetCurrentRow(), kEntries - 3);
  const int top = (int)SendMessageW(List(), LVM_GETTOPINDEX, 0, 0);
  const int perPage = (int)SendMessageW(List(), LVM_GETCOUNTPERPAGE, 0, 0);
  // In view means top ≤ 399997 < top + perPage.
  EXPECT_TRUE(top <= kEntries - 3 && kEntries - 3 < top + perPage) << top << " " << perPage;
  LVITEMW row{};
  row.mask = LVIF_IMAGE;
  row.iItem = kEntries - 1;
  ASSERT_TRUE(SendMessageW(List(), LVM_GETITEMW, 0, (LPARAM)&row));
  EXPECT_EQ(row.iImage, 1);
  page->RefreshList();
  EXPECT_EQ(RowCount(List()), kEntries) << "filled anew, not added to";
}

TEST_F(FilePage, ADropOnThePlayingRowGoesAfterIt) {
  for (const char* name : {"a.ksv", "b.ksv", "c.ksv", "new.ksv", "x.ksv"}) File(name);
  CStringList first;
  for (const char* name : {"a.ksv", "b.ksv", "c.ksv"}) first.AddTail(Win(name));
  // Row −1 stands for no row, so the files go to the end.
  page->DropPaths(first, -1);
  playing = TRUE;
  current = 1;
  page->RefreshList();
  CStringList dropped;
  dropped.AddTail(Win("new.ksv"));
  // Row 1 is the playing one, so the file goes in at 2, behind it, and current stays 1. The later
  // drop on row 0, which does not play, goes in before it and moves current to 2.
  page->DropPaths(dropped, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.ksv", "b.ksv", "new.ksv", "c.ksv"}));
  EXPECT_EQ(current, 1);
  // Through the layer's drop at the list's first row: before it, the duplicate kept.
  CRect rect;
  ::GetWindowRect(List(), &rect);
  // The injected drop takes native paths. A point 20 and 5 pixels inside the list lies on its
  // first row, and the path that does not exist adds no entry.
  const std::string native = folder.Native("x.ksv");
  const char* paths[] = {native.c_str(), "/nonexistent/file.txt"};
  ASSERT_TRUE(PelkoInjectDrop(paths, 2, rect.left + 20, rect.top + 5));
  Pump();
  EXPECT_EQ(Names(), (std::vector<std::string>{"x.ksv", "a.ksv", "b.ksv", "new.ksv", "c.ksv"}));
  EXPECT_EQ(current, 2) << "the playing file stays current";
}

TEST_F(FilePage, DeletingKeepsThePlayingFileAndStopsItWhenItGoes) {
  for (const char* name : {"0.ksv", "1.ksv", "2.ksv", "3.ksv", "4.ksv"}) File(name);
  CStringList all;
  for (const char* name : {"0.ksv", "1.ksv", "2.ksv", "3.ksv", "4.ksv"}) all.AddTail(Win(name));
  page->DropPaths(all, -1);
  // current alone decides what counts as the playing file here: playing stays FALSE, and the stop
  // is sent all the same.
  current = 4;
  page->RefreshList();
  // Rows 1 and 3 lie before the playing row 4, which becomes 2 without a stop.
  Select({1, 3});
  Press(page->m_hWnd, IDC_FILE_DELETE);
  EXPECT_EQ(Names(), (std::vector<std::string>{"0.ksv", "2.ksv", "4.ksv"}));
  EXPECT_EQ(current, 2);
  EXPECT_EQ(owner.Count(WM_STOP_FILE_PLAYBACK), 0u);
  Select({2});
  Press(page->m_hWnd, IDC_FILE_DELETE);
  EXPECT_EQ(owner.Count(WM_STOP_FILE_PLAYBACK), 1u);
  Select({0, 1});
  Press(page->m_hWnd, IDC_FILE_DELETE);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(RowCount(List()), 0);
  // At least 2, since one press can ask for a stop both for the playing row and for the emptied
  // list.
  EXPECT_GE(owner.Count(WM_STOP_FILE_PLAYBACK), 2u) << "an emptied list stops playback";
}

// ---- The compact window ----

// A main window of the framework's kind: commands reach it through routing.
class MainStandIn : public CFrameWnd {
 public:
  std::vector<UINT> commands;
  std::vector<WPARAM> releases;
  std::vector<POINT> menus;  // the points its menu was asked for at
  void Make() {
    // Static, so the class is registered once and serves the window of each later test too.
    static const LPCTSTR cls = AfxRegisterWndClass(0);
    CreateEx(0, cls, u"Pelko", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr);
  }

 protected:
  void OnAnyCommand(UINT id) { commands.push_back(id); }
  LRESULT OnKeyUp(WPARAM key, LPARAM) {
    releases.push_back(key);
    return 0;
  }
  LRESULT OnContextMenu(WPARAM, LPARAM at) {
    // The macros keep the sign, so an LPARAM of −1 becomes the point (−1, −1).
    menus.push_back(POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)});
    return 0;
  }
  // A member of the fixture: not deleted by its window, as frames are.
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()
};

// Commands outside 32700 to 33000 are not recorded, so an empty list speaks for that range only.
BEGIN_MESSAGE_MAP(MainStandIn, CFrameWnd)
  ON_COMMAND_RANGE(32700, 33000, OnAnyCommand)
  ON_MESSAGE(WM_KEYUP, OnKeyUp)
  ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
END_MESSAGE_MAP()

class CompactWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    InitCommonControls();
    SetRegion(31);
    // The popup is created with this window as its owner, so it has to exist first. TearDown goes
    // the other way, the popup before main.
    main.Make();
    FillChannels();
  }
  void TearDown() override {
    popup.reset();
    main.DestroyWindow();
    SetRegion(-1);
    AfxDeleteTempWindows();
  }
  void FillChannels() {
    for (const char16_t* name : {u"one", u"two"}) channels.AddTail(CBroadItem(name, 0));
  }
  // kind picks the page: kTvPage makes the TV page and no file page, and 1 makes neither.
  void Open(int kind) {
    popup = std::make_unique<CDlgRadioChannel>(&channels, &playlist, kind, &current, main.m_hWnd, &main);
    ASSERT_TRUE(popup->Create(IDD_COMPACT_CHANNELS, &main));
    popup->SetWindowPos(nullptr, 400, 100, 241, 250, SWP_NOZORDER | SWP_SHOWWINDOW);
    Pump();
  }
  // Pumps after the stroke, so the windows have dealt with it before the next one changes the
  // state of the keyboard.
  void Key(UINT key, bool down) {
    PelkoInjectKey(key, 0, down ? TRUE : FALSE, 0);
    Pump();
  }

  MainStandIn main;
  CList<CBroadItem> channels;
  CList<CListItem> playlist;
  int current = -1;
  std::unique_ptr<CDlgRadioChannel> popup;
};

// The main window judges whether a release ends a chord, as for its own keys.
TEST_F(CompactWindow, TheReleasesOfUpDownAndF8GoOnToTheMainWindow) {
  Open(CDlgRadioChannel::kTvPage);
  ASSERT_NE(popup->TvPage(), nullptr);
  EXPECT_EQ(popup->FilePage(), nullptr);
  ::SetFocus(::GetDlgItem(popup->TvPage()->m_hWnd, IDC_PAGE_LIST));
  // Shift+Down first: the release of Down goes on even within a chord, while that of Shift does
  // not. Of the four single keys K is held back, which leaves Down twice, then Up and F8.
  Key(VK_SHIFT, true);
  Key(VK_DOWN, true);
  Key(VK_DOWN, false);
  Key(VK_SHIFT, false);
  for (UINT key : {UINT(VK_DOWN), UINT(VK_UP), UINT(VK_F8), UINT('K')}) {
    Key(key, true);
    Key(key, false);
  }
  EXPECT_EQ(main.releases, (std::vector<WPARAM>{VK_DOWN, VK_DOWN, VK_UP, VK_F8}));
  EXPECT_TRUE(main.commands.empty()) << "the window acted on a key itself";
  ExpectLooksLike(popup->m_hWnd, "compact_channels_tv");
}

// The menu key and Shift+F10, also with Shift let go first, ask the main
// window for its menu, at no point, as from the main window; a right click on
// the frame asks for none.
TEST_F(CompactWindow, TheMenuKeysAskTheMainWindowForItsMenuAndARightClickDoesNot) {
  Open(CDlgRadioChannel::kTvPage);
  HWND list = ::GetDlgItem(popup->TvPage()->m_hWnd, IDC_PAGE_LIST);
  ::SetFocus(list);
  // Shift is let go while F10 is still down, so the request must not depend on Shift being held at
  // F10's release.
  PelkoInjectKey(VK_LSHIFT, 0, TRUE, 0);
  PelkoInjectKey(VK_F10, 0, TRUE, 0);
  PelkoInjectKey(VK_LSHIFT, 0, FALSE, 0);
  PelkoInjectKey(VK_F10, 0, FALSE, 0);
  Key(VK_APPS, true);
  Key(VK_APPS, false);
  RECT frame{};
  popup->GetWindowRect(&frame);
  // A right click 60 and 10 pixels inside the frame must not add a third request to those of F10
  // and the menu key.
  PelkoInjectMouseButton(PELKO_BUTTON_RIGHT, TRUE, frame.left + 60, frame.top + 10);
  PelkoInjectMouseButton(PELKO_BUTTON_RIGHT, FALSE, frame.left + 60, frame.top + 10);
  Pump();
  ASSERT_EQ(main.menus.size(), 2u);
  // Windows marks a menu asked for by keyboard with (−1, −1) in place of a point.
  for (const POINT& at : main.menus) EXPECT_TRUE(at.x == -1 && at.y == -1) << at.x << "," << at.y;
}

TEST_F(CompactWindow, TheCloseButtonAsksTheMainWindow) {
  Open(1);
  EXPECT_EQ(popup->TvPage(), nullptr);
  EXPECT_EQ(popup->FilePage(), nullptr);
  // The button posts its request, so it is taken straight from the main window's queue. Nothing
  // handles it here, and the popup has to be there still.
  bool asked = false;
  Press(popup->m_hWnd, IDC_COMPACT_CLOSE);
  MSG msg;
  while (PeekMessageW(&msg, main.m_hWnd, 0, 0, PM_REMOVE)) asked |= msg.message == WM_CLOSE_CHANNEL_POPUP;
  EXPECT_TRUE(asked);
  EXPECT_TRUE(::IsWindow(popup->m_hWnd)) << "only the main window closes it";
}

// The frame pieces' shape: a pixel is in the window when the 12-point polygon
// holds it or a corner piece has no magenta there.
TEST_F(CompactWindow, TheRegionIsThePolygonAndTheCornerPieces) {
  Open(CDlgRadioChannel::kFilePage);
  CRect client;
  popup->GetClientRect(&client);
  const int W = client.Width(), H = client.Height();
  // GetWindowRgn copies into a region that exists already, so an empty one is made for it.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(popup->m_hWnd, region), ERROR);
  struct Piece {
    UINT id;
    int x, y;
  };
  // Bitmap ids with the client position of their upper left pixel, one for each corner: upper
  // left, upper right, lower left, lower right.
  const Piece pieces[] = {{432, 0, 0}, {429, W - 5, 0}, {430, 0, H - 31}, {431, W - 11, H - 31}};
  HDC dc = CreateCompatibleDC(nullptr);
  auto model = [&](int x, int y) {
    // The polygon leaves out a box of 5 × 26 at the upper corners and of 11 × 31 at the lower
    // ones; four notches of three points make its 12. A pixel in one of these boxes belongs to the
    // window only if a bitmap covers it with a colour other than magenta.
    const bool top = y < 26, bottom = y >= H - 31;
    const bool outsideCorners = !(top && (x < 5 || x >= W - 5)) && !(bottom && (x < 11 || x >= W - 11));
    if (outsideCorners) return true;
    for (const Piece& p : pieces) {
      HBITMAP bitmap = LoadBitmapW(App().m_hInstance, MAKEINTRESOURCEW(p.id));
      BITMAP info{};
      GetObjectW(bitmap, sizeof info, &info);
      bool hit = false;
      if (x >= p.x && y >= p.y && x < p.x + info.bmWidth && y < p.y + info.bmHeight) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        hit = GetPixel(dc, x - p.x, y - p.y) != RGB(255, 0, 255);
        // The old bitmap goes back in first, because DeleteObject fails for one that is still
        // selected into a device context.
        SelectObject(dc, old);
      }
      DeleteObject(bitmap);
      if (hit) return true;
    }
    return false;
  };
  // The strips compared reach one pixel past the boxes, 12 against 11, 27 against 26 and 32
  // against 31, so an edge that is off by one shows up as a difference.
  int differences = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (x < 12 || x >= W - 12 || y < 27 || y >= H - 32)  // the middle is the polygon's for sure
        differences += model(x, y) != (::PtInRegion(region, x, y) != FALSE);
  EXPECT_EQ(differences, 0);
  EXPECT_FALSE(::PtInRegion(region, 0, 0));
  EXPECT_TRUE(::PtInRegion(region, W / 2, H / 2));
  DeleteDC(dc);
  ::DeleteObject(region);
}

}  // namespace
