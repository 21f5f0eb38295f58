/*
 * Runs recording from one timer. Each tick reaches PollReservationList, which stops the timer,
 * reads the list file, keeps at most one pending entry and lets CheckDue decide whether
 * StartPlayer runs; the timer then restarts with the period the poll returned. StartPlayer goes on
 * only after CheckTuner has opened and closed the tuner, and CheckTuner may instead end in
 * CancelEntry, which rewrites the file without the pending entry. m_player keeps the started
 * process, so that polls leave the file alone while it runs. The tray menu reaches the same
 * StartPlayer, or closes the window.
 */
#include "HideMainFrame.h"

#include <memory>
#include <string>

#include "ClosingLater.h"
#include "Darv_1Seg.h"
#include "DebugTrace.h"
#include "GradientMenu.h"
#include "ListFileText.h"
#include "ReservationPoll.h"
#include "crt/time64.h"
#include "kernel/modules.h"
#include "kernel/process.h"
#include "kernel/program_names.h"
#include "paths/knownfolders.h"
#include "registry/registry.h"
#include "res/resource.h"

namespace {

constexpr const WCHAR* kTunerLibrary = u"Darv_1Seg.dll";
constexpr const WCHAR* kBoxCaption = u"Pelko - 予約録画";
constexpr const WCHAR* kBoxText = u"Pelko 受信機をオープンすることができません。\n予約録画を取り消しますか？";
// Install_Dir is read into this many UTF-16 units, terminator included.
constexpr DWORD kInstallDirUnits = 512;
constexpr int kMenuSideBarWidth = 24;
constexpr int kMenuRaise = 10;

struct LibraryRelease {
  void operator()(HINSTANCE__* module) const { FreeLibrary(module); }
};
using UniqueLibrary = std::unique_ptr<HINSTANCE__, LibraryRelease>;

struct KeyClose {
  void operator()(HKEY__* key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<HKEY__, KeyClose>;

// The year is cut to two digits: 5 March 2024, 07:08:09 gives 24/03/05 07:08:09.
CString FormatTime(const SYSTEMTIME& t) {
  CString text;
  text.Format(u"%02d/%02d/%02d %02d:%02d:%02d", t.wYear % 100, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

// The player's folder from the installer's value; empty when it is missing or too long.
CString ReadInstallDir() {
  HKEY opened = nullptr;
  const LSTATUS openResult = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko", 0, KEY_READ, &opened);
  if (openResult != ERROR_SUCCESS) {
    DebugTrace(u"Failed to RegOpenKeyEx(%X)", (unsigned)openResult);
    return CString();
  }
  UniqueKey key(opened);
  WCHAR folder[kInstallDirUnits] = {};
  DWORD type = 0;
  // Goes in as the buffer's size, 1024 bytes, and comes back as the size of the stored value; a
  // longer value makes the query fail.
  DWORD bytes = sizeof folder;
  const LSTATUS queryResult = RegQueryValueExW(key.get(), u"Install_Dir", nullptr, &type, (LPBYTE)folder, &bytes);
  // A value that fills the buffer without its terminator is too long to be a folder.
  const DWORD units = bytes / sizeof(WCHAR);
  if (queryResult != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) ||
      (units == kInstallDirUnits && folder[kInstallDirUnits - 1] != 0)) {
    DebugTrace(u"Failed to RegQueryValueEx(%X)", (unsigned)queryResult);
    return CString();
  }
  // The registry may hold a string without its terminator, so one is written after the last unit
  // read. A value of 512 units passed the check above only with its own terminator, and then the
  // index stays at 511.
  folder[units < kInstallDirUnits ? units : kInstallDirUnits - 1] = 0;
  return CString(folder);
}

}  // namespace

BEGIN_MESSAGE_MAP(CHideMainFrame, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
  ON_MESSAGE(WM_CANCELMODE, OnCancelMode)
  ON_COMMAND(ID_START_PLAYER, OnStartPlayer)
  ON_COMMAND(ID_EXIT_MANAGER, OnExitManager)
END_MESSAGE_MAP()

CHideMainFrame::CHideMainFrame() : m_pendingList(10), m_nPollPeriod(kPendingPollMs) {
  // WM_CREATE arrives before CreateEx returns, so OnCreate already runs in here, after the members
  // are initialised.
  CreateEx(0, kManagerClassName, u"Pelko-manager", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
           CW_USEDEFAULT, nullptr, nullptr);
}

// Destroyed here, while the object is still a CHideMainFrame, the window still reaches OnDestroy
// and the list it empties.
CHideMainFrame::~CHideMainFrame() {
  m_pendingList.RemoveAll();
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

int CHideMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  WCHAR documents[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_DEFAULT, documents))) {
    const CString path(documents);
    m_strDataFolder.Format(path.Right(1) == u"\\" ? u"%sPelko\\" : u"%s\\Pelko\\", path.GetString());
  } else {
    // The profile's folder gets its separator, or the file name would be glued onto the folder's.
    CWinApp* app = AfxGetApp();
    if (app != nullptr) m_strDataFolder = app->GetProfileString(u"Settings\\general", u"path", u"");
    if (!m_strDataFolder.IsEmpty() && m_strDataFolder.Right(1) != u"\\") m_strDataFolder += u"\\";
  }
  SetTimer(kPollTimerId, kPendingPollMs);
  DebugTrace(u"Start the Pelko Record Manager");
  return 0;
}

LRESULT CHideMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return HandleClosingLater(m_hWnd, message, wParam, [&] { return CWnd::WindowProc(message, wParam, lParam); });
}

void CHideMainFrame::OnClose() {
  m_pendingList.RemoveAll();
  CWnd::OnClose();
}

void CHideMainFrame::OnDestroy() {
  KillTimer(kPollTimerId);
  CWnd::OnDestroy();
  m_pendingList.RemoveAll();
}

void CHideMainFrame::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kPollTimerId) PollReservationList();
  CWnd::OnTimer(nIDEvent);
}

CString CHideMainFrame::ReservationListPath() const { return m_strDataFolder + u"Pelko.ksr"; }

BOOL CHideMainFrame::IsPlayerRunning() {
  if (FindWindowW(kPlayerClassName, nullptr) != nullptr) return TRUE;
  // A wait of 0 ms returns at once: WAIT_TIMEOUT means the process is alive. Otherwise the handle
  // is released, and later calls rest on the window alone.
  if (m_player && WaitForSingleObject(m_player.Get(), 0) == WAIT_TIMEOUT) return TRUE;
  m_player.Reset();
  return FALSE;
}

void CHideMainFrame::PollReservationList() {
  if (IsPlayerRunning()) {
    DebugTrace(u"Founded Player");
    return;
  }
  // Stopped before the work, since CheckDue can end in a message box whose loop would dispatch
  // WM_TIMER and start a second poll inside this one. The return above leaves the timer running;
  // from here on SetTimer below must be reached, or polling ends.
  KillTimer(kPollTimerId);
  const __time64_t now = _time64(nullptr);
  m_pendingList.RemoveAll();
  const CString path = ReservationListPath();
  DebugTrace(u"Try to open ksr(%s) ", path.GetString());
  std::string bytes;
  if (!ReadListFileBytes(path, kLargestReservationFile, bytes)) DebugTrace(u"Failed to open ksr(%s) ", path.GetString());
  const PollOutcome outcome = PollReservationBytes(bytes, now);
  if (outcome.pending.found) {
    m_pendingList.AddTail(outcome.pending.entry);
    CheckDue();
  } else {
    DebugTrace(outcome.pending.headerOk ? u"No item..." : u"No entry - Version ");
  }
  m_nPollPeriod = outcome.nextPollMs;
  DebugTrace(u"Restart Timer (%d)", (int)m_nPollPeriod);
  SetTimer(kPollTimerId, m_nPollPeriod);
}

void CHideMainFrame::CheckDue() {
  if (m_pendingList.IsEmpty()) return;
  // A reference into the list, good until the list is emptied. Nothing uses it after StartPlayer,
  // whose message box lets other messages in.
  const CChannelItem& entry = m_pendingList.GetHead();
  const BOOL due = IsEntryDue(entry, _time64(nullptr), m_tPendingStart, m_tPendingEnd);
  DebugTrace(u"Start (%s), End (%s)", FormatTime(entry.start).GetString(), FormatTime(entry.end).GetString());
  if (!due) return;
  if (IsPlayerRunning()) {
    DebugTrace(u"Founded Player");
    return;
  }
  DebugTrace(u"Record Item 0");
  StartPlayer();
}

void CHideMainFrame::StartPlayer() {
  if (!CheckTuner()) return;
  const CString folder = ReadInstallDir();
  if (folder.IsEmpty()) return;
  const CString program = folder + u"\\Pelko.exe";
  // The same lookup as ShellExecute's, so that what exists is what starts.
  if (!PelkoProgramExists(program)) {
    DebugTrace(u"Failed to start Player (%s)", program.GetString());
    return;
  }
  DebugTrace(u"StartPlayer (%s)", program.GetString());
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Without this flag hProcess comes back null, and IsPlayerRunning could not see the player
  // before its window exists. The handle is then the caller's to close, hence m_player.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = u"open";
  info.lpFile = program;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    DebugTrace(u"Failed to start Player (%s)", program.GetString());
    return;
  }
  DebugTrace(u"Running Pelko.exe. ");
  m_player.Reset(info.hProcess);
}

// Returns 1 when the library loads and the device opens, and closes the device again before the
// player starts. If the device does not open, the result is 0 whatever the box is answered.
int CHideMainFrame::CheckTuner() {
  UniqueLibrary library(LoadLibraryW(kTunerLibrary));
  if (!library) {
    DebugTrace(u"Failed to LoadLibrary(%s)", kTunerLibrary);
    return 0;
  }
  if (DMB_OpenDevice(m_hWnd, 0) != 0) {
    library.reset();
    // Nobody may be there to answer: the default button must keep the reservation.
    if (::MessageBoxW(m_hWnd, kBoxText, kBoxCaption, MB_YESNO | MB_DEFBUTTON2) == IDYES) CancelEntry();
    return 0;
  }
  DMB_CloseDevice(nullptr, 0);
  return 1;
}

int CHideMainFrame::CancelEntry() {
  if (m_pendingList.IsEmpty()) return 0;
  // A player that ran while the box was open may have changed the file, and a running one rewrites it at its end.
  if (FindWindowW(kPlayerClassName, nullptr) != nullptr) {
    DebugTrace(u"Founded Player");
    return 0;
  }
  // The whole file is read anew: m_pendingList holds a single entry, and writing that back would
  // lose the other reservations.
  CList<CChannelItem> entries(10);
  ReadReservationList(entries);
  if (!RemoveReservation(entries, m_pendingList.GetHead())) {
    DebugTrace(u"Not found record index");
    return 0;
  }
  return WriteReservationList(entries) ? 1 : 0;
}

void CHideMainFrame::ReadReservationList(CList<CChannelItem>& list) {
  list.RemoveAll();
  std::string bytes;
  if (ReadListFileBytes(ReservationListPath(), kLargestReservationFile, bytes))
    ReadAllReservations(DecodeListFileBytes(bytes).lines, list);
}

BOOL CHideMainFrame::WriteReservationList(const CList<CChannelItem>& list) {
  return SaveListFileText(ReservationListPath(), FormatReservationList(list));
}

LRESULT CHideMainFrame::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
  if (lParam != WM_LBUTTONDOWN && lParam != WM_RBUTTONUP) return 1;
  POINT cursor{};
  GetCursorPos(&cursor);
  cursor.y -= kMenuRaise;
  CMenu resource;
  if (!resource.LoadMenu(IDR_TRAY_MENU)) return 1;
  CGradientMenu menu(kMenuSideBarWidth, TRUE, nullptr);
  // The submenu still belongs to resource, which is declared first and so outlives menu. Without
  // the Detach below, menu's destructor would destroy a handle it does not own.
  menu.Attach(::GetSubMenu(resource.m_hMenu, 0));
  menu.SetGradient(RGB(0, 0, 0), RGB(255, 100, 100), u"Pelko", RGB(255, 255, 255));
  m_bExit = FALSE;
  menu.EnableMenuItem(ID_START_PLAYER, MF_BYCOMMAND | MF_ENABLED);
  menu.EnableMenuItem(ID_EXIT_MANAGER, MF_BYCOMMAND | MF_ENABLED);
  // Set only while TrackPopup runs, so that OnCancelMode can close the menu and OnExitManager can
  // tell whether its loop is still on.
  m_pTrayMenu = &menu;
  menu.TrackPopup(cursor.x, cursor.y, this, nullptr);
  m_pTrayMenu = nullptr;
  menu.Detach();
  // The exit command was handled during TrackPopup; the close has waited until the menu is
  // detached.
  if (m_bExit) SendMessage(WM_CLOSE);
  return 1;
}

void CHideMainFrame::OnStartPlayer() { StartPlayer(); }

void CHideMainFrame::OnExitManager() {
  m_bExit = TRUE;
  // The choice may come after the menu's loop has ended: close from here then.
  if (m_pTrayMenu == nullptr) PostMessage(WM_CLOSE);
}

// The tray menu is the manager's own window, not a system menu: it ends here
// as a system menu ends in DefWindowProc.
LRESULT CHideMainFrame::OnCancelMode(WPARAM, LPARAM) {
  if (m_pTrayMenu != nullptr) m_pTrayMenu->CloseChain();
  // The default procedure still gets the message, to release a mouse capture the window may hold.
  return Default();
}
