/*
 * Runs the player's start and end. InitInstance uses a named mutex to keep one player running: a
 * second start pings the first one's window, raises it, hands over an iEPG file if it was given
 * one, and quits. The first start registers the window classes, sets up COM and the profile root,
 * creates the main window, acts on the command line and then starts the font thread. ExitInstance
 * waits for that thread before emptying the font map they share. The other methods supply the
 * program's path, version and embedded resources on demand.
 */
#include "QuarnApp.h"

#include <commctrl.h>
#include <objbase.h>

#include "AboutDlg.h"
#include "DlgMessageBox.h"
#include "ModuleVersion.h"
#include "SkinResources.h"
#include "SystemTray.h"
#include "SystemInfo.h"
#include "TempFolder.h"
#include "ThreadFont.h"
#include "resource.h"
#include "kernel/peer_process.h"
#include "user/close_on_signal.h"

// Room for 24 units and the end mark; InitInstance passes the same 25 when it loads the
// string-table face over this default.
WCHAR g_szDefaultFontFace[25] = u"MS PGothic";

namespace {

// The notice asks for DirectX 8.0 or later: (minor << 8) | revision.
constexpr int kDirectX8 = 0x800;
constexpr UINT kDirectXNoticeString = 134;
constexpr UINT kDoNotShowAgainString = 61366;

constexpr const WCHAR* kInstanceMutex = u"Pelko_DARVOLT";
constexpr const WCHAR* kFirmwareWindowClass = u"Pelko_Firmware";
constexpr UINT kPingTimeoutMs = 5000;
constexpr UINT kHandOverTimeoutMs = 5000;
constexpr UINT kCaptionFontResource = 480;
constexpr UINT kSkinIniResource = 311;
constexpr UINT kDefaultFontFaceString = 61375;
constexpr UINT kApplicationTitleString = 57344;
constexpr UINT kOpenFileFilterString = 61298;

// The case must match, and only the first five units are compared, so the file name may follow the
// switch.
bool StartsWithIepgSwitch(const WCHAR* line) { return line != nullptr && CString(line).Left(5) == u"/iEPG"; }

// The running player shows, restores, raises and activates its own window,
// whether it was hidden to the tray, minimised, or behind other windows: only
// its own process knows which, and changes its window's state.
void BringToFront(HWND window) {
  // Started by the person, this process has the foreground; the running
  // player takes it in its place, over the windows of other programs.
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != 0) AllowSetForegroundWindow(pid);
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, WM_RESTORE_FROM_TRAY, 0, 0, SMTO_BLOCK, kPingTimeoutMs, &answer);
}

// A running player that does not answer is ended only when it is this
// program of this user and the user agrees: ending it loses what it has not
// written yet.
void OfferToEndPlayer(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // Without a process id, or without the right to end that process, the user is not asked and the
  // running player stays.
  HANDLE process = pid != 0 ? OpenProcess(PROCESS_TERMINATE, FALSE, pid) : nullptr;
  if (process == nullptr) return;
  if (PelkoIsPeerInstance(process) &&
      MessageBoxW(nullptr,
                  u"起動中のPelkoが応答しません。\r\n"
                  u"強制終了すると、予約リスト・プレイリスト・設定の変更は保存されません。\r\n"
                  u"強制終了しますか？",
                  u"Pelko", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
    TerminateProcess(process, 0);
  CloseHandle(process);
}

// The second start's part: raise the running player and hand it the iEPG file.
void HandOverToRunningPlayer(const WCHAR* commandLine, const CString& fileName) {
  HWND running = FindWindowW(kMainWindowClass, nullptr);
  if (running == nullptr) return;
  DWORD_PTR answer = 0;
  // The answer's value is not used: a send that fails or does not return within 5000 ms counts as
  // a player that does not respond.
  if (!SendMessageTimeoutW(running, WM_PING_INSTANCE, 0, 0, SMTO_BLOCK, kPingTimeoutMs, &answer)) {
    OfferToEndPlayer(running);
    return;
  }
  BringToFront(running);
  if (!StartsWithIepgSwitch(commandLine)) return;
  // The size is in bytes with the end mark: a name of 10 UTF-16 units gives 22. The data points
  // into fileName, which outlives the blocking send.
  COPYDATASTRUCT data{COPYDATA_IEPG_FILE, (DWORD)(fileName.GetLength() * 2 + 2),
                      const_cast<WCHAR*>((const WCHAR*)fileName)};
  if (!SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, kHandOverTimeoutMs,
                           &answer))
    MessageBoxW(nullptr, u"起動中のPelkoにiEPGファイルを渡すことができませんでした。", u"Pelko", MB_OK | MB_ICONHAND);
}

}  // namespace

BEGIN_MESSAGE_MAP(CQuarnApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CQuarnApp::CQuarnApp() = default;
CQuarnApp::~CQuarnApp() = default;

CQuarnApp* GetQuarnApp() { return static_cast<CQuarnApp*>(AfxGetApp()); }

CMenuWnd* CQuarnApp::NewMainWindow() { return new CMenuWnd(0); }

BOOL CQuarnApp::PreTranslateMessage(MSG* pMsg) {
  // Keys reach the window before MFC translates them; the pointer is set only after the window has
  // been created.
  if (m_pMenuWnd != nullptr) m_pMenuWnd->ReadKey(*pMsg);
  return CWinApp::PreTranslateMessage(pMsg);
}

BOOL CQuarnApp::InitInstance() {
  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);

  m_hMutex = CreateMutexW(nullptr, TRUE, kInstanceMutex);
  // This must directly follow CreateMutexW, which returns a handle for an existing mutex as well;
  // only the error code tells a second start from the first.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    HandOverToRunningPlayer(m_lpCmdLine, cmdInfo.m_strFileName);
    return FALSE;
  }
  if (FindWindowW(kFirmwareWindowClass, nullptr) != nullptr) {
    MessageBoxW(nullptr,
                u"ファームウェアアップデートが実行中です。\r\n"
                u"ファームウェアアップデート中にはプレーヤーを行うことができないです。",
                u"Pelko", MB_ICONHAND);
    return FALSE;
  }

  m_dwLastOpenTick = GetTickCount();
  WNDCLASSW mainClass{};
  mainClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  mainClass.lpfnWndProc = DefWindowProcW;
  mainClass.hInstance = m_hInstance;
  mainClass.hIcon = LoadIconW(m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME));
  // A second start looks for the running player by this class name.
  mainClass.lpszClassName = kMainWindowClass;
  if (!AfxRegisterClass(&mainClass)) {
    AfxMessageBox(u"Failed to regist class", MB_ICONHAND);
    return FALSE;
  }
  WNDCLASSW scanClass{};
  // Copies the system's dialog class under another name, so windows of the new class keep the
  // dialog window procedure and its extra bytes.
  if (GetClassInfoW(nullptr, u"#32770", &scanClass)) {
    scanClass.lpszClassName = kScanWindowClass;
    RegisterClassW(&scanClass);
  }

  InitCommonControls();
  CWinApp::InitInstance();
  CoInitialize(nullptr);
  // The profile root is HKCU\Software\<application title>.
  WCHAR title[64] = {};
  if (LoadStringW(m_hInstance, kApplicationTitleString, title, 64) > 0) {
    // MFC frees this name itself, so the replacement must come from the same heap. It has to be in
    // place before SetRegistryKey, after which profile calls use the registry.
    free(const_cast<WCHAR*>(m_pszAppName));
    m_pszAppName = _wcsdup(title);
  }
  SetRegistryKey(u"");

  CMenuWnd* window = NewMainWindow();
  m_pMainWnd = window;
  LoadStringW(m_hInstance, kDefaultFontFaceString, g_szDefaultFontFace, 25);
  InstallCaptionFont();
  // A window whose creation fails has deleted itself and told the user why.
  if (!window->Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 320, 240), nullptr, nullptr, 0, nullptr)) return FALSE;
  window->ShowWindow(SW_SHOW);
  window->UpdateWindow();
  m_bMainWndReady = 1;
  BringWindowToTop(window->m_hWnd);
  // Set only now, so PreTranslateMessage and GetMainWndHandle do not use a window that is still
  // being created.
  m_pMenuWnd = window;
  PelkoSetTermSignalWindow(window->m_hWnd);
  ShowDirectXNotice();

  const CString line = m_lpCmdLine != nullptr ? m_lpCmdLine : u"";
  if (line == u"/INSTANT") {
    // Posted, so playing starts from the message loop once InitInstance has returned; the two
    // other cases run here directly.
    window->PostMessage(WM_COMMAND, ID_PLAY, 0);
  } else if (StartsWithIepgSwitch(line)) {
    window->ImportIepgFile(cmdInfo.m_strFileName);
  } else if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen) {
    window->OpenCommandLinePath(cmdInfo.m_strFileName);
    m_dwLastOpenTick = GetTickCount();
  }
  StartFontThread();
  return TRUE;
}

void CQuarnApp::ShowDirectXNotice() {
  const int version = GetDirectXVersion();
  // Version 7.0 is 0x700, below 0x800, and brings the notice unless the user has ticked it away.
  if (version >= kDirectX8 || GetProfileInt(u"Settings\\general", u"ask_directx", 0) != 0) return;
  WCHAR message[256] = {}, checkText[128] = {};
  LoadStringW(m_hInstance, kDirectXNoticeString, message, 256);
  LoadStringW(m_hInstance, kDoNotShowAgainString, checkText, 128);
  CDlgMessageBox box(m_pMenuWnd);
  box.SetMessage(message);
  box.SetCheckText(checkText);
  box.DoModal();
  // An unticked box stores 0, so the notice returns at the next start.
  WriteProfileInt(u"Settings\\general", u"ask_directx", box.m_nChecked);
}

void CQuarnApp::StartFontThread() {
  auto* thread = new CThreadFont(&m_fonts);
  // Suspended, the thread cannot end and delete its object before the handle is copied below. If
  // creation fails, no thread exists to delete the object, so it is deleted here.
  if (!thread->CreateThread(CREATE_SUSPENDED)) {
    delete thread;
    return;
  }
  // The thread object deletes itself, and closes its handle, when it ends:
  // exit waits on a handle of its own.
  if (!DuplicateHandle(GetCurrentProcess(), thread->m_hThread, GetCurrentProcess(), &m_hFontThread, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    m_hFontThread = nullptr;
  thread->SetThreadPriority(THREAD_PRIORITY_NORMAL);
  thread->ResumeThread();
}

// AfxWinMain calls this after a refused start too, so the handles and the ini path are tested
// before they are released.
int CQuarnApp::ExitInstance() {
  PelkoSetTermSignalWindow(nullptr);
  // The font thread may still be filling the map it would be emptied under.
  if (m_hFontThread != nullptr) {
    WaitForSingleObject(m_hFontThread, INFINITE);
    CloseHandle(m_hFontThread);
    m_hFontThread = nullptr;
  }
  m_fonts.Clear();
  RemoveCaptionFont();
  CoUninitialize();
  UnregisterClassW(kMainWindowClass, m_hInstance);
  if (m_hMutex != nullptr) {
    ReleaseMutex(m_hMutex);
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
  }
  if (m_szSkinIniPath[0] != 0) DeleteFileW(m_szSkinIniPath);
  return CWinApp::ExitInstance();
}

HWND CQuarnApp::GetMainWndHandle() const { return m_pMenuWnd != nullptr ? m_pMenuWnd->GetSafeHwnd() : nullptr; }

// Takes the text between the first two quotes of the command line and caches it. At most 259 units
// fit, which leaves the end mark of the zeroed buffer; without a quoted text the result is empty
// and the next call looks again.
CString CQuarnApp::GetProgramPath() {
  static WCHAR path[MAX_PATH] = {};
  if (path[0] == 0) {
    const WCHAR* line = GetCommandLineW();
    const WCHAR* open = wcschr(line, u'"');
    const WCHAR* close = open != nullptr ? wcschr(open + 1, u'"') : nullptr;
    if (close != nullptr && close - open - 1 < MAX_PATH) wcsncpy(path, open + 1, close - open - 1);
  }
  return path;
}

// The folder keeps its trailing backslash: C:\App\x.exe gives C:\App\.
CString CQuarnApp::GetProgramFolder() {
  WCHAR drive[_MAX_DRIVE] = {}, folder[_MAX_DIR] = {};
  _wsplitpath(GetProgramPath(), drive, folder, nullptr, nullptr);
  CString text;
  text.Format(u"%s%s", drive, folder);
  return text;
}

CString CQuarnApp::GetVersionNumbers(CString& text, int* a, int* b, int* c, int* d) {
  CModuleVersion version;
  if (version.LoadVersionInfo(GetProgramPath())) {
    text = version.QueryString(u"ProductVersion");
  } else {
    text = u"2, 1, 4, 0";
  }
  // Our programs' version blocks write the numbers with dots.
  *a = *b = *c = *d = 0;
  if (swscanf(text, u"%d, %d, %d, %d", a, b, c, d) < 4) swscanf(text, u"%d.%d.%d.%d", a, b, c, d);
  return text;
}

// The buffer must arrive zeroed, as the empty entry that ends the list is not written here. A
// description of 5 units puts the patterns at index 6, just past its end mark.
void CQuarnApp::GetOpenFileFilter(WCHAR* buffer) {
  // Entries are "description\0patterns\0", the list ends with an empty one.
  WCHAR description[MAX_PATH] = {};
  LoadStringW(AfxGetApp()->m_hInstance, kOpenFileFilterString, description, MAX_PATH);
  const size_t length = wcslen(description);
  wcscpy(buffer, description);
  wcscpy(buffer + length + 1, u"*.ksv;*.mp2;");
}

WCHAR* CQuarnApp::GetSkinIniPath(WCHAR* out) {
  // The ini resource is written to a temporary file on first use and the path is reused
  // afterwards; ExitInstance deletes the file.
  if (m_szSkinIniPath[0] == 0) {
    DWORD size = 0;
    const void* data = LockResourceData(kSkinIniResource, u"INI", &size);
    if (data != nullptr && MakeTempFileName(m_szSkinIniPath, u"sk_", GetProgramFolder())) {
      CFile file;
      if (file.Open(m_szSkinIniPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        file.Write(data, size);
        file.Close();
      }
    }
  }
  wcscpy(out, m_szSkinIniPath);
  return out;
}

BOOL CQuarnApp::InstallCaptionFont() {
  DWORD length = 0;
  BYTE* data = LoadCompressedResource(kCaptionFontResource, &length);
  if (data == nullptr) return FALSE;
  DWORD fonts = 0;
  m_hCaptionFont = AddFontMemResourceEx(data, length, nullptr, &fonts);
  // AddFontMemResourceEx makes its own copy of the font, so the unpacked data can go at once,
  // whether or not it succeeded.
  delete[] data;
  return m_hCaptionFont != nullptr;
}

BOOL CQuarnApp::RemoveCaptionFont() {
  if (m_hCaptionFont != nullptr) {
    RemoveFontMemResourceEx(m_hCaptionFont);
    m_hCaptionFont = nullptr;
  }
  return TRUE;
}

void CQuarnApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}
