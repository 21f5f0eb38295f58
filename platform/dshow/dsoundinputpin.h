// The audio renderer's input pin: takes PCM and hands samples, end of
// stream and flushes to its filter.
#pragma once

#include "dshow/amfilter.h"

class CDSoundRender;

class CDSoundInputPin : public CBaseInputPin {
 public:
  CDSoundInputPin(CDSoundRender* renderer, CCritSec* lock, HRESULT* phr);

  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT SetMediaType(const CMediaType* pmt) override;
  HRESULT BreakConnect() override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

 private:
  CDSoundRender* m_pRenderer;
};
