/*
 * Shows the caller's reservations as rows and edits that same list in place. The main window may
 * change the list while the dialog is open, so m_shown keeps a copy of the entry behind each row,
 * and EntryOfRow compares the two before a row number is used as a list position. Adding and
 * changing run CDlgRecordProperty, then sort the list, refill the rows and tell the owner;
 * deleting takes the entry, its row and its copy out together. A timer refills the rows every
 * three seconds.
 */
#include "DlgReservedRecord.h"

#include <algorithm>

#include "DialogIEPG.h"
#include "DlgRecordProperty.h"
#include "MainWindowMessages.h"
#include "ReservationChecks.h"
#include "ReservedStation.h"
#include "dialogs_scan_ids.h"

namespace {

constexpr UINT_PTR kRefreshTimer = 1092;
constexpr UINT kRefreshMs = 3000;
constexpr int kStateRecording = 0;
constexpr int kStateWaiting = 1;
constexpr int kStateNotRecorded = 2;

struct Column {
  const WCHAR* heading;
  int width;
};
constexpr Column kColumns[] = {{u"チャンネル", 92}, {u"状態", 55}, {u"録画日時", 155}, {u"終了日時", 155}};

// Weekday and milliseconds are left out, so two times that differ only there count as the same.
bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// The state is deliberately not compared: an entry that goes from waiting to recording is still
// the same entry, and its row stays usable.
bool SameEntry(const CChannelItem& a, const CChannelItem& b) {
  return a.kind == b.kind && a.station == b.station && a.channel == b.channel && SameTime(a.start, b.start) &&
         SameTime(a.end, b.end);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgReservedRecord, CDialog)
ON_BN_CLICKED(IDC_RESERVED_ADD, OnAdd)
ON_BN_CLICKED(IDC_RESERVED_CHANGE, OnChange)
ON_BN_CLICKED(IDC_RESERVED_DELETE, OnDelete)
ON_BN_CLICKED(IDC_RESERVED_IEPG, OnIepg)
ON_COMMAND(ID_LIST_ADD_ROW, OnAdd)
ON_COMMAND(ID_LIST_DELETE_ROW, OnDelete)
ON_COMMAND(ID_LIST_PREVIOUS_ROW, OnPreviousRow)
ON_COMMAND(ID_LIST_NEXT_ROW, OnNextRow)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_RESERVED_LIST, OnItemChanged)
ON_NOTIFY(NM_DBLCLK, IDC_RESERVED_LIST, OnDoubleClick)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgReservedRecord::CDlgReservedRecord(CList<CChannelItem>* pList, CWnd* pParent)
    : CDialog(IDD_RESERVED_RECORD, pParent), m_pList(pList) {}

CDlgReservedRecord::~CDlgReservedRecord() = default;

CString CDlgReservedRecord::StateText(const CChannelItem& item, bool stationListed) {
  // The order of the tests sets the priority: a missing station hides "not recorded" and
  // "waiting", but never "recording".
  if (item.state != kStateRecording && !stationListed) return u"局なし";
  if (item.state == kStateNotRecorded) return u"未録画";
  return item.state == kStateRecording ? u"録画中" : u"待期中";
}

// Only the minute is padded to two digits, so five past nine reads 9時05分.
CString CDlgReservedRecord::TimeText(const SYSTEMTIME& time) {
  CString text;
  text.Format(u"%d年%d月%d日 %d時%02d分", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
  return text;
}

void CDlgReservedRecord::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RESERVED_LIST, m_list);
}

BOOL CDlgReservedRecord::PreTranslateMessage(MSG* pMsg) {
  // The accelerators are tried before the dialog's own key handling, which would otherwise take
  // keys such as the arrows or Enter for itself.
  if (m_hAccel != nullptr && TranslateAcceleratorW(m_hWnd, m_hAccel, pMsg)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDlgReservedRecord::OnInitDialog() {
  CDialog::OnInitDialog();
  m_hAccel = LoadAcceleratorsW(AfxGetApp() != nullptr ? AfxGetApp()->m_hInstance : nullptr,
                               MAKEINTRESOURCEW(IDR_LIST_DIALOG_KEYS));
  SetWindowText(u"予約録画");
  // The two times share what the list has beside the first two columns, so
  // that a whole time ("2026年12月16日 14時00分") fits and no empty column is left.
  CRect client;
  m_list.GetClientRect(&client);
  // The widths in the table are the least the time columns get. A client width of 500 gives each
  // (500 - 92 - 55) / 2 = 176, while 400 would give 126 and so stays at 155.
  const int timeWidth = std::max(kColumns[2].width, (client.Width() - kColumns[0].width - kColumns[1].width) / 2);
  for (int i = 0; i < (int)std::size(kColumns); ++i)
    m_list.InsertColumn(i, kColumns[i].heading, LVCFMT_LEFT, i < 2 ? kColumns[i].width : timeWidth);
  m_list.SetWholeRowSelect(TRUE);
  FillRows();
  // Nothing is selected yet; OnItemChanged enables both buttons once a row is.
  GetDlgItem(IDC_RESERVED_CHANGE)->EnableWindow(FALSE);
  GetDlgItem(IDC_RESERVED_DELETE)->EnableWindow(FALSE);
  SetTimer(kRefreshTimer, kRefreshMs);
  return TRUE;
}

// Rows, m_shown and the list end up in the same order, so one index serves all three. Refilling
// drops the selection, and a caller that wants to keep it must select the row again, as OnTimer
// does.
void CDlgReservedRecord::FillRows() {
  m_list.DeleteAllItems();
  m_shown.clear();
  // The station names are fetched once and used for every row's lookup.
  const std::vector<CString> names = ListedStationNames();
  for (POSITION pos = m_pList->GetHeadPosition(); pos != nullptr;) {
    const CChannelItem& item = m_pList->GetNext(pos);
    const int row = m_list.InsertItem(m_list.GetItemCount(), item.station);
    m_list.SetItemText(row, 1, StateText(item, FindReservedChannel(item.station, item.channel, names) >= 0));
    m_list.SetItemText(row, 2, TimeText(item.start));
    m_list.SetItemText(row, 3, TimeText(item.end));
    m_shown.push_back(item);
  }
}

void CDlgReservedRecord::Refresh() {
  // Sorting moves entries, so the rows must be rebuilt after it, and a row number taken earlier
  // may now mean another entry.
  SortReservations(m_pList, FALSE);
  FillRows();
}

void CDlgReservedRecord::TellOwner() {
  // The message is sent, not posted, so the owner has dealt with the changed list before this
  // returns. A dialog without an owner tells nobody.
  if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::SendMessageW(owner, WM_RESERVATIONS_CHANGED, 0, 0);
}

int CDlgReservedRecord::SelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

void CDlgReservedRecord::SelectRow(int row) {
  // Index -1 addresses every row: the old selection is cleared first, so that exactly one row ends
  // up selected.
  m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(row, FALSE);
}

POSITION CDlgReservedRecord::EntryOfRow(int row) {
  // A row outside m_shown, or a list that has become shorter, gives no position. If the first
  // entry has gone since the last fill, FindIndex(2) finds what row 3 shows; the comparison
  // notices this, and the rows are refilled instead of the wrong entry being used.
  POSITION pos = row >= 0 && row < (int)m_shown.size() ? m_pList->FindIndex(row) : nullptr;
  if (pos != nullptr && SameEntry(m_pList->GetAt(pos), m_shown[(size_t)row])) return pos;
  Refresh();
  return nullptr;
}

void CDlgReservedRecord::OnAdd() {
  CDlgRecordProperty property(m_pList);
  property.SetChannel(m_strKind, m_nCurrentChannel);
  if (property.DoModal() != IDOK) return;
  CChannelItem item;
  item.kind = m_strKind;
  item.station = property.m_strStation;
  item.channel = property.m_nChosenChannel;
  item.state = kStateWaiting;
  item.SetStart((int)property.m_nStartYear, (int)property.m_nStartMonth, (int)property.m_nStartDay,
                (int)property.m_nStartHour, (int)property.m_nStartMinute);
  item.SetEnd((int)property.m_nEndYear, (int)property.m_nEndMonth, (int)property.m_nEndDay, (int)property.m_nEndHour,
              (int)property.m_nEndMinute);
  // The entry goes in at the tail and Refresh sorts it into its place; the owner is told last, so
  // it finds the list already in order.
  m_pList->AddTail(item);
  Refresh();
  TellOwner();
}

// The entry is looked up again after the property dialog: the main window's
// timer may have started, ended or removed entries while it was open.
void CDlgReservedRecord::OnChange() {
  const int row = SelectedRow();
  if (row < 0) return;
  POSITION pos = EntryOfRow(row);
  if (pos == nullptr) return;
  // A copy, so that the channel can be corrected for the dialog without touching the list if the
  // person cancels.
  CChannelItem entry = m_pList->GetAt(pos);
  // The reserved station where the channel list has it now; none chosen when it has gone.
  entry.channel = FindReservedChannel(entry.station, entry.channel, ListedStationNames());
  CDlgRecordProperty property(m_pList);
  // The state doubles as the switch for the past check: recording is 0 and turns it off, since
  // that entry's start has already passed; the two other states turn it on.
  property.m_nCheckPast = entry.state;
  property.LoadItem(entry, row);
  if (property.DoModal() != IDOK) return;
  pos = EntryOfRow(row);
  if (pos == nullptr) return;
  CChannelItem& changed = m_pList->GetAt(pos);
  changed.kind = m_strKind;
  // One that was not recorded (its station gone, its file refused) waits
  // again once the person has changed it; a start already past records the rest.
  if (changed.state == kStateNotRecorded) changed.state = kStateWaiting;
  changed.station = property.m_strStation;
  changed.channel = property.m_nChosenChannel;
  changed.SetStart((int)property.m_nStartYear, (int)property.m_nStartMonth, (int)property.m_nStartDay,
                   (int)property.m_nStartHour, (int)property.m_nStartMinute);
  changed.SetEnd((int)property.m_nEndYear, (int)property.m_nEndMonth, (int)property.m_nEndDay,
                 (int)property.m_nEndHour, (int)property.m_nEndMinute);
  Refresh();
  TellOwner();
}

// The entry being recorded stays: the main window's timer ends its recording by position.
void CDlgReservedRecord::OnDelete() {
  const int row = SelectedRow();
  if (row < 0) return;
  POSITION pos = EntryOfRow(row);
  if (pos == nullptr) return;
  if (m_pList->GetAt(pos).state == kStateRecording) {
    AfxMessageBox(u"録画中の予約は削除することができないです。", MB_OK);
    return;
  }
  // Entry, row and copy are removed at the same index, which keeps the three in step without a
  // refill. The order of the others does not change, so no sorting is needed.
  m_pList->RemoveAt(pos);
  m_list.DeleteItem(row);
  m_shown.erase(m_shown.begin() + row);
  TellOwner();
}

void CDlgReservedRecord::OnIepg() {
  CDialogIEPG sites;
  sites.DoModal();
}

void CDlgReservedRecord::OnPreviousRow() {
  const int row = SelectedRow();
  // The selection stops at the first row and does not wrap; with nothing selected the row is -1
  // and nothing moves.
  if (m_list.GetItemCount() > 1 && row > 0) SelectRow(row - 1);
}

void CDlgReservedRecord::OnNextRow() {
  const int row = SelectedRow();
  if (m_list.GetItemCount() > 1 && row >= 0 && row + 1 < m_list.GetItemCount()) SelectRow(row + 1);
}

void CDlgReservedRecord::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  // A row that loses its selection and focus reports 0 and the newly selected one reports its new
  // state. SelectRow clears before it sets, so the last report leaves the buttons enabled.
  // OnChange and OnDelete still check for a selected row themselves.
  const BOOL any = change->uNewState != 0;
  GetDlgItem(IDC_RESERVED_CHANGE)->EnableWindow(any);
  GetDlgItem(IDC_RESERVED_DELETE)->EnableWindow(any);
  *pResult = 0;
}

void CDlgReservedRecord::OnDoubleClick(NMHDR*, LRESULT* pResult) {
  OnChange();
  *pResult = 0;
}

// Shows the states the main window's timer changes while the dialog is open.
void CDlgReservedRecord::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kRefreshTimer) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  // FillRows drops the selection, so it is noted by row number and set again if that row still
  // exists.
  const int row = SelectedRow();
  FillRows();
  if (row >= 0 && row < m_list.GetItemCount()) SelectRow(row);
}

BOOL CDlgReservedRecord::DestroyWindow() {
  // The timer is stopped while the window it belongs to still exists.
  KillTimer(kRefreshTimer);
  return CDialog::DestroyWindow();
}

// However the dialog closes, the main window looks at the list once more.
void CDlgReservedRecord::OnDestroy() {
  // Sent before the base handler, while m_hWnd can still be asked for its owner.
  TellOwner();
  CDialog::OnDestroy();
}
