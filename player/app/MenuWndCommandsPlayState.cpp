// Where playback stands, on the frame: the play-state code and the position
// refresh it sets, the time display (position and length, or the broadcast
// clock for live television), and the sliders' scroll messages.
#include "MenuWnd.h"
#include "SkinNumberStatic.h"
#include "SkinSliderCtrl.h"
#include "SkinSliderSearchCtrl.h"

namespace {

constexpr UINT kClockPeriodMs = 1000;
constexpr const WCHAR* kStoppedTime = u"00:00:00/00:00:00";

bool Exists(const CWnd* control) { return control != nullptr && control->GetSafeHwnd() != nullptr; }

}  // namespace

void CMenuWnd::SetPanelState(int code) { SetStatusText(code); }

void CMenuWnd::SetStatusText(int code) {
  m_nPlayStateCode = code;
  // Connecting hides the time display until another code comes.
  if (code == kStateConnecting) {
    if (Exists(m_pTimeDisplay.get())) m_pTimeDisplay->MoveWindow(0, 0, 0, 0, FALSE);
  } else {
    CRect client;
    GetClientRect(&client);
    LayoutFrameControls(client.Width(), client.Height());
  }
  switch (code) {
    case kStateStoppedHidden:
      if (CWnd* text = FrameControlWindow(kNoPictureText); Exists(text)) text->ShowWindow(SW_HIDE);
      [[fallthrough]];
    case kStateStopped:
      StopPositionTimer();
      if (Exists(m_pSeekSlider.get())) m_pSeekSlider->SetThumbPos(0);
      for (int label : {kNoPictureText, kStationTitleText})
        if (CWnd* text = FrameControlWindow(label); Exists(text)) text->SetWindowText(u"");
      SetTimeDisplayText(kStoppedTime);
      break;
    case kStatePlaying:
      if (m_bClockSet) SetTimer(kTimerBroadcastClock, kClockPeriodMs);
      StartPositionTimer(PositionRefreshPeriod(code));
      break;
    case kStatePaused:
      KillTimer(kTimerBroadcastClock);
      StopPositionTimer();
      break;
    default:
      if (const UINT period = PositionRefreshPeriod(code); period != 0) StartPositionTimer(period);
      else StopPositionTimer();
      break;
  }
}

void CMenuWnd::StartPositionTimer(UINT periodMs) {
  CPlaybackPlayer* player = Player();
  // Live television shows the broadcast clock instead.
  if (player == nullptr || !player->IsLive()) SetTimer(kTimerFilePosition, periodMs);
}

void CMenuWnd::StopPositionTimer() { KillTimer(kTimerFilePosition); }

void CMenuWnd::SetTimeDisplayText(const CString& text) {
  if (Exists(m_pTimeDisplay.get())) m_pTimeDisplay->SetText(text);
}

void CMenuWnd::UpdatePositionText() {
  CPlaybackPlayer* player = Player();
  m_llLastPosition = player != nullptr ? player->GetCurrentPosition() : 0;
  SetTimeDisplayText(PositionText(m_llLastPosition, m_strMediaLength));
  const int thumb = SeekThumbFor(m_llLastPosition, m_llMediaLength);
  if (thumb >= 0 && Exists(m_pSeekSlider.get())) m_pSeekSlider->SetThumbPos(thumb);
}

void CMenuWnd::SetMediaLength(LONGLONG length) {
  m_llMediaLength = length;
  m_strMediaLength = MediaLengthText(length);
  UpdatePositionText();
  if (Exists(m_pSeekSlider.get())) m_pSeekSlider->EnableWindow(length != 0);
}

void CMenuWnd::ShowBroadcastClock() {
  CPlaybackPlayer* player = Player();
  if (player == nullptr || !player->IsLive() || m_nScreenMode > 1) return;
  SetTimeDisplayText(BroadcastClockText(m_broadcastTime));
}

LRESULT CMenuWnd::OnHScroll(WPARAM wParam, LPARAM lParam) {
  const int code = LOWORD(wParam);
  const int position = (short)HIWORD(wParam);
  const HWND from = reinterpret_cast<HWND>(lParam);
  if (code == SB_THUMBTRACK || code == SB_ENDSCROLL) {
    if (from != nullptr && Exists(m_pSeekSlider.get()) && from == m_pSeekSlider->GetSafeHwnd()) {
      // The refresh starts again, so it does not pull the thumb back during the drag.
      SetStatusText(m_nPlayStateCode);
      PostMessage(WM_SEEK_SLIDER, position);
    } else if (from != nullptr && Exists(m_pVolumeSlider.get()) && from == m_pVolumeSlider->GetSafeHwnd()) {
      PostMessage(WM_SET_VOLUME, position);
    }
  }
  return Default();
}
