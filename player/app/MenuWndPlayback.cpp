// Starting and stopping playback: live television on a channel, a file, the
// play/pause toggle and the move to the next file when one ends.
#include "MenuWndPlayback.h"

#include <new>

#include "BuildResult.h"
#include "ChannelLookup.h"
#include "Darv_1Seg.h"
#include "FrameMetrics.h"
#include "EnginePlayer.h"
#include "EngineSurface.h"
#include "OsdText.h"
#include "PathParts.h"
#include "Paths.h"
#include "VolumeMapping.h"

constexpr int kPageTvChannels = 320;
constexpr int kPagePlaylist = 182;

namespace {

constexpr const WCHAR* kKindVideo = u"Video";
constexpr const WCHAR* kKindAudio = u"Audio";
constexpr const WCHAR* kProgramName = u"Pelko";
constexpr UINT kCaptionReleaseMs = 500;
constexpr UINT kHidePointerMs = 5000;
constexpr DWORD kMuteSettleMs = 100;
constexpr int kNormalRateStep = 2;
constexpr int kPanelConnecting = 13;
constexpr int kPanelStopped = 0;
constexpr int kPanelPlay = 2;
constexpr int kPanelPause = 3;
constexpr int kFullSignal = 10000;

}  // namespace

CMenuWndPlayback::CMenuWndPlayback() = default;

CMenuWndPlayback::~CMenuWndPlayback() {
  m_pSurface = nullptr;
  m_pPlayer = nullptr;
}

std::unique_ptr<CPlaybackPlayer> CMenuWndPlayback::NewLivePlayer() { return std::make_unique<CEnginePlayer>(true); }

std::unique_ptr<CPlaybackPlayer> CMenuWndPlayback::NewFilePlayer() { return std::make_unique<CEnginePlayer>(false); }

std::unique_ptr<CPlaybackSurface> CMenuWndPlayback::NewSurface() {
  return std::make_unique<CEngineSurface>(m_hMainWnd);
}

BOOL CMenuWndPlayback::LookUpChannel(int index, int* frequencyKHz, CString* broadcaster, CString* station,
                                     int* bitRate) {
  return GetChannelInfo(index, frequencyKHz, broadcaster, station, bitRate);
}

int CMenuWndPlayback::ChannelCount() { return GetChannelCount(); }

void CMenuWndPlayback::ArmTimer(UINT_PTR id, UINT ms) {
  if (m_hMainWnd != nullptr) SetTimer(m_hMainWnd, id, ms, nullptr);
}

void CMenuWndPlayback::DisarmTimer(UINT_PTR id) {
  if (m_hMainWnd != nullptr) KillTimer(m_hMainWnd, id);
}

void CMenuWndPlayback::ShowWaitCursor(bool on) {
  static HCURSOR previous = nullptr;
  if (on) {
    previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  } else {
    SetCursor(previous != nullptr ? previous : LoadCursorW(nullptr, IDC_ARROW));
  }
}

void CMenuWndPlayback::Repaint() {
  if (m_hMainWnd == nullptr) return;
  InvalidateRect(m_hMainWnd, nullptr, TRUE);
  UpdateWindow(m_hMainWnd);
}

void CMenuWndPlayback::ReportOutOfMemory() { AfxMessageBox(u"メモリが不足しています。", MB_ICONSTOP); }

bool CMenuWndPlayback::ApplyFileRate(int step, int) {
  if (m_player == nullptr || step != kNormalRateStep) return false;
  return m_player->SetRate(1.0);
}

bool CMenuWndPlayback::SetPlayRate(int step) { return ApplyFileRate(step, 0); }

bool CMenuWndPlayback::IsFileEmpty(const CString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
}

BOOL CMenuWndPlayback::GetPlayerMedia(CString& source, LONGLONG& position) {
  if (m_player == nullptr) return FALSE;
  source = m_player->SourceName();
  position = m_player->GetCurrentPosition();
  return TRUE;
}

void CMenuWndPlayback::SetPlayerPosition(LONGLONG position) {
  if (m_player != nullptr) m_player->SetPosition(position, 0);
}

void CMenuWndPlayback::OnChannelCommand(UINT id) {
  if (!IsTunerOpen()) return;
  const int index = static_cast<int>(id) - ID_CHANNEL_FIRST;
  if (index < 0 || index >= ChannelCount()) return;
  // Channels cannot change during a recording.
  if (m_player != nullptr && m_player->IsLive() && m_player->IsRecording() != 0) return;
  PlayChannel(kKindVideo, index, 0);
}

CMenuWndPlayback::PlaybackChange::PlaybackChange(CMenuWndPlayback& window) : m_window(window) {
  ++m_window.m_playbackChanges;
}

CMenuWndPlayback::PlaybackChange::~PlaybackChange() {
  if (--m_window.m_playbackChanges == 0 && !m_window.m_afterPlaybackChange.empty() &&
      m_window.m_hMainWnd != nullptr)
    PostMessageW(m_window.m_hMainWnd, WM_AFTER_PLAYBACK_CHANGE, 0, 0);
}

void CMenuWndPlayback::RunAfterPlaybackChange(std::function<void()> work) {
  m_afterPlaybackChange.push_back(std::move(work));
  if (!PlaybackChanging() && m_hMainWnd != nullptr) PostMessageW(m_hMainWnd, WM_AFTER_PLAYBACK_CHANGE, 0, 0);
}

// One piece at a time, each finding the window as the one before left it. A
// box of one piece may let the message in again: the next pieces wait for it.
void CMenuWndPlayback::RunWorkAfterPlaybackChange() {
  if (m_runningWorkAfterChange) return;
  m_runningWorkAfterChange = true;
  while (!PlaybackChanging() && !m_afterPlaybackChange.empty()) {
    const std::function<void()> work = std::move(m_afterPlaybackChange.front());
    m_afterPlaybackChange.pop_front();
    work();
  }
  m_runningWorkAfterChange = false;
}

// A start inside its change; the box it asked for shows once the change is
// over, so that what falls due in the box's loop (a reservation above all)
// runs as under any other dialog.
bool CMenuWndPlayback::StartThenTell(const std::function<bool()>& start) {
  try {
    bool played = false;
    {
      const PlaybackChange change(*this);
      played = start();
    }
    if (m_askedError.has_value()) {
      const AskedError error = *m_askedError;
      m_askedError.reset();
      // Inside another's change (a start nested in a send it served), after that one.
      if (PlaybackChanging())
        RunAfterPlaybackChange([this, error] { ShowPlaybackError(error.hr, error.mode, error.subtype); });
      else
        ShowPlaybackError(error.hr, error.mode, error.subtype);
    }
    return played;
  } catch (const std::bad_alloc&) {
    m_askedError.reset();
    ReportOutOfMemory();
    return false;
  }
}

void CMenuWndPlayback::AskForPlaybackError(HRESULT hr, int mode, const GUID& subtype) {
  m_askedError = AskedError{hr, mode, subtype};
}

bool CMenuWndPlayback::StartGoesOn(unsigned serial) const {
  return m_player != nullptr && m_playerSerial == serial && m_surface != nullptr;
}

bool CMenuWndPlayback::FailStart() {
  ShowWaitCursor(false);
  StopPlayback(0);
  Repaint();
  return false;
}

// The surface both starts draw on, styled and placed before the graph exists.
void CMenuWndPlayback::CreateStartSurface() {
  EnumOverlayDevices();
  m_surface = NewSurface();
  m_pSurface = m_surface.get();
  m_surface->Initialize(m_crColorKey, 0);
  UpdateDrawOnImage(nullptr);
  ApplyOsdStyle();
  RecomputeVideoLayout(1);
}

// The player a start builds; without a graph manager the start is undone and
// the box says so in the start's mode.
bool CMenuWndPlayback::CreateStartPlayer(std::unique_ptr<CPlaybackPlayer> player, int errorMode) {
  m_player = std::move(player);
  m_pPlayer = m_player.get();
  ++m_playerSerial;
  if (!m_player->CreateGraph()) {
    m_player.reset();
    m_pPlayer = nullptr;
    FailStart();
    AskForPlaybackError(S_OK, errorMode, GUID_NULL);
    return false;
  }
  ApplyCaptionState();
  return true;
}

// Other subtitle filters are kept out of the graph while it is built; an
// address shows the panel connecting meanwhile.
HRESULT CMenuWndPlayback::BuildStartGraph(int reserved, const ChannelTuning& tuning, bool connecting) {
  SetOtherSubtitleFilters(0);
  m_nUseOverlayMixer = UseOverlayMixer();
  CreateVideoWindow();
  m_player->SetVideoOwner(m_hMainWnd);
  if (connecting) SetPanelState(kPanelConnecting);

  m_bOsdReady = FALSE;
  PlaybackBuild build;
  build.window = m_hMainWnd;
  build.colorKey = m_crColorKey;
  build.reserved = reserved;
  build.captionsOff = m_bShowCaption ? 0 : 1;
  build.overlayWidth = m_nCaptionOverlayWidth;
  build.overlayHeight = m_nCaptionOverlayHeight;
  build.useOverlayMixer = m_nUseOverlayMixer;
  const HRESULT hr = m_player->Build(build, tuning);
  SetOtherSubtitleFilters(1);
  return hr;
}

// The box a build result asks for; false when playback does not go on, the
// start undone.
bool CMenuWndPlayback::AnswerBuildResult(HRESULT hr, BuildSource source, int errorMode) {
  const BuildOutcome outcome = ClassifyBuildResult(hr, source);
  if (!outcome.showBox) return true;
  AskForPlaybackError(hr, errorMode, BoxSubtype(outcome));
  if (!outcome.goOn) FailStart();
  return outcome.goOn;
}

bool CMenuWndPlayback::PlayChannel(const CString& kind, int channelIndex, int reserved) {
  return StartThenTell([&] { return StartChannel(kind, channelIndex, reserved); });
}

bool CMenuWndPlayback::PlayFile(const CString& path, int reserved) {
  return StartThenTell([&] { return StartFile(path, reserved); });
}

bool CMenuWndPlayback::StartChannel(const CString& kindIn, int channelIndex, int reserved) {
  const CString kind = kindIn.IsEmpty() ? CString(kKindVideo) : kindIn;
  OnChannelPageChanged(kPageTvChannels, 1);
  ShowChannelRow(channelIndex);
  // Gone, its close not yet run: the box that tells it comes.
  if (!IsTunerOpen() || m_bTunerLostWhileOpening) return false;
  if (m_player != nullptr && m_player->State() == 0) return false;
  const int lastOfKind = kind == kKindVideo ? m_nLastChannel : m_nLastAudioChannel;
  if (m_player != nullptr && m_player->IsLive() && m_strLastChannelType == kind && channelIndex == lastOfKind)
    return true;

  m_strOpeningSource.Empty();
  ShowWaitCursor(true);
  StopPlayback(0);
  // The tuner went while the old playback ended: nothing is tuned, and the box tells why.
  if (m_bTunerLostWhileOpening) return FailStart();
  ChannelTuning tuning;
  tuning.index = channelIndex;
  CString broadcaster, station;
  if (!LookUpChannel(channelIndex, &tuning.frequencyKHz, &broadcaster, &station, &tuning.bitRate)) {
    ShowWaitCursor(false);
    return false;
  }
  CreateStartSurface();
  if (!CreateStartPlayer(NewLivePlayer(), kErrorBroadcast)) return false;
  const unsigned serial = m_playerSerial;
  m_player->SetSourceName(station);
  m_player->SetTopMost(m_bAlwaysTop);
  m_player->SetSourceKind(1);
  const HRESULT hr = BuildStartGraph(reserved, tuning, false);
  // The tuner was pulled out and the opening aborted: no box, the user saw why.
  if (m_bTunerLostWhileOpening) return FailStart();
  if (!AnswerBuildResult(hr, BuildSource::kChannel, kErrorBroadcast)) return false;
  if (m_bTunerLostWhileOpening && StartGoesOn(serial)) return FailStart();
  if (!StartPlayback(serial, kind, true, station)) return false;

  m_strLastChannelType = kind;
  CWinApp* app = AfxGetApp();
  if (app != nullptr) {
    app->WriteProfileString(u"Settings\\general", u"LastChannelType", kind);
    app->WriteProfileInt(u"Settings\\general", u"LastVideoChannel", channelIndex);
  }
  m_nLastChannel = channelIndex;
  EnableRecordButtons(1);
  ArmReservationTimer();
  return true;
}

bool CMenuWndPlayback::StartFile(const CString& path, int reserved) {
  if (m_player != nullptr && m_player->State() == 0) return false;
  m_strOpeningSource = path;
  ShowWaitCursor(true);
  StopPlayback(0);
  if (m_nLayoutKind != kLayoutCompact) OnChannelPageChanged(kPagePlaylist, 1);
  if (IsFileEmpty(path)) {
    ShowWaitCursor(false);
    Repaint();
    AskForPlaybackError(S_OK, kErrorEmptyFile, GUID_NULL);
    return false;
  }
  CString urlPart;
  const bool url = CBaseVideoPlayer::ParseURL(path, urlPart);
  const int mode = url ? kErrorUrl : kErrorFile;
  CreateStartSurface();
  if (!CreateStartPlayer(NewFilePlayer(), mode)) return false;
  const unsigned serial = m_playerSerial;
  m_player->SetSourceName(path);
  m_player->SetSourceKind(2);
  m_player->SetTopMost(m_bAlwaysTop);
  const HRESULT hr = BuildStartGraph(reserved, ChannelTuning{}, url);
  if (!AnswerBuildResult(hr, BuildSource::kFile, mode)) return false;
  if (!StartPlayback(serial, CString(), false, GetFileNameOfPath(path))) return false;
  EnableRecordButtons(1);
  if (m_hMainWnd != nullptr) BringWindowToTop(m_hMainWnd);
  return true;
}

GUID CMenuWndPlayback::BoxSubtype(const BuildOutcome& outcome) {
  const GUID unconnected = m_player->GetUnconnectedSubtype();
  return outcome.missingSubtype || unconnected == GUID_NULL ? m_player->MissingSubtype() : unconnected;
}

// The common start after a build that plays on; false when the first Stop
// fails, or when the start's player is gone (another action ended it in a
// send served meanwhile): that action's playback is left as it is.
bool CMenuWndPlayback::StartPlayback(unsigned serial, const CString& kind, bool live, const CString& name) {
  if (!StartGoesOn(serial)) {
    ShowWaitCursor(false);
    return false;
  }
  ApplyCaptionState();
  SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
  m_surface->SetPlayer(m_player.get());
  m_player->SetAudioGain(m_nAmp);
  m_nColorKeyFill = m_player->IsOverlayMixerUsed() || m_player->HasVideo() == 0 ? 1 : 0;
  m_surface->SetColorKeyFill(m_nColorKeyFill);
  if (m_player->Stop(0) == 0) return FailStart();
  m_player->GetVolume();
  SetVolumeLevel(0, 0, 1);
  CArray<filter_item> filters;
  m_player->GetFilterList(filters, 1);
  if (live) {
    if (kind == kKindVideo)
      SetLayoutKind(kLayoutVideo, 3);
    else
      SetLayoutKind(m_nLayoutKind != kLayoutCompact ? 1 : 0, 1);
  } else {
    SetLayoutKind(m_player->HasVideo() == 1 || m_nLayoutKind != kLayoutCompact ? kLayoutFile : kLayoutCompact, -1);
  }
  if (m_player->HasVideo() == 0) {
    m_surface->SetBackground(SetBackgroundPicture(0), live ? ProgramTitleLabel() : nullptr, m_nStretchBackground);
    DestroyVideoWindow();
  }
  SendScreenRatio();
  m_bVideoShown = TRUE;
  ApplyCaptionStyle();
  // The drawer of the OSD line as the graph allows: the surface's text does
  // not show through the Video Renderer's window, so the decoder draws it.
  int onImage = m_osd.drawOnImage;
  UpdateDrawOnImage(&onImage);
  m_osd.drawOnImage = onImage;
  ApplyOsdStyle();
  ArmTimer(kTimerCaptionRelease, kCaptionReleaseMs);
  COLORREF key = 0;
  m_player->GetColorKey(&key);
  if (m_bVerticalFlipIn) m_player->SetFlip(1, 1);
  if (m_bVerticalFlipOut) m_player->SetFlip(1, 0);
  RecomputeVideoLayout(1);
  ShowWaitCursor(false);
  // The layout sends to the renderer's window and serves what is sent meanwhile.
  if (!StartGoesOn(serial)) return false;
  const LONGLONG duration = m_player->GetDuration();
  if (!live) SetMediaLength(duration);
  if (duration != 0)
    SetSeekBuffer(GetBufferProgress());
  else
    ResetProgress();
  m_surface->UpdateSurface(m_player.get(), m_nColorKeyFill);
  SwitchPlayScreenMode(live);
  m_nCaptureNum = 1;
  ApplyRateAfterStart(live);
  if (m_nScreenMode > 1) {
    ShowControlPanel(0);
    ArmTimer(kTimerHidePointer, kHidePointerMs);
  }
  m_surface->SetFullScreen(m_nScreenMode != 0 ? 1 : 0);
  m_nBrightness = m_player->SetBrightness(m_nBrightness);
  m_nSaturation = m_player->SetSaturation(m_nSaturation);
  m_nContrast = m_player->SetContrast(m_nContrast);
  SavePictureSettings(m_nBrightness, m_nSaturation, m_nContrast);
  if (m_player->HasVideo() == 1) SuspendScreenSaver();
  ResumeRecentPosition();

  m_bOsdReady = TRUE;
  ShowOsdMessage(1, kOsdName, (const WCHAR*)name);
  SetPlaybackTitle(name);
  ShowSourceLabels(name, live ? ProgramTitle() : CString());
  if (live) {
    ResetProgress();
    SetMediaLength(0);
    if (m_hMainWnd != nullptr) BringWindowToTop(m_hMainWnd);
  }
  return true;
}

void CMenuWndPlayback::SwitchPlayScreenMode(bool live) {
  if (m_nUsePlayScreenMode != 0) {
    int mode = 0;
    if (m_nPlayScreenMode == 0) mode = 1;
    if (m_nPlayScreenMode == 1) mode = 2;
    if (m_nPlayScreenMode == 2) mode = live ? m_nScreenModeAtStop : m_nScreenMode;
    if (mode != 0) SetScreenMode(mode, 0);
    if (live && m_nSavedLayoutKind == kLayoutCompact) ToggleCompactLayout();
  }
  if (live) m_nSavedLayoutKind = m_nLayoutKind;
}

void CMenuWndPlayback::ApplyRateAfterStart(bool live) {
  if (live) {
    m_nRateStep = kNormalRateStep;
    ApplyFileRate(kNormalRateStep, 0);
    return;
  }
  if (m_nRateStep > 0) {
    if (!ApplyFileRate(m_nRateStep, 0)) ApplyFileRate(kNormalRateStep, 0);
  } else if (!SetPlayRate(m_nRateStep)) {
    ApplyFileRate(kNormalRateStep, 1);
  }
}

void CMenuWndPlayback::SetPlaybackTitle(const CString& name) {
  CString title;
  if (name.IsEmpty()) {
    title = kProgramName;
  } else {
    title.Format(u"%s - Pelko", (const WCHAR*)name);
  }
  if (m_hMainWnd != nullptr) SetWindowTextW(m_hMainWnd, title);
  if (IsTrayShown()) ChangeTrayTooltip(title);
}

void CMenuWndPlayback::StopPlayback(int rearmReservations) {
  const PlaybackChange change(*this);
  m_dPlayRate = 1.0;
  EndRecording(rearmReservations == 0 ? 1 : 0, 0);
  ForgetMouseDrag();
  if (m_hMainWnd != nullptr) {
    PostMessageW(m_hMainWnd, WM_CAPTURECHANGED, 0, 0);
    ReleaseCapture();
  }
  DisarmTimer(kTimerBroadcastClock);
  DisarmTimer(kTimerCaptionRelease);
  DisarmTimer(kTimerRecordingBlink);
  OnSignalLevel(0, kFullSignal);
  ClearProgramTitle();
  m_nColorKeyFill = 1;
  RestoreScreenSaver();
  DisarmTimer(kTimerFilePosition);
  ResetProgress();
  SetPanelState(kPanelStopped);
  DestroyVideoWindow();
  m_captions.RemoveAll();

  if (m_player != nullptr) {
    m_player->DetachEventWindow();
    ClearChannelEpgPage();
    SaveRecentPosition();
    if (m_surface != nullptr) {
      m_surface->SetOSD(u"");
      m_surface->Redraw();
      m_surface->UpdateSurface(m_player.get(), 1);
      // The redraw thread must not look at the player while it goes.
      m_surface->SetPlayer(nullptr);
    }
    m_player->Stop(1);
    m_player->ShowVideoWindow(0);
    DropGraphEvents();
    m_pPlayer = nullptr;
    m_player.reset();
    m_nScreenModeAtStop = m_nScreenMode;
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
  }
  m_bClockSet = FALSE;
  m_nCaptionOverlayWidth = 0;
  m_nCaptionOverlayHeight = 0;
  m_bResume = TRUE;
  m_bVideoShown = FALSE;
  m_pSurface = nullptr;
  m_surface.reset();
  EnableRecordButtons(0);
  SetPlaybackTitle(CString());
  Repaint();
}

void CMenuWndPlayback::PlayOrResume() {
  if (m_player == nullptr) {
    if (m_strLastChannelType == kKindVideo) {
      if (m_hMainWnd != nullptr) PostMessageW(m_hMainWnd, WM_COMMAND, ID_CHANNEL_FIRST + m_nLastChannel, 0);
    } else if (m_strLastChannelType == kKindAudio) {
      if (m_hMainWnd != nullptr) PostMessageW(m_hMainWnd, WM_COMMAND, ID_AUDIO_CHANNEL_FIRST + m_nLastAudioChannel, 0);
    } else {
      CString path;
      if (GetCurrentItem(path) && PlayFile(path, 0)) SetPreviousFile(path);
    }
    return;
  }
  if (m_player->Run() == 0) return;
  m_player->SetRate(1.0);
  m_nRateStep = kNormalRateStep;
  SetPanelState(kPanelPlay);
  ShowPlayState(3);
}

void CMenuWndPlayback::TogglePlayPause() {
  if (m_player == nullptr) {
    PlayOrResume();
    return;
  }
  switch (m_player->State()) {
    case kPlayerRunning:
      // Live television pauses only during time-shift.
      if (m_player->IsLive() && m_player->IsTimeShifting() == 0) return;
      ShowPlayState(2);
      m_player->SetVolume(kSoundSilent);
      Sleep(kMuteSettleMs);
      m_player->Pause();
      SetPanelState(kPanelPause);
      ShowPlayState(2);
      RestoreScreenSaver();
      break;
    case kPlayerPaused:
    case kPlayerStopped: {
      const bool paused = m_player->State() == kPlayerPaused;
      if (paused) SetVolumeLevel(0, 1, 0);
      ShowPlayState(3);
      if (m_player->HasVideo() == 1) SuspendScreenSaver();
      m_player->Run();
      if (paused) SetVolumeLevel(0, 1, 0);
      if (m_nRateStep < 1)
        SetPlayRate(m_nRateStep);
      else
        ApplyFileRate(m_nRateStep, 0);
      if (!paused) m_player->SetPosition(0, 0);
      break;
    }
    default: break;
  }
}

void CMenuWndPlayback::OnPlaybackComplete() { PlayOnAfterCurrent(m_playlist.GetCount()); }

// An entry that cannot play is passed over as if it had ended; each entry is
// tried once at most, so a list of none that play ends. What started in its
// box's loop (a reservation, the user) plays on: the list gives way to it.
bool CMenuWndPlayback::PlayOnAfterCurrent(INT_PTR tries) {
  for (INT_PTR tried = 0;;) {
    CString next;
    if (!GetNextItem(next, m_bRepeat != FALSE)) {
      StopAndResetView();
      return false;
    }
    if (PlayFile(next, 0)) {
      SetPreviousFile(next);
      return true;
    }
    if (m_player != nullptr) return false;
    if (++tried >= tries) break;
  }
  ResetPositionDisplay(0);
  return false;
}

bool CMenuWndPlayback::PlayEntryOrGoOn(const CString& path) {
  if (PlayFile(path, 0)) {
    SetPreviousFile(path);
    return true;
  }
  // The others once each, this one not again; unless something started in its box's loop.
  return m_player == nullptr && m_playlist.GetCount() > 1 && PlayOnAfterCurrent(m_playlist.GetCount() - 1);
}

void CMenuWndPlayback::OnTimer(UINT_PTR id) {
  if (id == kTimerOsdHide) {
    ShowOsdMessage(0, kOsdClear);
    return;
  }
  CMenuWndEvents::OnTimer(id);
}
