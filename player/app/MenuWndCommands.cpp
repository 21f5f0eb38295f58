// The main window's command table: the keys of table 128 turned into
// commands, the update rules run when a popup opens, and the handlers of the
// commands and private messages that stand on the playback the window has.
#include <afxcmn.h>
#include <commctrl.h>

#include <iterator>

#include "AboutDlg.h"
#include "BaseVideoPlayer.h"
#include "DecoderEvents.h"
#include "MenuWnd.h"
#include "kernel/process.h"

namespace {

constexpr const WCHAR* kHelpFile = u"Pelko.chm";

// Reads from the program's own string table. The zeroed buffer makes a missing id come back as
// empty text, and a string of more than 255 characters is cut to fit.
CString LoadText(UINT id) {
  WCHAR text[256] = {};
  LoadStringW(nullptr, id, text, (int)std::size(text));
  return text;
}

}  // namespace

BOOL CMenuWnd::PreTranslateMessage(MSG* pMsg) {
  // A tooltip control sees only the mouse moves relayed to it, so this has to come before any
  // branch that returns early.
  if (pMsg->message == WM_MOUSEMOVE && m_pFrameTips != nullptr && m_pFrameTips->GetSafeHwnd() != nullptr)
    ::SendMessageW(m_pFrameTips->GetSafeHwnd(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
  // A clicked bar button keeps the keyboard, as a push button does; keys act
  // as in this window, which takes the focus back, as on the full-screen panel.
  const UINT m = pMsg->message;
  if ((m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) && IsFrameButton(pMsg->hwnd)) {
    ::SetFocus(m_hWnd);
    ::PostMessageW(m_hWnd, pMsg->message, pMsg->wParam, pMsg->lParam);
    // The press is swallowed here and its posted copy, now addressed to this window, goes on to
    // the accelerators below on its next pass.
    return TRUE;
  }
  if (m_hAccel != nullptr && TranslateAcceleratorW(m_hWnd, m_hAccel, pMsg)) return TRUE;
  return CFrameWnd::PreTranslateMessage(pMsg);
}

// Takes a snapshot for the update rules, so that CommandUpdateFor works from plain values. Without
// a player the fields set in the first block keep the defaults of CommandState.
CommandState CMenuWnd::GetCommandState() {
  CommandState s;
  CPlaybackPlayer* player = Player();
  if (player != nullptr) {
    s.player = player->IsLive() ? PlayerKind::Live : PlayerKind::File;
    s.playerState = player->State();
    s.hasVideo = player->HasVideo() == 1;
    s.recording = player->IsLive() && player->IsRecording() != 0;
    s.timeShifting = player->IsLive() && player->IsTimeShifting() != 0;
    int mode = 0;
    // Stored only when the player reports a mode; otherwise the default stays, so the 0 in the
    // local is never mistaken for an answer.
    if (player->GetDualMonoMode(&mode)) s.dualMonoMode = mode;
  }
  s.tunerOpen = IsTunerOpen() != FALSE;
  // FindWindowW looks through the top-level windows of the whole desktop, so a scan window of
  // another process counts too.
  s.scanWindow = FindWindowW(kScanWindowClass, nullptr) != nullptr;
  s.muted = m_bMute != FALSE;
  s.captionsOn = m_bShowCaption != FALSE;
  s.captionMode = m_nCaptionDisplayMode;
  s.repeat = m_bRepeat != FALSE;
  s.keepProportion = m_bProportion != FALSE;
  s.layoutKind = m_nLayoutKind;
  s.zoom = m_fZoomX;
  s.screenMode = m_nScreenMode;
  s.alwaysOnTop = m_bAlwaysTop != FALSE;
  s.onTopWhilePlaying = m_bPlayTop != FALSE;
  s.flipInput = m_bVerticalFlipIn != FALSE;
  s.flipOutput = m_bVerticalFlipOut != FALSE;
  s.ratioMode = m_nScreenRatio;
  s.optionsOpen = m_bOptionsOpen != FALSE;
  s.customSeek = m_nCustomSeek;
  s.middleSeek = m_nCustomSeekMiddle;
  return s;
}

// Applies one rule to one menu item. A textId of 0 and a negative checked or enabled mean that the
// rule has no say, and that part of the item stays as it was.
void CMenuWnd::OnUpdateCommand(CCmdUI* pCmdUI) {
  const CommandUpdate rule = CommandUpdateFor(pCmdUI->m_nID, GetCommandState());
  if (rule.textId != 0) pCmdUI->SetText(FormatStepText(LoadText(rule.textId), rule.textNumber));
  if (rule.checked >= 0) pCmdUI->SetCheck(rule.checked);
  // A command whose handler is not built yet is grayed, as the framework grays any unhandled item.
  if (!HasCommandHandler(pCmdUI->m_nID)) pCmdUI->Enable(FALSE);
  else if (rule.enabled >= 0) pCmdUI->Enable(rule.enabled);
}

void CMenuWnd::OnChannelRange(UINT id) { OnChannelCommand(id); }

void CMenuWnd::OnIgnoredRange(UINT) {}

void CMenuWnd::OnIgnoredCommand() {}

void CMenuWnd::OnPlayCommand() { PlayOrResume(); }

void CMenuWnd::OnPauseCommand() { TogglePlayPause(); }

void CMenuWnd::OnStopCommand() { StopAndResetView(); }

void CMenuWnd::OnFileCloseCommand() { OnFileClose(); }

// Unlike StopAndResetView this runs without a player as well. A length of 0 also disables the seek
// slider, through SetMediaLength.
void CMenuWnd::OnFileClose() {
  SetMediaLength(0);
  StopPlayback(0);
  SetBackgroundPicture(1);
  Invalidate(TRUE);
  SetPanelState(0);
  // In full screen the panel carries the controls; the frame's come back with the window.
  if (m_nScreenMode <= 1) ShowFrameControls(SW_SHOW);
}

void CMenuWnd::StopAndResetView() {
  if (Player() == nullptr) return;
  StopPlayback(0);
  SetPanelState(1);
  SetBackgroundPicture(1);
  Invalidate(TRUE);
}

void CMenuWnd::OnCaptureCommand() {
  if (Player() != nullptr) CapturePicture();
}

void CMenuWnd::OnCopyPictureCommand() {
  if (Player() != nullptr) CopyPicture();
}

void CMenuWnd::OnHelp() {
  // The two parts are joined as they stand, so m_strProgramFolder must end with a separator.
  const CString path = m_strProgramFolder + kHelpFile;
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return;
  ShellExecuteW(nullptr, u"open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

void CMenuWnd::OnAbout() {
  CAboutDlg about;
  about.DoModal();
}

void CMenuWnd::OnPanelExit() { PostMessage(WM_COMMAND, ID_APP_EXIT); }

void CMenuWnd::OnPanelStop() { PostMessage(WM_COMMAND, ID_STOP); }

// The state is read after the toggle, so the panel shows the result: 2 when running, 3 otherwise.
// With no player left the panel keeps its state.
void CMenuWnd::OnPanelPlayPause() {
  TogglePlayPause();
  if (CPlaybackPlayer* player = Player()) SetPanelState(player->State() == kPlayerRunning ? 2 : 3);
}

void CMenuWnd::OnPanelMenu() {
  POINT cursor{};
  GetCursorPos(&cursor);
  // Each coordinate is packed into 16 bits and read back as a signed short by
  // OnContextMenuAtMessage. On a monitor left of the primary one, x = -5 travels as 0xFFFB and
  // comes out as -5 again.
  const LPARAM at = MAKELPARAM(cursor.x, cursor.y);
  PostMessage(WM_CONTEXT_MENU_AT, (WPARAM)at, at);
}

LRESULT CMenuWnd::OnPlayPauseMessage(WPARAM, LPARAM) {
  TogglePlayPause();
  return 1;
}

LRESULT CMenuWnd::OnCapturePictureMessage(WPARAM, LPARAM) {
  CapturePicture();
  return 1;
}

LRESULT CMenuWnd::OnCopyPictureMessage(WPARAM, LPARAM) {
  if (Player() != nullptr) CopyPicture();
  return 1;
}

LRESULT CMenuWnd::OnSnapshotSaved(WPARAM, LPARAM) { return 1; }

// wParam is the delay in milliseconds before the caption is cleared.
LRESULT CMenuWnd::OnCaptionTimeout(WPARAM wParam, LPARAM) {
  SetTimer(kTimerCaptionClear, (UINT)wParam);
  return 1;
}

LRESULT CMenuWnd::OnAskChannelScan(WPARAM, LPARAM) {
  // Posted, so this message is finished before the scan command starts.
  if (::MessageBoxW(m_hWnd, kScanQuestionText, kPlayerCaption, MB_YESNO) == IDYES) PostMessage(WM_COMMAND, ID_CHANNEL_SCAN);
  return 1;
}
