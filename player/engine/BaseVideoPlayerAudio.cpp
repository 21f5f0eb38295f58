// The player's own audio decoder: its creation, and the fades, gain and
// dual-mono choice the player asks of it.
#include "BaseVideoPlayer.h"
#include "CQzAmpFilter.h"
#include "IAudioDecFilter.h"

namespace {

// Asks the filter for its control interface on each call, so nothing has to be released when the
// decoder goes. The result is empty for a filter without that interface.
ComPtr<IAudioDecFilter> ControlOf(const ComPtr<IBaseFilter>& decoder) {
  ComPtr<IAudioDecFilter> control;
  decoder.As(IID_IAudioDecFilter, control);
  return control;
}

}  // namespace

int CBaseVideoPlayer::CreateAudioDecoder() {
  if (!m_graph) return 0;
  HRESULT hr = S_OK;
  m_audioDecoderFilter = ComPtr<IBaseFilter>(new CQzAmpFilter(nullptr, &hr));
  // The result tells only whether the graph took the filter.
  return SUCCEEDED(m_graph->AddFilter(m_audioDecoderFilter.Get(), u"DARVOLT Audio Filter")) ? 1 : 0;
}

int CBaseVideoPlayer::FadeAudio(int fadeIn) {
  if (!m_audioDecoderFilter) return 0;
  // A result of 1 means that there is a decoder; one without the control interface is passed over
  // silently.
  if (ComPtr<IAudioDecFilter> control = ControlOf(m_audioDecoderFilter)) control->Fade(fadeIn);
  return 1;
}

int CBaseVideoPlayer::SetAudioGain(int level) {
  if (!m_audioDecoderFilter) return 0;
  if (ComPtr<IAudioDecFilter> control = ControlOf(m_audioDecoderFilter)) control->SetGain(static_cast<UINT>(level));
  return 1;
}

int CBaseVideoPlayer::SetDualMonoMode(int mode) {
  if (!m_audioDecoderFilter) return 0;
  if (ComPtr<IAudioDecFilter> control = ControlOf(m_audioDecoderFilter)) control->SetChannelMode(mode);
  return 1;
}

int CBaseVideoPlayer::GetDualMonoMode(int* mode) {
  if (!m_audioDecoderFilter) return 0;
  // Without the control interface the result is still 1 and *mode keeps the value the caller gave
  // it.
  if (ComPtr<IAudioDecFilter> control = ControlOf(m_audioDecoderFilter)) control->GetChannelMode(mode);
  return 1;
}
