// Where playback stands, on the frame: the play-state code and the position
// refresh it sets, the time display (position and length, or the broadcast
// clock for live television), and the sliders' scroll messages.
#include "BaseVideoPlayer.h"
#include "FullControl.h"
#include "MenuWnd.h"
#include "SkinButton.h"
#include "SkinNumberStatic.h"
#include "SkinSliderCtrl.h"
#include "SkinSliderSearchCtrl.h"

namespace {

constexpr UINT kClockPeriodMs = 1000;
constexpr const WCHAR* kStoppedTime = u"00:00:00/00:00:00";
constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr UINT kPlayPicture = 184;
constexpr UINT kPausePicture = 194;
constexpr UINT kCompactPlayPicture = 405;
constexpr UINT kCompactPausePicture = 462;
constexpr UINT kPlayTip = 61225;   // "再生"
constexpr UINT kPauseTip = 61226;  // "一時停止"

bool Exists(const CWnd* control) { return control != nullptr && control->GetSafeHwnd() != nullptr; }

}  // namespace

void CMenuWnd::SetPanelState(int code) {
  if (m_pFullControl != nullptr) m_pFullControl->SetPlayState(code);
  SetStatusText(code);
}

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
      ClearFrameLabels();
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
  UpdatePlayButton(TRUE, TRUE);
}

void CMenuWnd::StopPositionTimer() {
  KillTimer(kTimerFilePosition);
  UpdatePlayButton(TRUE, FALSE);
}

void CMenuWnd::UpdatePlayButton(int explicitState, int playing) {
  CPlaybackPlayer* player = Player();
  const bool running = player != nullptr && player->State() == kPlayerRunning;
  if (m_pFullControl != nullptr) m_pFullControl->SetPlayButton(explicitState ? playing != 0 : running);
  if (!explicitState && !IsWindowEnabled()) return;
  CSkinButton* play = FrameButton(kPlayButton);
  CSkinButton* stop = FrameButton(kStopButton);
  if (!Exists(play) || !Exists(stop)) return;

  const bool shifting = player != nullptr && player->IsLive() && player->IsTimeShifting() != 0;
  // Live television without time-shift cannot pause: it shows play while it plays.
  const bool livePlain = player != nullptr && player->IsLive() && !shifting;
  const bool pause = explicitState ? (playing != 0 && !livePlain) : running;
  const bool compact = m_nLayoutKind == kLayoutCompact;
  play->ShowWindow(SW_HIDE);
  SetButtonBitmap(play, pause ? (compact ? kCompactPausePicture : kPausePicture)
                              : (compact ? kCompactPlayPicture : kPlayPicture),
                  kTransparent, false);
  if (Exists(m_pFrameTips.get())) m_pFrameTips->UpdateTipText(pause ? kPauseTip : kPlayTip, play);

  const int mayShow = m_nScreenMode <= 1 ? SW_SHOW : SW_HIDE;
  if (m_nLayoutKind == kLayoutFile) {
    play->ShowWindow(mayShow);
    stop->ShowWindow(mayShow);
  } else if (shifting || player == nullptr) {
    play->ShowWindow(mayShow);
    stop->ShowWindow(SW_HIDE);
  } else {
    stop->ShowWindow(mayShow);
  }
}

void CMenuWnd::SetTimeDisplayText(const CString& text) {
  if (Exists(m_pTimeDisplay.get())) m_pTimeDisplay->SetText(text);
}

void CMenuWnd::UpdatePositionText() {
  if (m_nScreenMode >= 2 && m_pFullControl != nullptr) {
    m_pFullControl->UpdatePositionText();
    return;
  }
  CheckPosition(&m_llLastPosition);
  SetTimeDisplayText(PositionText(m_llLastPosition, m_strMediaLength));
  const int thumb = SeekThumbFor(m_llLastPosition, m_llMediaLength);
  if (thumb >= 0 && Exists(m_pSeekSlider.get())) m_pSeekSlider->SetThumbPos(thumb);
}

void CMenuWnd::SetMediaLength(LONGLONG length) {
  if (m_pFullControl != nullptr) m_pFullControl->SetMediaLength(length);
  m_llMediaLength = length;
  m_strMediaLength = MediaLengthText(length);
  UpdatePositionText();
  if (Exists(m_pSeekSlider.get())) m_pSeekSlider->EnableWindow(length != 0);
}

void CMenuWnd::SetSeekBuffer(int position) {
  if (!Exists(m_pSeekSlider.get())) return;
  m_pSeekSlider->SetBufferPos(position);
  if (m_nScreenMode <= 1) m_pSeekSlider->Invalidate(FALSE);
}

void CMenuWnd::ResetProgress() { SetSeekBuffer(0); }

void CMenuWnd::CheckPosition(LONGLONG* position) {
  CPlaybackPlayer* player = Player();
  *position = player != nullptr ? player->GetCurrentPosition() : 0;
  // Only a file has a fixed length; live television and its time-shift grow.
  if (player == nullptr || !player->IsFile()) return;
  const LONGLONG length = GetPlayerLength();
  // Past its length (a seek beyond the end) a file ends as at its natural
  // end, so that a play list goes on; a stop here would end the list too.
  if (length != 0 && *position > length && m_playerPastEnd != PlayerSerial()) {
    m_playerPastEnd = PlayerSerial();
    PostMessage(WM_FILE_PAST_END, PlayerSerial());
  }
}

LRESULT CMenuWnd::OnFilePastEnd(WPARAM serial, LPARAM) {
  // The graph's own end may have come first and started the next entry.
  if (Player() == nullptr || serial != PlayerSerial()) return 0;
  m_playerPastEnd = 0;
  m_bResume = FALSE;
  OnPlaybackComplete();
  return 1;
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
