// The reservation property dialog and the reservation list, against a
// stand-in main window whose reservation timer changes the list while the
// dialogs are open.
#include "DlgRecordProperty.h"
#include "DlgReservedRecord.h"
#include "MainWindowMessages.h"
#include "dialogs_scan_ids.h"
#include "base/unicode.h"
#include "kernel/clock.h"
#include "player_dialogs_test_support.h"
#include "user/messagebox.h"

using namespace dialogs_test;

namespace {

constexpr int kCellMargins = 12;  // a list cell's text keeps 6 px on each side
constexpr int64_t kJan5At8 = 1231110000000LL;  // 2009-01-05 08:00 JST
constexpr int kAkita = 12;                      // a built-in region with several stations

// Start and end fall on the same day of January 2009; a test that needs another date sets it
// afterwards. In the checks below, state 1 is an entry that waits, 0 one being recorded and 2 one
// whose recording could not start.
CChannelItem Entry(const WCHAR* station, int channel, int day, int hour, int minute, int endHour, int endMinute,
                   int state = 1) {
  CChannelItem item;
  item.kind = u"Video";
  item.station = station;
  item.channel = channel;
  item.state = state;
  item.SetStart(2009, 1, day, hour, minute);
  item.SetEnd(2009, 1, day, endHour, endMinute);
  return item;
}

// The ten time fields as the dialog shows them, start then end.
std::vector<CString> Fields(HWND d) {
  // The ids go up in twos because each field's spin control has the id in between. Within a group
  // the offsets are year 0, month 2, day 4, hour 6 and minute 8, and the end group begins at
  // offset 10.
  std::vector<CString> shown;
  for (int i = 0; i < 10; ++i) shown.push_back(ItemText(d, IDC_RECORD_START_YEAR + 2 * i));
  return shown;
}

// Fills consecutive fields from firstId on, in the order year, month, day, hour, minute. The
// dialog corrects a day to fit its month as soon as a field changes, so the day has to come after
// the year and the month.
void Type(HWND d, int firstId, std::initializer_list<const WCHAR*> values) {
  int id = firstId;
  for (const WCHAR* value : values) {
    SetDlgItemTextW(d, id, value);
    id += 2;
  }
}

// Returns the boxes shown since the last call and clears the history, so one call's texts do not
// turn up in the next.
std::vector<CString> Messages() {
  std::vector<CString> texts;
  for (const PelkoMessageBoxRecord& box : PelkoMessageBoxHistory()) texts.emplace_back(box.text.c_str());
  PelkoClearMessageBoxHistory();
  return texts;
}

// Tries the caption for adding and then the one for changing. It is null while no property dialog
// is open, which the timer test below uses as a condition.
HWND PropertyDialog() {
  HWND d = FindWindowW(nullptr, u"予約録画 追加");
  return d != nullptr ? d : FindWindowW(nullptr, u"予約録画 修正");
}

// Reads one column from the list control itself, so it shows what the user sees and not what
// m_list holds. The two may differ until the dialog refreshes its rows.
std::vector<CString> Column(HWND list, int column) {
  std::vector<CString> texts;
  const int rows = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  for (int row = 0; row < rows; ++row) {
    WCHAR text[128] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, row, (LPARAM)&item);
    texts.emplace_back(text);
  }
  return texts;
}

void SelectRow(HWND list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Item -1 addresses all rows, so this clears every selection before the one row is chosen. The
  // focus moves along with the selection, because the arrow keys start from it.
  SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, row, (LPARAM)&item);
}

class Reservations : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    PelkoSetClockEpoch(kJan5At8);
    // Written before each test, because other tests in this file store a different region in the
    // same profile.
    App().WriteProfileInt(u"Settings\\general", u"region", kAkita);
    App().WriteProfileString(u"Settings\\general", u"rec_folder", u"C:\\録画\\");
    PelkoClearMessageBoxHistory();
  }
  // One test speeds the clock up; the others expect normal speed.
  void TearDown() override { PelkoSetClockSpeed(1); }
  // The dialogs get a pointer to this list, so a test can change it under an open dialog and see
  // the dialog's changes in it.
  CList<CChannelItem> m_list;
};

TEST_F(Reservations, ANewReservationStartsNowOrAMinuteAfterTheLastOne) {
  OwnerWindow owner;
  {
    CDlgRecordProperty property(&m_list, owner.Wnd());
    property.SetChannel(u"Video", 2);
    owner.RunInModalLoop([&] {
      // The window exists only once DoModal has created it, so its handle is read inside the
      // steps.
      HWND d = property.m_hWnd;
      CString caption;
      property.GetWindowText(caption);
      EXPECT_EQ(caption, CString(u"予約録画 追加"));
      EXPECT_EQ(ItemText(d, IDC_RECORD_CHANNEL_LABEL), CString(u"録画チャンネル"));
      // With an empty list the start is the clock's 08:00 and the end one hour later.
      EXPECT_EQ(Fields(d), (std::vector<CString>{u"2009", u"01", u"05", u"08", u"00", u"2009", u"01", u"05", u"09", u"00"}));
      EXPECT_EQ(SendDlgItemMessageW(d, IDC_RECORD_CHANNEL, CB_GETCURSEL, 0, 0), 2);
      EXPECT_EQ(ItemText(d, IDC_RECORD_FOLDER), CString(u"C:\\録画\\"));
      for (int i = 0; i < 10; ++i) EXPECT_TRUE(IsEnabled(d, IDC_RECORD_START_YEAR + 2 * i));
      ExpectTidyLayout(d);
      ExpectLooksLike(d, "record_property_new");
      Press(d, IDCANCEL);
    });
    EXPECT_EQ(property.DoModal(), IDCANCEL);
  }
  // The new defaults count from this entry's end: 10:30 plus a minute gives 10:31, and an hour
  // more gives 11:31.
  m_list.AddTail(Entry(u"NHK", 0, 5, 9, 0, 10, 30));
  CDlgRecordProperty property(&m_list, owner.Wnd());
  owner.RunInModalLoop([&] {
    EXPECT_EQ(Fields(property.m_hWnd),
              (std::vector<CString>{u"2009", u"01", u"05", u"10", u"31", u"2009", u"01", u"05", u"11", u"31"}));
    EXPECT_EQ(SendDlgItemMessageW(property.m_hWnd, IDC_RECORD_CHANNEL, CB_GETCURSEL, 0, 0), CB_ERR)
        << "channel -1 selects nothing";
    Press(property.m_hWnd, IDCANCEL);
  });
  property.DoModal();
}

struct OkRow {
  int line;
  const char* what;
  std::initializer_list<const WCHAR*> start, end;
  int channel;  // the combo's selection, -1 none
  const WCHAR* refusal;  // nullptr: accepted
};

// OK checks the fields against the clock (08:00) and the entry from 09:00 to 10:30.
TEST_F(Reservations, OkRefusesWhatCannotBeRecorded) {
  m_list.AddTail(Entry(u"NHK", 0, 5, 9, 0, 10, 30));
#define ROW(...) OkRow{__LINE__, __VA_ARGS__}
  // The two edges of the booked span are treated differently. Ending at 09:00, the minute the
  // other entry starts, is refused, while starting at 10:30, the minute it ends, is accepted. The
  // row without a channel lies on the next day, so its times pass and the channel is the one thing
  // left to refuse.
  const OkRow rows[] = {
      ROW("a minute ago", {u"2009", u"1", u"5", u"7", u"59"}, {u"2009", u"1", u"5", u"8", u"30"}, 0,
          u"録画開始時間か過ぎました。 録画時間を修正してください。"),
      ROW("start equals end", {u"2009", u"1", u"5", u"11", u"0"}, {u"2009", u"1", u"5", u"11", u"0"}, 0,
          u"録画スタート時間と終了時間が同一です。 録画時間を修正してください。"),
      ROW("start after end", {u"2009", u"1", u"5", u"12", u"0"}, {u"2009", u"1", u"5", u"11", u"0"}, 0,
          u"録画スタート時間が終了時間より以後です。 録画時間を修正してください。"),
      ROW("ends in the minute the other starts", {u"2009", u"1", u"5", u"8", u"10"}, {u"2009", u"1", u"5", u"9", u"0"},
          0, u"前の録画予約時間と重複になります。 録画時間を修正してください。"),
      ROW("starts in the minute the other ends", {u"2009", u"1", u"5", u"10", u"30"},
          {u"2009", u"1", u"5", u"11", u"0"}, 1, nullptr),
      ROW("no channel", {u"2009", u"1", u"6", u"10", u"0"}, {u"2009", u"1", u"6", u"11", u"0"}, -1,
          u"録画チャンネルを選択してください。"),
  };
#undef ROW
  for (const OkRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    OwnerWindow owner;
    CDlgRecordProperty property(&m_list, owner.Wnd());
    bool stayedOpen = false;
    owner.RunInModalLoop([&] {
      HWND d = property.m_hWnd;
      Type(d, IDC_RECORD_START_YEAR, row.start);
      Type(d, IDC_RECORD_END_YEAR, row.end);
      // A row's -1 clears the combo's selection.
      SendDlgItemMessageW(d, IDC_RECORD_CHANNEL, CB_SETCURSEL, (WPARAM)row.channel, 0);
      Press(d, IDOK);
      // The steps go on after OK even if it was accepted, because the modal loop ends only after
      // they return. The window is therefore looked at, and Cancel is pressed if the dialog is
      // still open; without that DoModal would not return.
      stayedOpen = IsWindow(d) && IsWindowVisible(d);
      if (stayedOpen) Press(d, IDCANCEL);
    });
    const INT_PTR result = property.DoModal();
    const std::vector<CString> shown = Messages();
    if (row.refusal == nullptr) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(property.m_nChosenChannel, row.channel);
      EXPECT_EQ(property.m_strStation.IsEmpty(), FALSE);
      // Holds for the one accepted row, which ends at 11:00.
      EXPECT_EQ(property.m_nEndHour, 11u);
    } else {
      // The IDCANCEL comes from the Cancel in the steps, which is pressed only when OK left the
      // dialog open.
      EXPECT_EQ(result, IDCANCEL) << "the dialog stays open after a refusal";
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], CString(row.refusal));
    }
  }
}

// The day follows its month: 31 January becomes 29 February in a leap year,
// 28 in the next, rather than a day of March.
TEST_F(Reservations, TheDayIsKeptWithinItsMonth) {
  PelkoSetClockEpoch(1201741200000LL);  // 2008-01-31 10:00 JST
  OwnerWindow owner;
  CDlgRecordProperty property(&m_list, owner.Wnd());
  owner.RunInModalLoop([&] {
    HWND d = property.m_hWnd;
    // Offset 4 from the year is the day, and offset 2 used below is the month.
    ASSERT_EQ(ItemText(d, IDC_RECORD_START_YEAR + 4), CString(u"31"));
    SetDlgItemTextW(d, IDC_RECORD_START_YEAR + 2, u"2");
    EXPECT_EQ(ItemText(d, IDC_RECORD_START_YEAR + 4), CString(u"29"));
    SetDlgItemTextW(d, IDC_RECORD_START_YEAR, u"2009");
    EXPECT_EQ(ItemText(d, IDC_RECORD_START_YEAR + 4), CString(u"28"));
    EXPECT_EQ(ItemText(d, IDC_RECORD_END_YEAR), CString(u"2009")) << "the end year follows the start year";
    // The end date is corrected on its own. Its year has already become 2009, so moving from 31
    // January to month 2 gives 28.
    SetDlgItemTextW(d, IDC_RECORD_END_YEAR + 2, u"2");
    EXPECT_EQ(ItemText(d, IDC_RECORD_END_YEAR + 4), CString(u"28"));
    // OK refuses a reservation without a channel, and none was set for this dialog.
    SendDlgItemMessageW(d, IDC_RECORD_CHANNEL, CB_SETCURSEL, 0, 0);
    Press(d, IDOK);
    // Cancel is the way out if OK was refused; otherwise DoModal would wait forever.
    if (IsWindowVisible(d)) Press(d, IDCANCEL);
  });
  EXPECT_EQ(property.DoModal(), IDOK);
  EXPECT_EQ(property.m_nStartDay, 28u);
  EXPECT_EQ(property.m_nStartMonth, 2u);
  EXPECT_EQ(property.m_nStartYear, 2009u);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Reservations, AnEntryThatHasEndedLoadsTheDefaults) {
  OwnerWindow owner;
  CDlgRecordProperty property(&m_list, owner.Wnd());
  // This entry ended on 4 January at 21:00, before the clock's 5 January 08:00. LoadItem returns 0
  // and keeps no index, although index 0 was passed, and the dialog then opens as for a new
  // reservation.
  EXPECT_EQ(property.LoadItem(Entry(u"NHK", 1, 4, 20, 0, 21, 0), 0), 0);
  EXPECT_EQ(property.m_nEditMode, 0);
  EXPECT_EQ(property.m_nSkipIndex, -1);
  owner.RunInModalLoop([&] {
    CString caption;
    property.GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"予約録画 追加"));
    EXPECT_EQ(Fields(property.m_hWnd)[3], CString(u"08"));
    Press(property.m_hWnd, IDCANCEL);
  });
  property.DoModal();
  CDlgRecordProperty editing(&m_list, owner.Wnd());
  // This one is still ahead, at 20:00 the same day, so it is loaded for changing and the index
  // passed in is kept.
  EXPECT_EQ(editing.LoadItem(Entry(u"NHK", 1, 5, 20, 0, 21, 0), 3), 1);
  EXPECT_EQ(editing.m_nSkipIndex, 3);
}

// The entries name the stations of a user's preset table, as the property
// dialog makes them from it.
class ReservationList : public Reservations {
 protected:
  void SetUp() override {
    // Runs first because it writes the built-in region, which is replaced by the preset one below.
    Reservations::SetUp();
    const WCHAR* stations[] = {u"NHK", u"ABS", u"AKT", u"TBS"};
    // Makes the sections PRESET1\CH0 to PRESET1\CH3. The position in the array is the channel
    // number that the entries below carry, so NHK is 0 and AKT is 2.
    for (int i = 0; i < (int)std::size(stations); ++i) {
      CString section;
      section.Format(u"%s\\CH%d", kPresetTable, i);
      App().WriteProfileString(section, u"SName", stations[i]);
    }
    App().WriteProfileInt(kPresetTable, u"MaxCH", (int)std::size(stations));
    App().WriteProfileInt(u"Settings\\general", u"region", kPresetRegion);
    m_list.AddTail(Entry(u"NHK", 0, 5, 9, 0, 10, 30));
    m_list.AddTail(Entry(u"ABS", 1, 5, 12, 0, 13, 0));
    m_list.AddTail(Entry(u"AKT", 2, 6, 20, 0, 21, 15));
  }
  void TearDown() override {
    HKEY key = App().GetAppRegistryKey();
    // The station keys go first, since RegDeleteKeyW does not delete a key that still has subkeys.
    // The count has to match the number of stations written in SetUp.
    for (int i = 0; i < 4; ++i) {
      CString section;
      section.Format(u"%s\\CH%d", kPresetTable, i);
      RegDeleteKeyW(key, section);
    }
    RegDeleteKeyW(key, kPresetTable);
    RegCloseKey(key);
    Reservations::TearDown();
  }
  // Looks the control up at each call, so it can be used only while the dialog is open.
  HWND List(CDlgReservedRecord& dialog) { return GetDlgItem(dialog.m_hWnd, IDC_RESERVED_LIST); }
  static constexpr const WCHAR* kPresetTable = u"PRESET1";
  static constexpr int kPresetRegion = -4;
};

TEST_F(ReservationList, ShowsTheEntriesAndLeavesChangeAndDeleteOffUntilOneIsChosen) {
  m_list.GetHead().state = 0;
  // A date whose month and day take two digits each.
  CChannelItem late = Entry(u"TBS", 3, 16, 14, 0, 23, 45);
  // Entry knows only January 2009, so both dates are replaced.
  late.SetStart(2026, 12, 16, 14, 0);
  late.SetEnd(2026, 12, 16, 23, 45);
  m_list.AddTail(late);
  OwnerWindow owner;
  CDlgReservedRecord dialog(&m_list, owner.Wnd());
  owner.RunInModalLoop([&] {
    HWND d = dialog.m_hWnd;
    EXPECT_EQ(Column(List(dialog), 0), (std::vector<CString>{u"NHK", u"ABS", u"AKT", u"TBS"}));
    EXPECT_EQ(Column(List(dialog), 1), (std::vector<CString>{u"録画中", u"待期中", u"待期中", u"待期中"}));
    // An entry whose recording could not start.
    EXPECT_EQ(CDlgReservedRecord::StateText(Entry(u"AKT", 2, 6, 20, 0, 21, 15, 2), true), CString(u"未録画"));
    // Month, day and hour are shown without a leading zero, the minutes with two digits.
    EXPECT_EQ(Column(List(dialog), 2)[0], CString(u"2009年1月5日 9時00分"));
    EXPECT_EQ(Column(List(dialog), 3)[2], CString(u"2009年1月6日 21時15分"));
    // Whole times in their columns, and the four columns fill the list.
    int widths = 0;
    for (int column = 0; column < 4; ++column) {
      const int width = (int)SendMessageW(List(dialog), LVM_GETCOLUMNWIDTH, column, 0);
      widths += width;
      // The two time columns are measured with the text of row 3, the entry whose month, day and
      // hours all have two digits. The text width plus 12 px of margins must not exceed the
      // column.
      if (column < 2) continue;
      const CString time = Column(List(dialog), column)[3];
      EXPECT_LE(SendMessageW(List(dialog), LVM_GETSTRINGWIDTHW, 0, (LPARAM)(LPCWSTR)time) + kCellMargins, width)
          << PelkoUtf16ToUtf8((LPCWSTR)time) << " is cut";
    }
    RECT client{};
    GetClientRect(List(dialog), &client);
    EXPECT_GE(widths, client.right - 2) << "an empty column is left";
    EXPECT_FALSE(IsEnabled(d, IDC_RESERVED_CHANGE));
    EXPECT_FALSE(IsEnabled(d, IDC_RESERVED_DELETE));
    // Posted and then pumped, so that the key passes through the accelerator handling of the loop;
    // a sent message would skip it.
    PostMessageW(List(dialog), WM_KEYDOWN, VK_DELETE, 0);
    PumpFor(0);
    EXPECT_EQ(m_list.GetCount(), 4) << "Delete with no row chosen does nothing";
    SelectRow(List(dialog), 1);
    EXPECT_TRUE(IsEnabled(d, IDC_RESERVED_CHANGE));
    EXPECT_TRUE(IsEnabled(d, IDC_RESERVED_DELETE));
    ExpectTidyLayout(d);
    ExpectLooksLike(d, "reservation_list");
    // Up and Down move the choice, not past either end.
    for (UINT key : {VK_DOWN, VK_DOWN, VK_UP, VK_UP, VK_UP}) PostMessageW(List(dialog), WM_KEYDOWN, key, 0);
    PumpFor(0);
    // From row 1 the five keys lead to 2, 3, 2, 1 and 0, so the first row is chosen at the end.
    EXPECT_EQ(SendMessageW(List(dialog), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 0);
    SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(owner.Count(WM_RESERVATIONS_CHANGED), 1u) << "closing tells the main window once more";
}

TEST_F(ReservationList, AddingSortsTheListAndTellsTheMainWindow) {
  OwnerWindow owner;
  CDlgReservedRecord dialog(&m_list, owner.Wnd());
  dialog.m_strKind = u"Video";
  dialog.m_nCurrentChannel = 3;
  owner.RunInModalLoop([&] {
    PostMessageW(List(dialog), WM_KEYDOWN, VK_INSERT, 0);
    // The order of the two posted messages matters. PumpFor fetches Insert first, which opens the
    // property dialog, and that dialog's loop then fetches these steps. Queued the other way
    // round, they would run before the property dialog exists.
    owner.RunInModalLoop([&] {
      HWND property = PropertyDialog();
      ASSERT_NE(property, nullptr);
      // The last entry ends on 6 January at 21:15, so the default start is 21:16.
      EXPECT_EQ(Fields(property)[3], CString(u"21")) << "a minute after the last entry";
      // 10:45 to 11:30 fits between the entries ending at 10:30 and starting at 12:00, so it is
      // accepted and belongs in row 1.
      Type(property, IDC_RECORD_START_YEAR, {u"2009", u"1", u"5", u"10", u"45"});
      Type(property, IDC_RECORD_END_YEAR, {u"2009", u"1", u"5", u"11", u"30"});
      SendDlgItemMessageW(property, IDC_RECORD_CHANNEL, CB_SETCURSEL, 3, 0);
      Press(property, IDOK);
      if (IsWindowVisible(property)) Press(property, IDCANCEL);
    });
    PumpFor(0);
    EXPECT_EQ(owner.Count(WM_RESERVATIONS_CHANGED), 1u);
    EXPECT_EQ(Column(List(dialog), 2)[1], CString(u"2009年1月5日 10時45分")) << "in start order";
    Press(dialog.m_hWnd, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(m_list.GetCount(), 4);
  const CChannelItem& added = m_list.GetAt(m_list.FindIndex(1));
  EXPECT_EQ(added.state, 1);
  EXPECT_EQ(added.channel, 3);
  EXPECT_EQ(added.kind, CString(u"Video"));
  EXPECT_EQ(added.start.wSecond, 0);
  // One message for the added entry and one for closing the list.
  EXPECT_EQ(owner.Count(WM_RESERVATIONS_CHANGED), 2u);
}

// Changing the entry being recorded: its start cannot be typed in and may lie
// in the past; it keeps its state.
TEST_F(ReservationList, TheEntryBeingRecordedKeepsItsStateAndItsStart) {
  // One and a half hours are 5400000 ms.
  PelkoSetClockEpoch(kJan5At8 + 3600000LL * 3 / 2);  // 09:30, during the first entry
  m_list.GetHead().state = 0;
  OwnerWindow owner;
  CDlgReservedRecord dialog(&m_list, owner.Wnd());
  owner.RunInModalLoop([&] {
    // Nothing fetches messages between here and the press on Change, so these steps wait until the
    // property dialog's loop runs.
    owner.RunInModalLoop([&] {
      HWND property = PropertyDialog();
      ASSERT_NE(property, nullptr);
      // Covers the five start fields; the odd offset is the spin next to each.
      for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(IsEnabled(property, IDC_RECORD_START_YEAR + 2 * i));
        EXPECT_TRUE(IsEnabled(property, IDC_RECORD_START_YEAR + 2 * i + 1)) << "its spin stays";
      }
      // Offset 6 is the hour, so the end moves from 10:30 to 11:30 and stays clear of the entry at
      // 12:00. The start at 09:00 already lies behind the clock's 09:30, which would be refused
      // for a new reservation.
      SetDlgItemTextW(property, IDC_RECORD_END_YEAR + 6, u"11");
      Press(property, IDOK);
      if (IsWindowVisible(property)) Press(property, IDCANCEL);
    });
    SelectRow(List(dialog), 0);
    Press(dialog.m_hWnd, IDC_RESERVED_CHANGE);
    Press(dialog.m_hWnd, IDOK);
  });
  dialog.DoModal();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(m_list.GetHead().state, 0);
  EXPECT_EQ(m_list.GetHead().start.wHour, 9);
  EXPECT_EQ(m_list.GetHead().end.wHour, 11);
  EXPECT_EQ(owner.Count(WM_RESERVATIONS_CHANGED), 2u) << "the change, then the closing";
}

// The main window's timer starts the first entry's recording while the list is open.
TEST_F(ReservationList, TheEntryBeingRecordedCannotBeDeleted) {
  OwnerWindow owner;
  SetTimer(owner.Handle(), 1, 50, nullptr);
  owner.onMessage = [&](UINT message, WPARAM, LPARAM) {
    // The tick repeats every 50 ms, and setting the same state again changes nothing.
    if (message == WM_TIMER) m_list.GetHead().state = 0;
  };
  CDlgReservedRecord dialog(&m_list, owner.Wnd());
  owner.RunInModalLoop([&] {
    SelectRow(List(dialog), 0);
    // The row is chosen while the entry still waits; the recording starts afterwards. Delete must
    // therefore go by the entry's present state and not by what it was when the row was chosen.
    PumpUntil([&] { return m_list.GetHead().state == 0; });
    PostMessageW(List(dialog), WM_KEYDOWN, VK_DELETE, 0);
    PumpFor(0);
    Press(dialog.m_hWnd, IDOK);
  });
  dialog.DoModal();
  EXPECT_EQ(m_list.GetCount(), 3);
  EXPECT_EQ(Messages(), (std::vector<CString>{u"録画中の予約は削除することができないです。"}));
  EXPECT_EQ(owner.Count(WM_RESERVATIONS_CHANGED), 1u) << "only the closing";
}

// The main window's timer removes the first entry (its recording ended) while
// the property dialog is open on the second: on its return the row no longer
// shows that entry, so nothing is changed, and the rows are refreshed.
TEST_F(ReservationList, AChangeMadeWhileTheListMovedIsDropped) {
  OwnerWindow owner;
  bool timerFired = false;
  SetTimer(owner.Handle(), 1, 50, nullptr);
  owner.onMessage = [&](UINT message, WPARAM, LPARAM) {
    // Acts once, and not before the property dialog is open. Without the flag each tick would
    // remove another entry.
    if (message != WM_TIMER || timerFired || PropertyDialog() == nullptr) return;
    timerFired = true;
    m_list.RemoveHead();
  };
  CDlgReservedRecord dialog(&m_list, owner.Wnd());
  owner.RunInModalLoop([&] {
    owner.RunInModalLoop([&] {
      HWND property = PropertyDialog();
      ASSERT_NE(property, nullptr);
      // Waits for the removal, so that OK is pressed when index 1 no longer holds ABS but AKT.
      PumpUntil([&] { return timerFired; });
      // 15:00 to 16:00 is free, so the property dialog itself accepts the times and it is the list
      // that has to drop the change.
      SetDlgItemTextW(property, IDC_RECORD_START_YEAR + 6, u"15");
      SetDlgItemTextW(property, IDC_RECORD_END_YEAR + 6, u"16");
      Press(property, IDOK);
      if (IsWindowVisible(property)) Press(property, IDCANCEL);
    });
    SelectRow(List(dialog), 1);
    Press(dialog.m_hWnd, IDC_RESERVED_CHANGE);
    EXPECT_EQ(Column(List(dialog), 0), (std::vector<CString>{u"ABS", u"AKT"}));
    // A stale row is not deleted either: the list moves again before Delete.
    SelectRow(List(dialog), 0);
    // The rows are not refreshed yet: row 0 still shows ABS while the list now begins with the new
    // entry.
    m_list.AddHead(Entry(u"NEW", 0, 5, 8, 30, 8, 50));
    Press(dialog.m_hWnd, IDC_RESERVED_DELETE);
    EXPECT_EQ(m_list.GetCount(), 3);
    Press(dialog.m_hWnd, IDOK);
  });
  dialog.DoModal();
  ASSERT_EQ(m_list.GetCount(), 3);
  // Had the change landed on either entry, its end hour would be 16.
  EXPECT_EQ(m_list.GetAt(m_list.FindIndex(1)).end.wHour, 13) << "ABS unchanged";
  EXPECT_EQ(m_list.GetAt(m_list.FindIndex(2)).end.wHour, 21) << "AKT unchanged";
  EXPECT_EQ(owner.Count(WM_RESERVATIONS_CHANGED), 1u) << "only the closing";
}

// Entries made on Tokyo's list, then the region changed to Saitama's, which
// numbers the same stations otherwise and lacks one of them: each entry keeps
// the station it names, and the one no channel carries is marked, offers no
// channel, and once given one waits again.
TEST_F(Reservations, AfterTheChannelListChangedTheEntriesKeepTheStationsTheyName) {
  constexpr int kTokyo = 31, kSaitama = 28;
  // Positions in Saitama's channel list. The entries below carry the numbers of Tokyo's list,
  // where 日本テレビ is 2, a number that belongs to another station here.
  constexpr int kSaitamaTv = 2, kNipponTvInSaitama = 3;
  App().WriteProfileInt(u"Settings\\general", u"region", kTokyo);
  m_list.AddTail(Entry(u"東京ＭＸテレビ", 7, 5, 7, 30, 8, 45, 2));  // fell due, told, not recorded
  m_list.AddTail(Entry(u"日本テレビ", 2, 5, 9, 0, 10, 30));
  m_list.AddTail(Entry(u"テレビ東京", 5, 5, 12, 0, 13, 0));
  // Changed before the dialog opens, so it reads the entries against the new list.
  App().WriteProfileInt(u"Settings\\general", u"region", kSaitama);

  // Returns the combo's selected index and its text. With nothing selected the index is CB_ERR,
  // which is negative, and the text stays empty because there is no item to ask for.
  const auto chosen = [](HWND property) {
    const int index = (int)SendDlgItemMessageW(property, IDC_RECORD_CHANNEL, CB_GETCURSEL, 0, 0);
    WCHAR text[64] = {};
    if (index >= 0) SendDlgItemMessageW(property, IDC_RECORD_CHANNEL, CB_GETLBTEXT, index, (LPARAM)text);
    return std::pair{index, CString(text)};
  };
  OwnerWindow owner;
  CDlgReservedRecord dialog(&m_list, owner.Wnd());
  // Filled inside the steps and checked after DoModal, when the combo no longer exists.
  std::pair<int, CString> shownForNipponTv, shownForTheGoneOne;
  std::vector<CString> refusals;
  owner.RunInModalLoop([&] {
    HWND rows = GetDlgItem(dialog.m_hWnd, IDC_RESERVED_LIST);
    EXPECT_EQ(Column(rows, 0), (std::vector<CString>{u"東京ＭＸテレビ", u"日本テレビ", u"テレビ東京"}));
    EXPECT_EQ(Column(rows, 1), (std::vector<CString>{u"局なし", u"待期中", u"待期中"}));
    ExpectLooksLike(dialog.m_hWnd, "reservation_list_station_gone");
    owner.RunInModalLoop([&] {
      HWND property = PropertyDialog();
      ASSERT_NE(property, nullptr);
      shownForNipponTv = chosen(property);
      // Pressed without changing anything: the entry must come back with its station's new number,
      // 3 in place of 2.
      Press(property, IDOK);
      if (IsWindowVisible(property)) Press(property, IDCANCEL);
    });
    SelectRow(rows, 1);
    Press(dialog.m_hWnd, IDC_RESERVED_CHANGE);

    owner.RunInModalLoop([&] {
      HWND property = PropertyDialog();
      ASSERT_NE(property, nullptr);
      shownForTheGoneOne = chosen(property);
      // The old start at 07:30 is already past, so it is moved to 08:01, a minute ahead of the
      // clock. The end stays at 08:45, before the next entry at 09:00, which leaves the missing
      // channel as the reason for the refusal.
      Type(property, IDC_RECORD_START_YEAR, {u"2009", u"1", u"5", u"8", u"1"});
      Press(property, IDOK);
      // Taking the refusal here also clears the history, so the check at the end covers only what
      // came after it.
      refusals = Messages();
      SendDlgItemMessageW(property, IDC_RECORD_CHANNEL, CB_SETCURSEL, kSaitamaTv, 0);
      Press(property, IDOK);
      if (IsWindowVisible(property)) Press(property, IDCANCEL);
    });
    SelectRow(rows, 0);
    Press(dialog.m_hWnd, IDC_RESERVED_CHANGE);
    EXPECT_EQ(Column(rows, 0), (std::vector<CString>{u"テレビ埼玉", u"日本テレビ", u"テレビ東京"}));
    EXPECT_EQ(Column(rows, 1), (std::vector<CString>{u"待期中", u"待期中", u"待期中"}));
    Press(dialog.m_hWnd, IDOK);
  });
  dialog.DoModal();
  EXPECT_EQ(shownForNipponTv, (std::pair{kNipponTvInSaitama, CString(u"日本テレビ")}));
  EXPECT_EQ(shownForTheGoneOne.first, CB_ERR) << "no other station is offered in its place";
  EXPECT_EQ(refusals, (std::vector<CString>{u"録画チャンネルを選択してください。"}));
  ASSERT_EQ(m_list.GetCount(), 3);
  const CChannelItem& given = m_list.GetAt(m_list.FindIndex(0));
  EXPECT_EQ(given.station, CString(u"テレビ埼玉"));
  EXPECT_EQ(given.channel, kSaitamaTv);
  // The entry came in with state 2.
  EXPECT_EQ(given.state, 1) << "given a station and a start ahead, it waits again";
  EXPECT_EQ(m_list.GetAt(m_list.FindIndex(1)).channel, kNipponTvInSaitama) << "OK keeps the station's new place";
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ReservationList, TheRowsFollowTheMainWindowsChangesEveryThreeSeconds) {
  // With the clock at ten times its speed, the three seconds between refreshes pass in about 0.3
  // seconds of real time.
  PelkoSetClockSpeed(10);
  OwnerWindow owner;
  CDlgReservedRecord dialog(&m_list, owner.Wnd());
  owner.RunInModalLoop([&] {
    SelectRow(List(dialog), 2);
    // Changed directly in the list and without telling the dialog, so the new text can appear only
    // through the dialog's own refresh. The wait of 4000 ms on the sped-up clock leaves one second
    // beyond the interval.
    m_list.GetHead().state = 0;
    EXPECT_TRUE(PumpUntil([&] { return Column(List(dialog), 1)[0] == CString(u"録画中"); }, 4000));
    EXPECT_EQ(SendMessageW(List(dialog), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 2) << "the choice stays";
    Press(dialog.m_hWnd, IDOK);
  });
  dialog.DoModal();
}

}  // namespace
