// Construction, state control, seeking, volume and the graph's control
// interfaces of the player.
#include "BaseVideoPlayer.h"

#include "PlayerMessages.h"

namespace {

// GetState is asked with this time-out, at most this many times.
constexpr LONG kStatePollMs = 10;
// Together with the time-out this bounds a wait: 100 polls of 10 ms come to about one second.
constexpr int kStatePolls = 100;
// Media time counts in units of 100 ns, so five seconds are 50,000,000 units.
constexpr LONGLONG kUnitsPerSecond = 10000000;

}  // namespace

CBaseVideoPlayer::CBaseVideoPlayer() = default;

CBaseVideoPlayer::~CBaseVideoPlayer() {
  // Detaching needs m_mediaEvents: once that pointer is reset, DetachEventWindow returns at once
  // and the window stays registered with the graph.
  DetachEventWindow();
  m_mediaEvents.Reset();
  m_mediaControl.Reset();
  m_mediaSeeking.Reset();
  m_basicAudio.Reset();
  m_videoRendererFilter.Reset();
  m_decoderControl.Reset();
  m_overlayMixerFilter.Reset();
  m_sourceName.Empty();
  m_audioRendererFilter.Reset();
  m_videoDecoderFilter.Reset();
  m_audioDecoderFilter.Reset();
  m_splitterFilter.Reset();
  m_sourceFilter.Reset();
}

void CBaseVideoPlayer::SetSourceName(const WCHAR* name) { m_sourceName = name != nullptr ? name : u""; }

void CBaseVideoPlayer::MakeWindowTopMost(bool topMost) {
  SetWindowPos(m_window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

int CBaseVideoPlayer::Run() {
  if (m_state == kPlayerNoGraph || !m_mediaControl) return 0;
  // Asked for before the graph runs, so that the first sound already falls under the fade-in.
  FadeAudio(1);
  if (FAILED(m_mediaControl->Run())) return 0;
  // The wait is bounded and reports nothing back, so m_state records the state asked for even when
  // the graph is slow to reach it.
  WaitForState(State_Running);
  m_state = kPlayerRunning;
  if (m_topMost && m_window != nullptr) MakeWindowTopMost(true);
  return 1;
}

int CBaseVideoPlayer::Pause() {
  if (m_state == kPlayerPaused) return 1;
  if (m_topMost && m_window != nullptr) MakeWindowTopMost(false);
  if (m_state == kPlayerNoGraph || !m_mediaControl) return 0;
  if (FAILED(m_mediaControl->Pause())) return 0;
  WaitForState(State_Paused);
  m_state = kPlayerPaused;
  return 1;
}

void CBaseVideoPlayer::WaitForState(int filterState) {
  if (!m_mediaControl) return;
  for (int i = 0; i < kStatePolls; ++i) {
    // No filter state has the value -1, so a call that fails without writing state cannot pass for
    // the state awaited, not even for State_Stopped, which is 0.
    OAFilterState state = -1;
    m_mediaControl->GetState(kStatePollMs, &state);
    if (state == filterState) return;
  }
}

void CBaseVideoPlayer::SetTopMost(int on) {
  m_topMost = on;
  // Only a running player is raised. In the other states the wish stays in m_topMost, and the next
  // Run acts on it.
  if (m_window != nullptr) MakeWindowTopMost(on != 0 && m_state == kPlayerRunning);
}

bool CBaseVideoPlayer::StepFrame() {
  if (!m_mediaControl || !m_graph) return false;
  ComPtr<IVideoFrameStep> step;
  if (FAILED(m_graph.As(IID_IVideoFrameStep, step))) return false;
  if (FAILED(step->CanStep(0, nullptr))) return false;
  m_mediaControl->Pause();
  m_state = kPlayerPaused;
  return SUCCEEDED(step->Step(1, nullptr));
}

int CBaseVideoPlayer::AbortOpen() {
  ComPtr<IAMOpenProgress> progress;
  if (FAILED(m_sourceFilter.As(IID_IAMOpenProgress, progress))) return 0;
  progress->AbortOperation();
  return 1;
}

int CBaseVideoPlayer::Stop(int /*releaseSource*/) { return 1; }

LONGLONG CBaseVideoPlayer::GetDuration() { return m_duration; }

LONGLONG CBaseVideoPlayer::GetCurrentPosition() {
  LONGLONG position = 0;
  if (m_mediaSeeking) m_mediaSeeking->GetCurrentPosition(&position);
  return position;
}

void CBaseVideoPlayer::InitSeeking() {
  if (!m_mediaSeeking) return;
  m_mediaSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
  // The time format is set first, so the duration comes in 100 ns units. SetPosition and
  // SeekRelative use m_duration as the end of the stream, so this has to run after InitControl has
  // fetched m_mediaSeeking and before the first seek.
  m_mediaSeeking->GetDuration(&m_duration);
}

void CBaseVideoPlayer::SetPosition(LONGLONG current, LONGLONG stop) {
  if (!m_mediaSeeking) return;
  FadeAudio(0);
  // The fade-in starts from silence before the seek: the streams restart
  // within the seek, and what the decoder made of the new position before a
  // fade-in called afterwards would be heard at full level.
  FadeAudio(1);
  // A stop of 0 stands for the end of the stream, so 0 itself cannot be asked for as a stop
  // position.
  LONGLONG stopAt = stop != 0 ? stop : m_duration;
  m_mediaSeeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, &stopAt, AM_SEEKING_AbsolutePositioning);
}

void CBaseVideoPlayer::SeekRelative(int seconds) {
  if (!m_mediaSeeking) return;
  LONGLONG current = 0;
  LONGLONG stop = 0;
  m_mediaSeeking->GetPositions(&current, &stop);
  // The sum may leave the stream on either side and is clamped below. At 2 s, a step of -5 gives
  // 20,000,000 - 50,000,000 = -30,000,000, which becomes 0.
  LONGLONG target = current + seconds * kUnitsPerSecond;
  if (target > m_duration) target = m_duration;
  if (target < 0) target = 0;
  SetPosition(target, 0);
}

bool CBaseVideoPlayer::SetRate(double rate) {
  if (!m_mediaSeeking) return false;
  // Read before the rate changes, so that the seek below returns to the place where the old rate
  // left off.
  LONGLONG position = GetCurrentPosition();
  if (m_mediaSeeking->SetRate(rate) != S_OK) return false;
  // Without a picture nothing holds the sound to the old time line.
  if (m_sourceKind == kSourceFile && m_hasVideo == 0) SetPosition(position, 0);
  if (m_state == kPlayerRunning) return true;
  // A successful rate change also starts a player that was paused or stopped.
  return Run() != 0;
}

void CBaseVideoPlayer::SetVolume(int volume) {
  if (!m_basicAudio) return;
  m_basicAudio->put_Volume(volume);
  m_volume = volume;
}

int CBaseVideoPlayer::GetVolume() {
  if (!m_basicAudio) return 0;
  long volume = 0;
  m_basicAudio->get_Volume(&volume);
  return volume;
}

HRESULT CBaseVideoPlayer::GetColorKey(COLORREF* key) {
  if (m_state == kPlayerNoGraph) return E_UNEXPECTED;
  *key = m_colorKey;
  return S_OK;
}

HRESULT CBaseVideoPlayer::InitControl(HWND window) {
  if (!m_graph) return E_FAIL;
  // The results are not checked here; the methods that use these members test them first.
  m_graph.As(IID_IMediaControl, m_mediaControl);
  m_graph.As(IID_IMediaEventEx, m_mediaEvents);
  m_graph.As(IID_IMediaSeeking, m_mediaSeeking);
  m_graph.As(IID_IBasicAudio, m_basicAudio);
  if (m_mediaEvents) {
    m_mediaEvents->SetNotifyWindow(reinterpret_cast<OAHWND>(window), WM_GRAPH_NOTIFY,
                                   reinterpret_cast<LONG_PTR>(m_mediaEvents.Get()));
  }
  // The decoder is looked up in the graph by name, so it must have been added before InitControl
  // is called. Otherwise m_decoderControl stays empty and the picture settings answer 0.
  TakeDecoderControl();
  m_notifyWindow = window;
  return S_OK;
}

int CBaseVideoPlayer::DetachEventWindow() {
  if (!m_mediaEvents) return 0;
  m_mediaEvents->SetNotifyWindow(0, WM_GRAPH_NOTIFY, reinterpret_cast<LONG_PTR>(m_mediaEvents.Get()));
  return 1;
}
