// The notification-area icon instead of a task-bar button, hiding to it and
// coming back from it.
#include "BaseVideoPlayer.h"
#include "FullControl.h"
#include "MenuWnd.h"
#include "SystemTray.h"
#include "com/comptr.h"
#include "shell/taskbar_list.h"

namespace {

constexpr const WCHAR* kGeneralSection = u"Settings\\general";
constexpr UINT kApplicationIcon = 128;
constexpr UINT kTrayMenu = 131;
// Cuts the tip both when the icon is added and when ChangeTrayTooltip replaces the text.
constexpr int kTipLength = 260;
constexpr UINT kTrayButtonDelayMs = 100;

// Read from the profile at each call, so a changed setting counts from the next hide on; a missing
// value means off.
bool TraySettingOn() { return AfxGetApp()->GetProfileInt(kGeneralSection, u"tray", 0) != 0; }

}  // namespace

void CMenuWnd::AddTrayIcon(int hideTaskbarButton) {
  // An icon from an earlier call is taken down first, so calling this again rebuilds it with the
  // current title.
  RemoveTrayIcon();
  CString tip = u"Pelko";
  if (Player() != nullptr) {
    GetWindowText(tip);
    tip = tip.Left(kTipLength);
  }
  m_pTray = std::make_unique<CSystemTray>();
  const HICON icon = LoadIconW(AfxGetApp()->m_hInstance, MAKEINTRESOURCEW(kApplicationIcon));
  m_pTray->AddTrayIcon(this, WM_TRAYICON_NOTIFY, tip, icon, kTrayMenu);
  m_pTray->SetDefaultMenuItem(0, TRUE);
  if (!hideTaskbarButton) return;
  // The task bar picks up WS_EX_TOOLWINDOW when a window is shown, so the window is hidden before
  // the style changes and shown again after it.
  ShowWindow(SW_HIDE);
  // The panel is a top-level window of its own: it would keep a button too.
  if (m_pFullControl != nullptr && m_pFullControl->GetSafeHwnd() != nullptr)
    m_pFullControl->ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  SetTaskbarButton(0);
  // The tab is deleted at once, and RemoveTrayButtonAgain deletes it a second time after this
  // delay and stops the timer.
  SetTimer(kTimerTrayButton, kTrayButtonDelayMs);
  ShowWindow(SW_SHOW);
  UpdateWindow();
  if (HWND options = FindWindowW(u"OptionWindow_Pelko", nullptr)) ::ShowWindow(options, SW_SHOW);
}

void CMenuWnd::RemoveTrayIcon() {
  // Without an icon this does nothing, so callers need not check. The icon goes first, then its
  // window, and the object last, as both steps need it.
  if (m_pTray == nullptr) return;
  m_pTray->RemoveTrayIcon();
  if (m_pTray->GetSafeHwnd() != nullptr) m_pTray->DestroyWindow();
  m_pTray.reset();
}

void CMenuWnd::RemoveTrayButtonAgain() {
  KillTimer(kTimerTrayButton);
  SetTaskbarButton(0);
}

bool CMenuWnd::IsTrayShown() { return m_pTray != nullptr && m_pTray->IsShown(); }

void CMenuWnd::ChangeTrayTooltip(const CString& text) {
  if (m_pTray != nullptr) m_pTray->ChangeTooltip(text.Left(kTipLength));
}

void CMenuWnd::ShowInTaskbar() {
  RemoveTrayIcon();
  ShowWindow(SW_HIDE);
  ModifyStyleEx(WS_EX_TOOLWINDOW, 0);
  ShowWindow(SW_SHOW);
  SetTaskbarButton(1);
}

void CMenuWnd::SetTaskbarButton(int add) {
  ComPtr<ITaskbarList> list;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER |
                              CLSCTX_REMOTE_SERVER, IID_ITaskbarList,
                              reinterpret_cast<void**>(list.ReleaseAndGetAddressOf()))))
    return;
  // ITaskbarList requires HrInit before its other methods. If the object could not be created, the
  // task bar is left as it was and the caller is not told.
  list->HrInit();
  if (add)
    list->AddTab(m_hWnd);
  else
    list->DeleteTab(m_hWnd);
}

void CMenuWnd::OnTrayIconOnly() { AddTrayIcon(1); }

void CMenuWnd::OnHideToTray() {
  CPlaybackPlayer* player = Player();
  // Only a running player is paused, so one in another state keeps its state and status text.
  if (player != nullptr && player->State() == kPlayerRunning) {
    player->Pause();
    SetStatusText(kStatePaused);
    RestoreScreenSaver();
  }
  SendMessage(WM_MINIMIZE_TO_TRAY);
}

void CMenuWnd::OnPanelTray() {
  if (TraySettingOn() && m_pTray != nullptr) m_pTray->m_bHiddenInTray = TRUE;
  // Posted, so the panel's handler returns before the panel itself is hidden; OnHideToTray sends
  // the message and waits.
  PostMessage(WM_MINIMIZE_TO_TRAY);
}

LRESULT CMenuWnd::OnMinimizeToTray(WPARAM, LPARAM) {
  ShowControlPanel(0);
  if (m_pFullControl != nullptr && m_pFullControl->GetSafeHwnd() != nullptr) {
    m_pFullControl->ShowWindow(SW_MINIMIZE);
    m_pFullControl->ShowWindow(SW_HIDE);
  }
  // Hidden, only the tray icon brings the window back: without one it is
  // minimised.
  if (TraySettingOn() && IsTrayShown()) {
    m_bHiddenToTray = TRUE;
    if (m_pTray != nullptr) m_pTray->m_bHiddenInTray = TRUE;
    ShowWindow(SW_HIDE);
    // SW_MINIMIZE makes the hidden window visible again as minimised, hence the second hide. It
    // ends both minimised and hidden, which is why restoring uses SW_SHOW and then SW_RESTORE.
    ShowWindow(SW_MINIMIZE);
    ShowWindow(SW_HIDE);
  } else {
    ShowWindow(SW_MINIMIZE);
  }
  return 1;
}

LRESULT CMenuWnd::OnRestoreFromTray(WPARAM, LPARAM) {
  m_bHiddenToTray = FALSE;
  if (m_pTray != nullptr) m_pTray->m_bHiddenInTray = FALSE;
  // The panel was hidden on the way to the tray and is brought back only for screen modes 2 and
  // above.
  if (m_nScreenMode >= 2) ShowControlPanel(1);
  DockChannelWindow();
  ShowWindow(SW_SHOW);
  ShowWindow(SW_RESTORE);
  // Held off by a modal window, the main window hands the keyboard to the
  // one in front of it, not to the panel it just showed.
  ::SetForegroundWindow(IsWindowEnabled() ? m_hWnd : ::GetLastActivePopup(m_hWnd));
  return 1;
}
