// The option sheet, the settings the window applies again after it, the
// playback error box and the decoders' own property pages.
#include "DlgErrorBox.h"
#include "MenuWnd.h"
#include "OptionSheet.h"
#include "OsdText.h"
#include "QuarnApp.h"
#include "display/display_backend.h"

namespace {

constexpr const WCHAR* kGeneralSection = u"Settings\\general";
constexpr UINT kOptionsCaption = 61209;
constexpr const WCHAR* kPlaybackErrorCaption = u"再生エラー";  // the error box's own

}  // namespace

void CMenuWnd::ApplyViewSettings(int hideTaskbarButton) {
  CWinApp* app = AfxGetApp();
  if (app->GetProfileInt(kGeneralSection, u"tray", 0) != 1) {
    if (m_pTray != nullptr) ShowInTaskbar();
  } else if (m_pTray == nullptr) {
    AddTrayIcon(hideTaskbarButton);
  }
  // The two on-top states applied again as they are (toggling each twice
  // would let the second one switch the first off).
  ::SetWindowPos(m_hWnd, m_bAlwaysTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (Player() != nullptr && !m_bAlwaysTop) Player()->SetTopMost(m_bPlayTop);
  ShowOsdMessage(1, m_bPlayTop ? kOsdPlayTopOn : kOsdPlayTopOff);
  SetVolumeLevel(0, 0, 1);

  SetStatusText(m_nPlayStateCode);
  if (CPlaybackPlayer* player = Player()) {
    const LONGLONG duration = player->GetDuration();
    SetMediaLength(duration);
    if (duration != 0)
      SetSeekBuffer(GetBufferProgress());
    else
      ResetProgress();
    player->SetFlip(m_bVerticalFlipOut, 0);
    player->SetAudioGain(m_nAmp);
  }
}

void CMenuWnd::ApplyOptions() {
  RestoreScreenSaver();
  LoadSettings(1);
  ApplyOsdStyle();
  ShowFrameControls(m_nScreenMode >= 2 && Player() != nullptr ? SW_HIDE : SW_SHOW);
  ApplyViewSettings(1);
  if (Player() != nullptr && Player()->HasVideo() == 1) SuspendScreenSaver();
}

void CMenuWnd::OnOptions() {
  // One sheet at a time: a second one would write its old values over what
  // is set in the first. The open one comes to the front instead.
  if (m_bOptionsOpen) {
    if (HWND open = ::FindWindowW(OPTION_WINDOW_CLASS, nullptr)) ::SetForegroundWindow(::GetLastActivePopup(open));
    return;
  }
  SaveSettings();
  COptionSheet sheet(kOptionsCaption, nullptr, 0, &GetQuarnApp()->m_fonts);
  m_bOptionsOpen = TRUE;
  const INT_PTR answer = sheet.DoModal();
  m_bOptionsOpen = FALSE;
  if (answer == IDOK) ApplyOptions();
}

LRESULT CMenuWnd::OnOptionsApplied(WPARAM, LPARAM window) {
  if (Player() != nullptr) Player()->SetImageOSD(u"");
  if (Surface() != nullptr) Surface()->SetOSD(u"");
  ApplyOptions();
  if (HWND shown = reinterpret_cast<HWND>(window); shown != nullptr) ::ShowWindow(shown, SW_SHOW);
  return 1;
}

// The pages open over the main window; without a player there are none.
LRESULT CMenuWnd::OnShowVideoDecoderProperties(WPARAM, LPARAM) {
  if (Player() != nullptr) Player()->ShowVideoDecoderProperties(m_hWnd);
  return 1;
}

LRESULT CMenuWnd::OnShowAudioDecoderProperties(WPARAM, LPARAM) {
  if (Player() != nullptr) Player()->ShowAudioDecoderProperties(m_hWnd);
  return 1;
}

// The subtype the build missed is not shown by the box. Where no person sees
// the screen, the box is a message box, which the run's answers answer.
void CMenuWnd::ShowPlaybackError(HRESULT hr, int mode, const GUID&) {
  if (!PelkoDisplayIsInteractive()) {
    ::MessageBoxW(m_hWnd, CDlgErrorBox::BuildMessage(hr, mode, m_strOpeningSource), kPlaybackErrorCaption,
                  MB_OK | MB_ICONSTOP);
    return;
  }
  CDlgErrorBox box(this);
  box.m_hrError = hr;
  box.m_nMode = mode;
  box.m_strSource = m_strOpeningSource;
  box.DoModal();
}
