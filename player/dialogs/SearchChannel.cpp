/*
 * Runs a channel scan on a worker thread and shows its course in a dialog. The thread gets just
 * the window handle, and progress, finds and the end come back as WM_CHSCAN messages that the
 * handlers turn into texts and button states. m_bScanning spans a scan from start to its final
 * message, while m_bStopping silences the handlers during a forced stop. The thread must be joined
 * before the next scan starts and before the window goes. OK stores the chosen region and ends the
 * dialog.
 */
#include "SearchChannel.h"

#include "ChannelLookup.h"
#include "Darv_1Seg.h"
#include "RegionTables.h"
#include "ScanStatus.h"
#include "dialogs_scan_ids.h"
#include "user/serving_wait.h"

namespace {

constexpr UINT ID_STOP = 32777;
// The bar's range, and its full position after a successful scan. The percentage is worked out
// from the step count that comes with each progress message instead.
constexpr int kProgressSteps = 51;
constexpr SIZE_T kScanThreadStack = 0x200000;
// A step that reports nothing for this long gets the hint, which then
// alternates with the normal text.
constexpr UINT_PTR kSlowStepTimer = 1090;
constexpr UINT kSlowStepMs = 5000;
constexpr UINT_PTR kHintTimer = 1091;
constexpr UINT kHintMs = 2000;
constexpr int kSlot = 0;

const WCHAR* const kScanning = u"チャンネル検索中...";
const WCHAR* const kSlowHint = u"地域電波事情によって時間がかかる場合があります.";
const WCHAR* const kFoundFormat = u"スキャンされたチャンネル : %d";

// Posts, so the dialog does not wait for its owner; without an owner nothing is sent.
void PostToOwner(HWND dialog, UINT message, WPARAM wParam) {
  if (HWND owner = ::GetWindow(dialog, GW_OWNER)) ::PostMessageW(owner, message, wParam, 0);
}

// Touches no member of the dialog, so the two threads share no state here. Nobody reads the exit
// code; the outcome arrives as a message.
DWORD WINAPI ScanThreadProc(LPVOID parameter) {
  int reserved = 0;
  DMB_SearchChannel(static_cast<HWND>(parameter), &reserved, kSlot);
  return 1;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSearchChannel, CDialog)
ON_CBN_SELCHANGE(IDC_SCAN_REGION, OnRegionChanged)
ON_BN_CLICKED(IDC_SCAN_START, OnStartScan)
ON_BN_CLICKED(IDC_SCAN_STOP, OnStopScan)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_CHSCAN_PROGRESS, OnScanProgress)
ON_MESSAGE(WM_CHSCAN_FOUND, OnScanFound)
ON_MESSAGE(WM_CHSCAN_COMPLETE, OnScanComplete)
ON_MESSAGE(WM_CHSCAN_CANCELLED, OnScanCancelled)
END_MESSAGE_MAP()

CSearchChannel::CSearchChannel(CWnd* pParent) : CDialog(IDD_SEARCH_CHANNEL, pParent) {}

// The window is gone by now, so a scan still ending finds no one to report to.
CSearchChannel::~CSearchChannel() { JoinScanThread(); }

void CSearchChannel::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SCAN_PROGRESS, m_progress);
  DDX_Control(pDX, IDC_SCAN_PERCENT, m_percentText);
  DDX_Control(pDX, IDC_SCAN_REGION, m_regionCombo);
  DDX_Text(pDX, IDC_SCAN_STATUS, m_strStatus);
  DDX_Text(pDX, IDC_SCAN_FOUND, m_strFound);
}

BOOL CSearchChannel::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(u"チャンネルスキャン");
  m_progress.SetRange(0, kProgressSteps);
  m_progress.SetPos(0);
  m_percentText.SetWindowText(u"0 %");
  ShowStatus(u"チャンネル検索準備中です...");
  ShowFound();
  SetDlgItemText(IDOK, u"確認");
  SetDlgItemText(IDC_SCAN_STOP, u"スキャン取り消し");
  SetDlgItemText(IDCANCEL, u"取り消し");
  SetDlgItemText(IDC_SCAN_START, u"スキャン");
  for (const RegionListEntry& entry : RegionList) m_regionCombo.AddString(entry.name);
  // Starts with the scan controls off and turns them on below if the stored region selects entry
  // 0, the one entry that can be scanned.
  EnableScanControls(FALSE);
  const int index = RegionComboIndex((int)AfxGetApp()->GetProfileInt(u"Settings\\general", u"region", kRegionScanned));
  m_regionCombo.SetCurSel(index);
  if (index == 0) EnableScanControls(TRUE);
  return TRUE;
}

void CSearchChannel::EnableScanControls(BOOL enable) {
  for (int id : {IDC_SCAN_STATUS, IDC_SCAN_PROGRESS, IDC_SCAN_PERCENT, IDC_SCAN_FOUND, IDC_SCAN_START, IDC_SCAN_STOP})
    GetDlgItem(id)->EnableWindow(enable);
  // Hidden whether enable is set or not: the stop button and the status line appear when
  // OnStartScan shows them.
  GetDlgItem(IDC_SCAN_STOP)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_SCAN_STATUS)->ShowWindow(SW_HIDE);
}

// Scanning: only the stop button can be used; idle: everything but it.
void CSearchChannel::ShowScanning(BOOL scanning) {
  GetDlgItem(IDC_SCAN_START)->ShowWindow(scanning ? SW_HIDE : SW_SHOW);
  GetDlgItem(IDC_SCAN_STOP)->ShowWindow(scanning ? SW_SHOW : SW_HIDE);
  for (int id : {IDOK, IDCANCEL, IDC_SCAN_REGION}) GetDlgItem(id)->EnableWindow(!scanning);
}

void CSearchChannel::ShowStatus(const CString& text) {
  m_strStatus = text;
  SetDlgItemText(IDC_SCAN_STATUS, m_strStatus);
}

void CSearchChannel::ShowFound() {
  m_strFound.Format(kFoundFormat, m_nChannelCount);
  SetDlgItemText(IDC_SCAN_FOUND, m_strFound);
}

void CSearchChannel::StopTimers() {
  KillTimer(kSlowStepTimer);
  KillTimer(kHintTimer);
}

void CSearchChannel::OnRegionChanged() {
  // A separator cannot stay selected. SetCurSel sends no CBN_SELCHANGE, so this does not call the
  // handler again.
  if (m_regionCombo.GetCurSel() < 0 || RegionList[m_regionCombo.GetCurSel()].code == kRegionSeparator)
    m_regionCombo.SetCurSel(0);
  EnableScanControls(m_regionCombo.GetCurSel() == 0);
}

HANDLE CSearchChannel::StartScanThread(HWND notify) {
  // Returns null on failure. The caller owns the handle and keeps it in m_scanThread for the later
  // join.
  return CreateThread(nullptr, kScanThreadStack, ScanThreadProc, notify, 0, nullptr);
}

void CSearchChannel::OnStartScan() {
  if (m_bScanning) return;
  // The thread of the scan before has reported its end; let it finish.
  JoinScanThread();
  PostToOwner(m_hWnd, WM_COMMAND, ID_STOP);
  ShowStatus(kScanning);
  GetDlgItem(IDC_SCAN_STATUS)->ShowWindow(SW_SHOW);
  ShowScanning(TRUE);
  m_nChannelCount = 0;
  // Set before the thread exists, so its first report already meets a dialog in the scanning
  // state.
  m_bScanning = TRUE;
  m_scanThread.Reset(StartScanThread(m_hWnd));
  if (!m_scanThread) {
    const DWORD error = GetLastError();
    // No thread means no final message, so the scanning state has to be undone here.
    m_bScanning = FALSE;
    ShowScanning(FALSE);
    // Code 0 would read as success, so a failure without an error code is shown as
    // ERROR_NOT_ENOUGH_MEMORY.
    ShowStatus(ScanCompletionStatus(error != 0 ? (LPARAM)error : (LPARAM)ERROR_NOT_ENOUGH_MEMORY));
  }
}

// Just asks for the stop. The buttons stay in the scanning state until the final message arrives.
void CSearchChannel::OnStopScan() {
  StopTimers();
  DMB_StopSearchChannel(kSlot);
}

LRESULT CSearchChannel::OnScanProgress(WPARAM wParam, LPARAM lParam) {
  if (m_bStopping) return 0;
  // lParam is the step reached and wParam the number of steps: 10 of 40 shows 25 %.
  const int step = (int)lParam;
  m_progress.SetPos(step);
  CString percent;
  percent.Format(u"%d %%", ScanPercent(step, (int)wParam));
  m_percentText.SetWindowText(percent);
  ShowStatus(kScanning);
  // Each report restarts the wait, so the hint comes up only when a single step takes too long.
  StopTimers();
  SetTimer(kSlowStepTimer, kSlowStepMs);
  return 0;
}

LRESULT CSearchChannel::OnScanFound(WPARAM wParam, LPARAM lParam) {
  if (m_bStopping) return 0;
  // The count is taken over when wParam is 0; with another value the text is just drawn again from
  // the old count.
  if (wParam == 0) m_nChannelCount = (int)lParam;
  ShowFound();
  return 0;
}

LRESULT CSearchChannel::OnScanComplete(WPARAM, LPARAM lParam) {
  // Cleared before the m_bStopping test, so the scan counts as over even when the display is left
  // alone.
  m_bScanning = FALSE;
  if (m_bStopping) return 0;
  StopTimers();
  ShowScanning(FALSE);
  // After a failure the bar and the percentage stay where the scan got to.
  if (lParam == 0) {
    m_progress.SetPos(kProgressSteps);
    m_percentText.SetWindowText(u"100 %");
  }
  ShowStatus(ScanCompletionStatus(lParam));
  SetDlgItemText(IDOK, u"確認");
  return 0;
}

LRESULT CSearchChannel::OnScanCancelled(WPARAM, LPARAM) {
  m_bScanning = FALSE;
  if (m_bStopping) return 0;
  ShowScanning(FALSE);
  m_progress.SetPos(0);
  m_percentText.SetWindowText(u"0 %");
  GetDlgItem(IDC_SCAN_STATUS)->ShowWindow(SW_HIDE);
  StopTimers();
  return 0;
}

void CSearchChannel::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kSlowStepTimer) {
    KillTimer(kSlowStepTimer);
    // TRUE selects kScanning and FALSE kSlowHint in the branch below. The first tick of the hint
    // timer flips it to FALSE, so the hint appears 5 + 2 = 7 seconds after the last report and
    // then alternates every 2 seconds.
    m_bHintShown = TRUE;
    SetTimer(kHintTimer, kHintMs);
  } else if (nIDEvent == kHintTimer) {
    m_bHintShown = !m_bHintShown;
    ShowStatus(m_bHintShown ? kScanning : kSlowHint);
  } else {
    CDialog::OnTimer(nIDEvent);
  }
}

void CSearchChannel::OnOK() {
  if (m_bScanning) return;
  PostToOwner(m_hWnd, WM_COMMAND, ID_STOP);
  const int index = m_regionCombo.GetCurSel();
  // The entry is never a separator, because RegionComboIndex and OnRegionChanged both fall back to
  // entry 0. The same fallback applies when nothing is selected.
  m_nRegion = RegionList[index < 0 ? 0 : index].code;
  AfxGetApp()->WriteProfileInt(u"Settings\\general", u"region", m_nRegion);
  // Replaces the number counted during a scan with the one GetChannelCount gives, also when no
  // scan was run.
  m_nChannelCount = GetChannelCount();
  EndDialog(IDOK);
}

// The user cannot cancel while a scan runs (Cancel is disabled then); an
// IDCANCEL then comes from the main window, which is closing or has lost the
// tuner: the scan must be over before it goes on.
void CSearchChannel::OnCancel() {
  StopScanAndWait();
  CDialog::OnCancel();
}

void CSearchChannel::OnDestroy() {
  // Covers a window destroyed without OnCancel. After OnCancel the thread is already joined and
  // this returns at once.
  StopScanAndWait();
  CDialog::OnDestroy();
}

void CSearchChannel::StopScanAndWait() {
  if (!m_scanThread) return;
  // Must be set before the wait, because scan messages can still be handled during it and the
  // handlers would otherwise update the controls and restart the timers.
  m_bStopping = TRUE;
  StopTimers();
  DMB_StopSearchChannel(kSlot);
  JoinScanThread();
  m_bScanning = FALSE;
  m_bStopping = FALSE;
}

// The scan thread may be waiting in SendMessage for this thread.
void CSearchChannel::JoinScanThread() {
  if (!m_scanThread) return;
  HANDLE thread = m_scanThread.Get();
  // A plain wait could hang for good: the scan thread would wait for its SendMessage to be
  // answered and this thread for the scan thread to end. The handle is released afterwards, as the
  // wait needs it.
  PelkoWaitServingSentMessages(1, &thread, INFINITE);
  m_scanThread.Reset();
}
