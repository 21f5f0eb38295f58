// The video renderer's input pin: RGB32 or RGB24 video, hands samples, end
// of stream and flushes to its filter.
#pragma once

#include "dshow/amfilter.h"

class CVideoRenderer;

class CVideoInputPin : public CBaseInputPin {
 public:
  CVideoInputPin(CVideoRenderer* renderer, CCritSec* lock, HRESULT* phr);

  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT SetMediaType(const CMediaType* pmt) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

 private:
  CVideoRenderer* m_pRenderer;
};
