// The player's own video decoder: its creation, and what the player asks of
// it through its control interface (picture settings, snapshots, the text
// drawn into the picture, the decoder's time for captions).
#include "BaseVideoPlayer.h"
#include "IQuarn.h"
#include "TffDecoderVideo.h"
#include "splitter/filter/splitter_interfaces.h"

namespace {

// The decoder's construction flags, as the player has always made it.
constexpr int kDecoderModeFlags = 0x101;
// Decoder parameters.
constexpr UINT kParamInputFlip = 1;
constexpr UINT kParamCropMargins = 3;
constexpr UINT kParamBrightness = 5;
constexpr UINT kParamContrast = 6;
constexpr UINT kParamSaturation = 7;
constexpr UINT kParamOutputFlip = 9;
// Before a paused picture is stepped again to show new text.
constexpr DWORD kRepaintDelayMs = 100;

ComPtr<IQuarn> QuarnOf(IBaseFilter* decoder) {
  ComPtr<IQuarn> quarn;
  if (decoder != nullptr) decoder->QueryInterface(IID_IQuarn, reinterpret_cast<void**>(quarn.ReleaseAndGetAddressOf()));
  return quarn;
}

}  // namespace

int CBaseVideoPlayer::CreateVideoDecoder(ComPtr<IBaseFilter>& filter, int captionOverlay, int width, int height) {
  if (!m_graph) return 0;
  HRESULT hr = S_OK;
  filter = ComPtr<IBaseFilter>(
      new TffDecoderVideo(u"TQuarnDecoder", u"DARVOLT Video Filter", nullptr, &hr, kDecoderModeFlags));
  if (FAILED(m_graph->AddFilter(filter.Get(), u"DARVOLT Video Filter"))) return 0;
  if (ComPtr<IQuarn> quarn = QuarnOf(filter.Get())) {
    quarn->SetCaptionOverlay(captionOverlay);
    quarn->SetMarginMode(0);
    quarn->SetWindowSize(width, height);
  }
  return 1;
}

void CBaseVideoPlayer::TellDecoderOfMixer(int mixer) {
  if (ComPtr<IQuarn> quarn = QuarnOf(m_videoDecoderFilter.Get())) quarn->SetOverlayMixer(mixer);
}

int CBaseVideoPlayer::GetVideoTime(LONGLONG* time) {
  if (!m_decoderControl) return 0;
  int halves[2] = {0, 0};
  m_decoderControl->GetCurrentTime(halves);
  *time = static_cast<LONGLONG>(static_cast<ULONGLONG>(static_cast<UINT>(halves[1])) << 32 |
                                static_cast<UINT>(halves[0]));
  return 1;
}

int CBaseVideoPlayer::SaveSnapshot(int mode, int format, const WCHAR* folder, const WCHAR* prefix, int number,
                                   int count, int usePrevious) {
  if (!m_decoderControl) return 0;
  const BOOL grabNow = m_state == kPlayerStopped || m_state == kPlayerPaused;
  // The decoder takes one request at a time: one it did not take writes no file.
  return m_decoderControl->Snapshot(folder, prefix, mode, format, number, count, grabNow, usePrevious) == S_OK ? 1 : 0;
}

int CBaseVideoPlayer::CreateDecoderOverlay() {
  if (!m_decoderControl) return 0;
  return SUCCEEDED(m_decoderControl->CreateOverlay()) ? 1 : 0;
}

int CBaseVideoPlayer::SetCaptionStyle(const OsdStyle& style) {
  if (!m_decoderControl) return 0;
  return SUCCEEDED(m_decoderControl->SetCaptionStyle(&style)) ? 1 : 0;
}

int CBaseVideoPlayer::SetOSDStyle(const OsdStyle& style) {
  if (!m_decoderControl) return 0;
  return SUCCEEDED(m_decoderControl->SetOsdStyle(&style)) ? 1 : 0;
}

void CBaseVideoPlayer::ClearDecoderCaption() {
  if (m_decoderControl) m_decoderControl->ClearCaption();
}

int CBaseVideoPlayer::SetFlip(int value, int input) {
  return PutDecoderParam(input != 0 ? kParamInputFlip : kParamOutputFlip, value);
}

int CBaseVideoPlayer::PutDecoderParam(int id, int value) {
  if (!m_decoderControl) return 0;
  return SUCCEEDED(m_decoderControl->PutParam(static_cast<UINT>(id), &value, sizeof(value))) ? 1 : 0;
}

int CBaseVideoPlayer::SetBrightness(int value) {
  if (!m_decoderControl) return 0;
  PutDecoderParam(kParamBrightness, value);
  return value;
}

int CBaseVideoPlayer::SetContrast(int value) {
  if (!m_decoderControl) return 0;
  PutDecoderParam(kParamContrast, value);
  return value;
}

int CBaseVideoPlayer::SetSaturation(int value) {
  if (!m_decoderControl) return 0;
  PutDecoderParam(kParamSaturation, value);
  return value;
}

void CBaseVideoPlayer::SetImageOSD(const WCHAR* text) {
  if (!m_decoderControl) return;
  if (FAILED(m_decoderControl->SetOsdText(text, m_state == kPlayerPaused))) return;
  if (m_state != kPlayerPaused || !m_splitterFilter) return;
  // A paused picture shows the new text only when one more picture passes the decoder.
  Sleep(kRepaintDelayMs);
  ComPtr<ISplitterControl> splitter;
  if (FAILED(m_splitterFilter.As(IID_ISplitterControl, splitter))) return;
  splitter->RequestStepBack();
  ComPtr<IVideoFrameStep> step;
  if (!m_graph || FAILED(m_graph.As(IID_IVideoFrameStep, step)) || FAILED(step->CanStep(0, nullptr))) return;
  if (m_mediaControl) m_mediaControl->Pause();
  m_state = kPlayerPaused;
  // The paused renderer shows the picture it holds: the one step is the
  // decoder's repaint of that picture, with the new text.
  step->Step(1, nullptr);
}

bool CBaseVideoPlayer::SetDecoderCaptionMode(int overlay, int width, int height) {
  if (m_state == kPlayerNoGraph) return false;
  if (width != 0 && height != 0) {
    m_captionOverlayWidth = width;
    m_captionOverlayHeight = height;
  }
  ComPtr<IBaseFilter> decoder;
  if (!FindVideoDecoder(decoder)) return false;
  ComPtr<IQuarn> quarn = QuarnOf(decoder.Get());
  if (!quarn) return false;
  quarn->SetCaptionOverlay(overlay);
  quarn->SetWindowSize(m_captionOverlayWidth, m_captionOverlayHeight);
  const int unused = 0;
  return SUCCEEDED(quarn->PutParam(kParamCropMargins, &unused, sizeof(unused)));
}

int CBaseVideoPlayer::IsVideoDecoderConnected() {
  ComPtr<IBaseFilter> decoder;
  return FindVideoDecoder(decoder) && IsFilterConnected(decoder.Get()) ? 1 : 0;
}

void CBaseVideoPlayer::TakeDecoderControl() {
  ComPtr<IBaseFilter> decoder;
  m_decoderControl.Reset();
  if (FindVideoDecoder(decoder)) m_decoderControl = QuarnOf(decoder.Get());
}
