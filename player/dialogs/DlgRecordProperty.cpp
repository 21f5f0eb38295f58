/*
 * Edits one reservation in a modal dialog: ten numbers, start in fields 0-4 and end in 5-9, each
 * with an edit and a spin control, plus a channel and a folder. The caller fills the public
 * members before DoModal, because OnInitDialog derives the ranges and shown values from them.
 * While the dialog is open, the change handlers copy the edits into the members, fit the day to
 * its month and write it back, with m_bInitialised as their guard. OnOK reads everything again and
 * closes only when no refusal code is left; the caller then takes the result from the members.
 */
#include "DlgRecordProperty.h"

#include <shlobj.h>

#include "BrowseFolder.h"
#include "ChannelLookup.h"
#include "DialogText.h"
#include "ReservationChecks.h"
#include "dialogs_scan_ids.h"

namespace {

constexpr UINT kBrowseTitle = 61383;  // "保存するフォルダを選択してください。"
constexpr int kFirstEdit = IDC_RECORD_START_YEAR;  // edits every second id from here, spins between
constexpr int kEndFields = 5;                      // fields 0-4 start, 5-9 end
// Offsets within one half of the fields; add kEndFields for the end, so the end's day is field 5 +
// 2 = 7.
constexpr int kYear = 0, kMonth = 1, kDay = 2, kHour = 3, kMinute = 4;
constexpr __time64_t kMinute64 = 60;
constexpr __time64_t kHour64 = 3600;
constexpr int kCheckSecond = 59;

}  // namespace

// Only years and months are watched, since they alone decide how many days the day field may
// offer. The other fields are picked up by the next ReadFields.
BEGIN_MESSAGE_MAP(CDlgRecordProperty, CDialog)
ON_EN_CHANGE(IDC_RECORD_START_YEAR, OnStartYearChanged)
ON_EN_CHANGE(IDC_RECORD_START_YEAR + 2, OnStartMonthChanged)
ON_EN_CHANGE(IDC_RECORD_END_YEAR, OnEndYearOrMonthChanged)
ON_EN_CHANGE(IDC_RECORD_END_YEAR + 2, OnEndYearOrMonthChanged)
ON_BN_CLICKED(IDC_RECORD_FOLDER_BROWSE, OnBrowseFolder)
END_MESSAGE_MAP()

CDlgRecordProperty::CDlgRecordProperty(CList<CChannelItem>* pList, CWnd* pParent)
    : CDialog(IDD_RECORD_PROPERTY, pParent), m_pList(pList) {}

CDlgRecordProperty::~CDlgRecordProperty() = default;

void CDlgRecordProperty::SetChannel(LPCTSTR kind, int channel) {
  m_strKind = kind;
  m_nChannel = channel;
}

int CDlgRecordProperty::LoadItem(const CChannelItem& item, int index) {
  m_strKind = item.kind;
  m_nChannel = item.channel;
  m_nStartYear = item.start.wYear;
  m_nStartMonth = item.start.wMonth;
  m_nStartDay = item.start.wDay;
  m_nStartHour = item.start.wHour;
  m_nStartMinute = item.start.wMinute;
  // An ended entry stops here, before the edit mode and the skip index are set. With m_nEditMode
  // still 0, OnInitDialog then replaces the start copied above with its own suggestion.
  if (LocalTimeOf(item.end) < _time64(nullptr)) return 0;
  m_nEndYear = item.end.wYear;
  m_nEndMonth = item.end.wMonth;
  m_nEndDay = item.end.wDay;
  m_nEndHour = item.end.wHour;
  m_nEndMinute = item.end.wMinute;
  m_nEditMode = 1;
  // Position of the edited entry, which OnOK hands to ValidateReservation; a new entry keeps -1.
  m_nSkipIndex = index;
  return 1;
}

// A code without a case gives an empty string.
CString CDlgRecordProperty::RefusalText(int code) {
  switch (code) {
    case kReservationStartPassed: return u"録画開始時間か過ぎました。 録画時間を修正してください。";
    case kReservationEmptyRange: return u"録画スタート時間と終了時間が同一です。 録画時間を修正してください。";
    case kReservationStartAfterEnd: return u"録画スタート時間が終了時間より以後です。 録画時間を修正してください。";
    case kReservationOverlap: return u"前の録画予約時間と重複になります。 録画時間を修正してください。";
    case kInvalidDate: return u"録画日時が正しくないです。 録画時間を修正してください。";
    case kNoChannel: return u"録画チャンネルを選択してください。";
  }
  return CString();
}

// The table's order must match both the control ids in DoDataExchange and the offsets kYear to
// kMinute. The index is not checked, so callers must stay within 0 to 9.
UINT* CDlgRecordProperty::Field(int index) {
  UINT* fields[kFieldCount] = {&m_nStartYear, &m_nStartMonth, &m_nStartDay, &m_nStartHour, &m_nStartMinute,
                               &m_nEndYear,   &m_nEndMonth,   &m_nEndDay,   &m_nEndHour,   &m_nEndMinute};
  return fields[index];
}

void CDlgRecordProperty::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  for (int i = 0; i < kFieldCount; ++i) {
    // Edits and spins alternate in the resource ids: field 5, the end year, has its edit at
    // kFirstEdit + 10 and its spin at kFirstEdit + 11. Renumbering one control breaks the whole
    // sequence.
    DDX_Control(pDX, kFirstEdit + 2 * i, m_edits[i]);
    DDX_Control(pDX, kFirstEdit + 2 * i + 1, m_spins[i]);
  }
  DDX_Control(pDX, IDC_RECORD_CHANNEL, m_channelCombo);
}

void CDlgRecordProperty::ReadFields() {
  GetDlgItemText(IDC_RECORD_FOLDER, m_strFolder);
  for (int i = 0; i < kFieldCount; ++i) {
    // The edits deliver floats, so the value is rounded to the nearest whole number, 6.7 to 7. A
    // negative value becomes 0 first, because converting it to UINT is undefined.
    const float value = m_edits[i].GetValue();
    *Field(i) = value < 0 ? 0u : (UINT)(value + 0.5f);
  }
}

void CDlgRecordProperty::ShowFields() {
  // Showing the fields is no change of them.
  const BOOL initialised = m_bInitialised;
  // The old flag is put back at the end rather than set to TRUE, because SetUpSpins and
  // OnStartYearChanged call this with the flag already down and still have controls to set
  // afterwards.
  m_bInitialised = FALSE;
  SetDlgItemText(IDC_RECORD_FOLDER, m_strFolder);
  for (int i = 0; i < kFieldCount; ++i) m_edits[i].SetValue((float)*Field(i));
  m_bInitialised = initialised;
}

BOOL CDlgRecordProperty::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_nEditMode ? u"予約録画 修正" : u"予約録画 追加");
  SetDlgItemText(IDC_RECORD_CHANNEL_LABEL, u"録画チャンネル");
  if (!m_nEditMode) {
    // A new entry is suggested one minute after the end of the list's last entry, or now when the
    // list is empty, and lasts an hour: after an entry ending at 21:00 it runs from 21:01 to
    // 22:01.
    const __time64_t start =
        m_pList->IsEmpty() ? _time64(nullptr) : LocalTimeOf(m_pList->GetTail().end) + kMinute64;
    const SYSTEMTIME from = LocalSystemTimeOf(start), to = LocalSystemTimeOf(start + kHour64);
    m_nStartYear = from.wYear, m_nStartMonth = from.wMonth, m_nStartDay = from.wDay;
    m_nStartHour = from.wHour, m_nStartMinute = from.wMinute;
    m_nEndYear = to.wYear, m_nEndMonth = to.wMonth, m_nEndDay = to.wDay;
    m_nEndHour = to.wHour, m_nEndMinute = to.wMinute;
  }
  SetUpSpins();
  // SetUpSpins has shown the fields once already, before the folder was known; the ShowFields
  // below brings the stored folder on screen.
  m_strFolder = AfxGetApp()->GetProfileString(u"Settings\\general", u"rec_folder", u"");
  FillChannels();
  ShowFields();
  return TRUE;
}

void CDlgRecordProperty::SetUpSpins() {
  m_bInitialised = FALSE;
  // Both year spins run from the start year to the next, so an entry can cross New Year: 2026
  // gives 2026 to 2027 for start and end alike.
  const float firstYear = (float)m_nStartYear;
  for (int i = 0; i < kFieldCount; ++i) {
    const int part = i % kEndFields;
    const bool end = i >= kEndFields;
    float low = 0, high = 59;
    switch (part) {
      case kYear: low = firstYear, high = firstYear + 1; break;
      case kMonth: low = 1, high = 12; break;
      case kDay:
        low = 1;
        // Each half takes its own year and month, so a start in February 2028 allows 29 days while
        // an end in March allows 31.
        high = (float)DaysInMonth(end ? (int)m_nEndYear : (int)m_nStartYear, end ? (int)m_nEndMonth : (int)m_nStartMonth);
        break;
      case kHour: high = 23; break;
    }
    m_spins[i].SetBuddyEdit(&m_edits[i]);
    m_spins[i].SetRange(low, high);
    m_spins[i].SetValue((float)*Field(i));
    m_spins[i].SetStep(1);
  }
  if (!m_nCheckPast)
    for (int i = 0; i < kEndFields; ++i) m_edits[i].EnableWindow(FALSE);
  ShowFields();
  m_bInitialised = TRUE;
}

void CDlgRecordProperty::FillChannels() {
  m_channelCombo.ResetContent();
  const int count = GetChannelCount();
  for (int i = 0; i < count; ++i) {
    int frequency = 0, rate = 0;
    CString bname, sname;
    // OnOK uses the selected row as the channel number, so a channel without information ends the
    // list instead of being skipped; skipping it would shift the numbers of the channels after it.
    if (!GetChannelInfo(i, &frequency, &bname, &sname, &rate)) break;
    m_channelCombo.AddString(sname);
  }
  // A channel outside the list selects nothing, and OnOK then refuses with kNoChannel until one is
  // chosen.
  m_channelCombo.SetCurSel(m_nChannel >= 0 && m_nChannel < m_channelCombo.GetCount() ? m_nChannel : -1);
}

void CDlgRecordProperty::FitDay(UINT year, UINT month, int dayField) {
  // A month that is still being typed can be 0 or above 12; the day and its range then stay as
  // they are until the month is valid.
  if (month < 1 || month > 12) return;
  const UINT last = (UINT)DaysInMonth((int)year, (int)month);
  // Changing 31 January 2026 to month 2 makes the day 28. The member is lowered before the range
  // and value go to the spin, so that both agree.
  if (*Field(dayField) > last) *Field(dayField) = last;
  m_spins[dayField].SetRange(1, (float)last);
  m_spins[dayField].SetValue((float)*Field(dayField));
}

// The handlers change fields themselves; the flag keeps those changes from
// coming back as new changes.
void CDlgRecordProperty::OnStartYearChanged() {
  if (!m_bInitialised) return;
  m_bInitialised = FALSE;
  ReadFields();
  FitDay(m_nStartYear, m_nStartMonth, kDay);
  // The end year is only pulled up, never down: moving the start from 2026 to 2027 takes an end in
  // 2026 along. The end's month stays, so the end can still lie before the start, which is left to
  // the check in OnOK.
  if (m_nEndYear < m_nStartYear) {
    m_nEndYear = m_nStartYear;
    ShowFields();
    m_spins[kEndFields + kYear].SetValue((float)m_nEndYear);
    m_spins[kEndFields + kMonth].SetValue((float)m_nEndMonth);
    // The end's day may not exist in its new year: 29 February 2028 moved to 2029 becomes the
    // 28th.
    FitDay(m_nEndYear, m_nEndMonth, kEndFields + kDay);
  }
  m_bInitialised = TRUE;
}

void CDlgRecordProperty::OnStartMonthChanged() {
  if (!m_bInitialised) return;
  m_bInitialised = FALSE;
  ReadFields();
  FitDay(m_nStartYear, m_nStartMonth, kDay);
  m_bInitialised = TRUE;
}

void CDlgRecordProperty::OnEndYearOrMonthChanged() {
  if (!m_bInitialised) return;
  m_bInitialised = FALSE;
  ReadFields();
  FitDay(m_nEndYear, m_nEndMonth, kEndFields + kDay);
  m_bInitialised = TRUE;
}

void CDlgRecordProperty::OnBrowseFolder() {
  // Typed values must reach the members first, because the ShowFields at the end writes all
  // members back over the edits.
  ReadFields();
  CString start = m_strFolder;
  if (!start.IsEmpty() && start.Right(1) != u"\\") start += u"\\";
  // The title and the start folder are named locals because the structure holds bare pointers to
  // their text, which must stay valid until SHBrowseForFolderW returns.
  const CString title = LoadDialogString(kBrowseTitle);
  BROWSEINFOW info{};
  info.hwndOwner = m_hWnd;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = BrowseFolderCallback;
  info.lParam = (LPARAM)(LPCWSTR)start;
  if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info)) {
    WCHAR path[MAX_PATH] = {};
    // Cancelling, or choosing something without a file system path, leaves the folder as it was.
    // The returned item list belongs to the caller and is freed whether or not it gave a path.
    if (SHGetPathFromIDListW(chosen, path)) m_strFolder = CString(path) + u"\\";
    ILFree(chosen);
  }
  ShowFields();
}

bool CDlgRecordProperty::FieldsNameRealDates() {
  for (int first : {0, kEndFields}) {
    const UINT year = *Field(first + kYear), month = *Field(first + kMonth), day = *Field(first + kDay);
    // The month is tested before DaysInMonth is called, so that function gets only 1 to 12. OnOK
    // builds its CTime values only after this test has passed.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > (UINT)DaysInMonth((int)year, (int)month) ||
        *Field(first + kHour) > 23 || *Field(first + kMinute) > 59)
      return false;
  }
  return true;
}

void CDlgRecordProperty::OnOK() {
  ReadFields();
  int code = 0;
  if (!FieldsNameRealDates()) {
    code = kInvalidDate;
  } else if (m_channelCombo.GetCurSel() < 0) {
    code = kNoChannel;
  } else {
    // Second 59 on both: a new entry may start in the minute another ends
    // (stored at second 0), but not end in the minute another starts.
    const CTime start((int)m_nStartYear, (int)m_nStartMonth, (int)m_nStartDay, (int)m_nStartHour,
                      (int)m_nStartMinute, kCheckSecond, -1);
    const CTime end((int)m_nEndYear, (int)m_nEndMonth, (int)m_nEndDay, (int)m_nEndHour, (int)m_nEndMinute,
                    kCheckSecond, -1);
    // The code counts only when the check fails; success resets it to 0, which is what lets the
    // dialog close below.
    if (ValidateReservation(m_pList, m_nCheckPast, &start, &end, m_nSkipIndex, &code)) code = 0;
  }
  if (code != 0) {
    AfxMessageBox(RefusalText(code), MB_OK);
    return;
  }
  // Reached only with accepted fields, so a cancelled or refused dialog leaves the stored folder
  // unchanged.
  AfxGetApp()->WriteProfileString(u"Settings\\general", u"rec_folder", m_strFolder);
  // The choice is copied into members because the combo box no longer exists once DoModal has
  // returned to the caller.
  m_nChosenChannel = m_channelCombo.GetCurSel();
  m_channelCombo.GetLBText(m_nChosenChannel, m_strStation);
  m_nChannel = m_nChosenChannel;
  EndDialog(IDOK);
}
