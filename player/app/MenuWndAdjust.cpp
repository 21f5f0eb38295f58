// The viewer's adjustments that outlive a single graph: volume and mute,
// brightness, saturation and contrast, the play rate, seeking, keeping the
// window on top, and the screen saver held off while a picture plays.
#include <algorithm>

#include "BaseVideoPlayer.h"
#include "FullControl.h"
#include "MenuWnd.h"
#include "OsdText.h"
#include "PlaybackSeek.h"
#include "RateSteps.h"
#include "SkinSliderCtrl.h"
#include "SkinSliderSearchCtrl.h"
#include "VolumeMapping.h"

namespace {

constexpr const WCHAR* kVideoSection = u"Settings\\video";
constexpr const WCHAR* kGeneralSection = u"Settings\\general";
constexpr int kTimed = 1;
// OnSpeedNormal passes this to ApplyFileRate, where it is only recorded in m_nRateStep; the speed
// itself comes from m_dPlayRate.
constexpr int kNormalRateStep = 2;
constexpr int kHighestRateStatus = 5;
// Slider positions run from 0 to 200, so one position stands for half a percent of the length.
constexpr int kSeekSliderRange = 200;
// The LL suffix keeps products in 64 bits: one minute is 600,000,000 units, and four minutes would
// already overflow a 32-bit int.
constexpr LONGLONG kUnitsPerMinute = 60LL * 10000000;  // 100 ns units

// These names must stay the same as the literals in SavePictureSettings, since StepPictureValue
// and OnVideoAdjustChanged read back through this function what is written there.
const WCHAR* PictureKey(PictureValue which) {
  switch (which) {
    case PictureValue::Brightness: return u"brightness";
    case PictureValue::Saturation: return u"saturation";
    default: return u"contrast";
  }
}

UINT PictureOsd(PictureValue which) {
  switch (which) {
    case PictureValue::Brightness: return kOsdBrightness;
    case PictureValue::Saturation: return kOsdSaturation;
    default: return kOsdContrast;
  }
}

// A control object can exist before its window is created or after it is destroyed, so both the
// pointer and the handle are tested before a thumb is moved.
bool Exists(CWnd* window) { return window != nullptr && window->GetSafeHwnd() != nullptr; }

}  // namespace

// ---- Volume ----

void CMenuWnd::SetVolumeLevel(int delta, int force, int showOsd) {
  CPlaybackPlayer* player = Player();
  // While muted, delta is ignored and m_nVolume is left alone, so the slider goes on showing the
  // level that returns when mute is lifted.
  if (m_bMute) {
    if (player != nullptr) player->SetVolume(kSoundSilent);
    if (Exists(m_pVolumeSlider.get())) m_pVolumeSlider->SetThumbPos(m_nVolume);
    if (showOsd) ShowOsdMessage(kTimed, kOsdMute);
  } else {
    // The level goes through VolumeLevelAfterStep even when delta is 0, because AddVolume has
    // already changed m_nVolume without a range check of its own.
    m_nVolume = VolumeLevelAfterStep(m_nVolume, delta);
    if (Exists(m_pVolumeSlider.get())) m_pVolumeSlider->SetThumbPos(m_nVolume);
    // A paused player keeps its silence until it runs or the caller insists.
    if (player != nullptr && (force || player->State() != kPlayerPaused))
      player->SetVolume(SoundForVolumeLevel(m_nVolume));
    if (showOsd) ShowOsdMessage(kTimed, kOsdVolume, VolumePercent(m_nVolume));
  }
  if (m_pFullControl != nullptr) m_pFullControl->SetVolumeThumb(m_nVolume);
  SetMuteButton(m_bMute);
}

// Stepping the volume also lifts mute. The flag must be cleared before SetVolumeLevel runs, or
// that call would take its muted branch and keep the player silent. The steps are already in
// m_nVolume, hence the delta of 0; passing them again would count them twice.
void CMenuWnd::AddVolume(int steps) {
  m_nVolume += steps;
  m_bMute = FALSE;
  SetVolumeLevel(0, 0, 1);
}

// Only the flag changes here. SetVolumeLevel then either silences the player or, unless it is
// paused, sends it the level kept in m_nVolume.
void CMenuWnd::ToggleMute() {
  m_bMute = !m_bMute;
  SetVolumeLevel(0, 0, 1);
}

void CMenuWnd::OnVolumeUp() { AddVolume(1); }

void CMenuWnd::OnVolumeDown() { AddVolume(-1); }

void CMenuWnd::OnMuteCommand() { ToggleMute(); }

// The command is posted, not called, so the panel's handler returns first and the mute then runs
// from the message queue like any other ID_MUTE.
void CMenuWnd::OnPanelMute() { PostMessage(WM_COMMAND, ID_MUTE); }

// The level is absolute, so it is clamped and stored before the call with delta 0. Mute is not
// lifted: a level arriving while muted is kept and shown on the slider, but the player stays
// silent.
LRESULT CMenuWnd::OnSetVolumeMessage(WPARAM level, LPARAM) {
  m_nVolume = std::clamp(static_cast<int>(level), 0, kVolumeLevelMax);
  SetVolumeLevel(0, 0, 1);
  return 1;
}

// ---- Picture ----

void CMenuWnd::ApplyPictureValue(PictureValue which, int value, bool showOsd) {
  // The pointer selects the member once, so the requested value and the player's answer below land
  // in the same place.
  int* member = which == PictureValue::Brightness   ? &m_nBrightness
                : which == PictureValue::Saturation ? &m_nSaturation
                                                     : &m_nContrast;
  *member = value;
  CPlaybackPlayer* player = Player();
  // Without a player the value is still kept in its member, but nothing is shown on screen.
  if (player == nullptr) return;
  switch (which) {
    // What the player returns replaces the requested value in the member, and that is what
    // SavePictureSettings stores when called with the members.
    case PictureValue::Brightness: *member = player->SetBrightness(value); break;
    case PictureValue::Saturation: *member = player->SetSaturation(value); break;
    case PictureValue::Contrast: *member = player->SetContrast(value); break;
  }
  if (showOsd) ShowOsdMessage(kTimed, PictureOsd(which), PicturePercent(which, value));
}

void CMenuWnd::ApplyBrightness(int value) { ApplyPictureValue(PictureValue::Brightness, value, true); }

void CMenuWnd::ApplySaturation(int value) { ApplyPictureValue(PictureValue::Saturation, value, true); }

void CMenuWnd::ApplyContrast(int value) { ApplyPictureValue(PictureValue::Contrast, value, true); }

// The step starts from the stored setting, with 0 for a missing one, not from the member. The
// result is written before it is applied, so it is kept even when no player exists.
void CMenuWnd::StepPictureValue(PictureValue which, int delta) {
  CWinApp* app = AfxGetApp();
  const int stored = static_cast<int>(app->GetProfileInt(kVideoSection, PictureKey(which), 0));
  const int value = PictureValueAfterStep(which, stored, delta);
  app->WriteProfileInt(kVideoSection, PictureKey(which), value);
  ApplyPictureValue(which, value, true);
}

void CMenuWnd::OnPictureStep(UINT id) {
  switch (id) {
    case ID_BRIGHTNESS_UP: StepPictureValue(PictureValue::Brightness, 1); break;
    case ID_BRIGHTNESS_DOWN: StepPictureValue(PictureValue::Brightness, -1); break;
    case ID_SATURATION_UP: StepPictureValue(PictureValue::Saturation, 1); break;
    case ID_SATURATION_DOWN: StepPictureValue(PictureValue::Saturation, -1); break;
    case ID_CONTRAST_UP: StepPictureValue(PictureValue::Contrast, 1); break;
    case ID_CONTRAST_DOWN: StepPictureValue(PictureValue::Contrast, -1); break;
    default: break;
  }
}

// The three values are applied without their own messages so that a single one covers them all.
// Saving comes last because ApplyPictureValue may have replaced the members with the player's
// answers.
void CMenuWnd::OnPictureReset() {
  for (PictureValue which : {PictureValue::Brightness, PictureValue::Saturation, PictureValue::Contrast})
    ApplyPictureValue(which, PictureValueReset(which), false);
  if (Player() != nullptr) ShowOsdMessage(kTimed, kOsdPictureDefaults);
  SavePictureSettings(m_nBrightness, m_nSaturation, m_nContrast);
}

// Takes the stored values over into the player and the members, then writes the members back, so
// the settings match what the player returned for each value.
LRESULT CMenuWnd::OnVideoAdjustChanged(WPARAM, LPARAM) {
  CWinApp* app = AfxGetApp();
  for (PictureValue which : {PictureValue::Brightness, PictureValue::Saturation, PictureValue::Contrast})
    ApplyPictureValue(which, static_cast<int>(app->GetProfileInt(kVideoSection, PictureKey(which), 0)), false);
  SavePictureSettings(m_nBrightness, m_nSaturation, m_nContrast);
  return 1;
}

void CMenuWnd::SavePictureSettings(int brightness, int saturation, int contrast) {
  CWinApp* app = AfxGetApp();
  app->WriteProfileInt(kVideoSection, u"brightness", brightness);
  app->WriteProfileInt(kVideoSection, u"saturation", saturation);
  app->WriteProfileInt(kVideoSection, u"contrast", contrast);
}

// A nonzero input sends the flag for the input side with a 1, zero sends the flag for the output
// side with a 0.
void CMenuWnd::ApplyFlip(int input) {
  if (Player() == nullptr) return;
  if (input)
    Player()->SetFlip(m_bVerticalFlipIn, 1);
  else
    Player()->SetFlip(m_bVerticalFlipOut, 0);
}

// ---- Play rate ----

bool CMenuWnd::SetPlayRate(int step) {
  CPlaybackPlayer* player = Player();
  if (player == nullptr) return false;
  const RateStep rate = RateForStep(step);
  // A refused rate leaves both the recorded step and the status text as they were.
  if (!player->SetRate(rate.rate)) return false;
  // The recorded step never goes below -5, the step of the fastest reverse command; a step of -7
  // would be recorded as -5.
  m_nRateStep = std::max(step, -5);
  SetStatusText(rate.status);
  return true;
}

// The rate comes from m_dPlayRate, so callers must set that first; step is only recorded, capped
// at 5. RateAllowed is asked before the player is touched, with 1 for a live source and 2 for any
// other.
bool CMenuWnd::ApplyFileRate(int step, int showOsd) {
  CPlaybackPlayer* player = Player();
  if (player == nullptr) return false;
  const float rate = static_cast<float>(m_dPlayRate);
  if (!RateAllowed(player->IsLive() ? 1 : 2, rate)) return false;
  const CString text = RateText(rate);
  if (!player->SetRate(rate)) return false;
  m_nRateStep = std::min(step, kHighestRateStatus);
  SetStatusText(kStatePlaying);
  if (showOsd) ShowOsdMessage(kTimed, kOsdRate, (const WCHAR*)text);
  return true;
}

void CMenuWnd::OnSpeedUp() {
  m_dPlayRate = RateAfterSpeedUp(static_cast<float>(m_dPlayRate));
  m_nRateStep = std::min(m_nRateStep, kHighestRateStatus);
  ApplyFileRate(m_nRateStep, 1);
}

// The step is raised to at least 1, so a reverse step such as -3 left by SetPlayRate becomes 1
// before ApplyFileRate records it.
void CMenuWnd::OnSpeedDown() {
  m_dPlayRate = RateAfterSpeedDown(static_cast<float>(m_dPlayRate));
  m_nRateStep = std::max(m_nRateStep, 1);
  ApplyFileRate(m_nRateStep, 1);
}

void CMenuWnd::OnSpeedNormal() {
  m_dPlayRate = 1.0;
  ApplyFileRate(kNormalRateStep, 1);
}

// Reverse goes by step through SetPlayRate and leaves m_dPlayRate untouched, so a later speed
// command starts from the last forward rate.
void CMenuWnd::OnReverse(UINT id) {
  switch (id) {
    case ID_REVERSE_HALF: SetPlayRate(-1); break;
    case ID_REVERSE_1X: SetPlayRate(-2); break;
    case ID_REVERSE_2X: SetPlayRate(-3); break;
    case ID_REVERSE_4X: SetPlayRate(-4); break;
    case ID_REVERSE_8X: SetPlayRate(-5); break;
    default: break;
  }
}

void CMenuWnd::OnRepeat() {
  m_bRepeat = !m_bRepeat;
  ShowOsdMessage(kTimed, m_bRepeat ? kOsdRepeatOn : kOsdRepeatOff);
}

// ---- Seeking ----

void CMenuWnd::OnSeekCommand(UINT id) {
  CPlaybackPlayer* player = Player();
  if (player == nullptr) return;
  switch (id) {
    case ID_SEEK_TO_START:
      player->SetPosition(0, 0);
      ShowOsdMessage(kTimed, kOsdAtStart);
      break;
    case ID_SEEK_TO_MIDDLE:
      player->SetPosition(player->GetDuration() / 2, 0);
      ShowOsdMessage(kTimed, kOsdAtMiddle);
      break;
    case ID_SEEK_TO_END:
      player->SetPosition(SeekToEndPosition(player->GetDuration()), 0);
      ShowOsdMessage(kTimed, kOsdAtEnd);
      break;
    // Back and forward share one setting and differ only in sign; the middle pair below has a
    // setting of its own.
    case ID_SEEK_BACK_CUSTOM: SeekRelativeAndShow(-m_nCustomSeek); break;
    case ID_SEEK_FORWARD_CUSTOM: SeekRelativeAndShow(m_nCustomSeek); break;
    case ID_SEEK_BACK_MIDDLE: SeekRelativeAndShow(-m_nCustomSeekMiddle); break;
    case ID_SEEK_FORWARD_MIDDLE: SeekRelativeAndShow(m_nCustomSeekMiddle); break;
    default: break;
  }
}

// The message appears whether or not the step succeeds, but the status turns to paused only when
// the player reports success.
void CMenuWnd::OnStepFrame() {
  CPlaybackPlayer* player = Player();
  if (player == nullptr) return;
  ShowOsdMessage(kTimed, kOsdFrame);
  if (player->StepFrame()) SetStatusText(kStatePaused);
}

// The position is clamped here because SeekToSliderPosition does no range check; 250 becomes 200,
// the very end.
LRESULT CMenuWnd::OnSeekSliderMessage(WPARAM position, LPARAM) {
  SeekToSliderPosition(std::clamp(static_cast<int>(position), 0, kSeekSliderRange));
  return 1;
}

void CMenuWnd::SeekToSliderPosition(int position) {
  CPlaybackPlayer* player = Player();
  if (player == nullptr) return;
  m_captions.RemoveAll();
  // Live television played back from the time-shift ring seeks within the ring's length.
  const LONGLONG length = player->IsLive() && player->IsTimeShifting() != 0
                              ? static_cast<LONGLONG>(m_nTimeshiftDuration) * kUnitsPerMinute
                              : player->GetDuration();
  // With no length there is nothing to take a fraction of, so the player, the thumb and the
  // position text stay as they are.
  if (length == 0) return;
  // Multiplying before dividing keeps the remainder. One minute is 600,000,000 units, so position
  // 50 gives 150,000,000, or 15 seconds.
  player->SetPosition(length * position / kSeekSliderRange, 0);
  ShowSeekPosition(0);
  if (Surface() != nullptr) {
    Surface()->ClearCaption();
    Surface()->Redraw();
  }
  // The thumb is set here as well, since a position can also arrive by message and not from the
  // slider itself.
  if (Exists(m_pSeekSlider.get())) m_pSeekSlider->SetThumbPos(position);
  UpdatePositionText();
}

// ---- On top ----

void CMenuWnd::ToggleAlwaysOnTop() {
  // SWP_NOMOVE and SWP_NOSIZE make the four zeros ignored, so only the stacking order changes.
  if (m_bAlwaysTop) {
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_bAlwaysTop = FALSE;
  } else {
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_bAlwaysTop = TRUE;
    // The two on-top modes exclude each other: turning one on clears the other's flag here and in
    // ToggleOnTopWhilePlaying.
    m_bPlayTop = FALSE;
  }
  ShowOsdMessage(kTimed, m_bAlwaysTop ? kOsdOnTopOn : kOsdOnTopOff);
}

void CMenuWnd::ToggleOnTopWhilePlaying() {
  if (m_bPlayTop) {
    m_bPlayTop = FALSE;
  } else {
    m_bPlayTop = TRUE;
    m_bAlwaysTop = FALSE;
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  // An existing player gets the new state at once; without one, only the flag is kept.
  if (Player() != nullptr && !m_bAlwaysTop) Player()->SetTopMost(m_bPlayTop);
  ShowOsdMessage(kTimed, m_bPlayTop ? kOsdPlayTopOn : kOsdPlayTopOff);
}

void CMenuWnd::OnAlwaysOnTop() { ToggleAlwaysOnTop(); }

void CMenuWnd::OnOnTopWhilePlaying() { ToggleOnTopWhilePlaying(); }

// ---- Screen saver ----

void CMenuWnd::SuspendScreenSaver() {
  const bool useScreenSaver = AfxGetApp()->GetProfileInt(kGeneralSection, u"use_screen_saver", 1) != 0;
  // Without a player the second argument is false, as it is when HasVideo returns anything but 1.
  m_screenSaver.Suspend(useScreenSaver, Player() != nullptr && Player()->HasVideo() == 1);
}

void CMenuWnd::RestoreScreenSaver() { m_screenSaver.Restore(); }
