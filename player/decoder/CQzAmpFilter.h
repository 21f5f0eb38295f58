// CQzAmpFilter: the player's AAC audio decoder. A transform filter between
// the splitter's audio pin and the DirectSound renderer: ADTS frames in,
// 48 kHz 16-bit stereo PCM out, with a gain of up to 3, the dual-mono
// channel choice and fades ramped by a worker thread.
#pragma once

#include <atomic>
#include <memory>

#include "AacSampleDecoder.h"
#include "IAudioDecFilter.h"
#include "streams.h"

// {FD831169-F274-4B1F-93B3-8975F08316A7}
DEFINE_GUID(CLSID_QzAmpFilter, 0xFD831169, 0xF274, 0x4B1F, 0x93, 0xB3, 0x89, 0x75, 0xF0, 0x83, 0x16, 0xA7);

class CQzAmpFilter : public CTransformFilter, public IAudioDecFilter, public CAMThread {
 public:
  static constexpr long kOutputBufferBytes = 48000;  // a quarter of a second
  static constexpr float kMaxGain = 3.0f;
  static constexpr float kFadeStep = 0.2f;
  static constexpr DWORD kFadeStepMs = 50;

  // *phr is set to 1 when the decoder cannot be made: the filter then has no pins.
  CQzAmpFilter(LPUNKNOWN outer, HRESULT* phr);
  ~CQzAmpFilter() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IAudioDecFilter
  STDMETHODIMP Fade(BOOL fadeIn) override;
  STDMETHODIMP SetGain(UINT level) override;
  STDMETHODIMP SetChannelMode(int mode) override;
  STDMETHODIMP GetChannelMode(int* mode) override;

  // CTransformFilter
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

  // The gain applied right now (the fade worker moves it).
  float CurrentGain() const { return m_currentGain.load(); }

 private:
  enum FadeRequest : DWORD { kFadeIn = 0, kFadeOut = 1, kFadeExit = 2 };

  DWORD ThreadProc() override;
  void RampUp();
  void RampDown();

  // Read by Transform on the delivery thread, written by the interface and the fade worker.
  std::atomic<float> m_currentGain{kMaxGain};
  std::atomic<float> m_targetGain{kMaxGain};
  std::atomic<int> m_channelMode{1};
  std::unique_ptr<CAacSampleDecoder> m_decoder;
  CMediaType m_outputType;
};
