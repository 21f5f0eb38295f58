/*
 * Puts the base pin's checks in front of the audio renderer: an accepted format goes to its
 * OnConnected, and a sample reaches its OnReceive only when the base Receive answers S_OK.
 */
#include "dshow/dsoundinputpin.h"

#include "dshow/dsoundrender.h"

CDSoundInputPin::CDSoundInputPin(CDSoundRender* renderer, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(u"Audio renderer input", renderer, lock, phr, u"Audio Input pin (rendered)"),
      m_pRenderer(renderer) {}

HRESULT CDSoundInputPin::CheckMediaType(const CMediaType* pmt) { return CDSoundRender::CheckFormat(pmt); }

HRESULT CDSoundInputPin::SetMediaType(const CMediaType* pmt) {
  HRESULT hr = CBaseInputPin::SetMediaType(pmt);
  if (FAILED(hr)) return hr;
  return m_pRenderer->OnConnected(pmt);
}

HRESULT CDSoundInputPin::BreakConnect() {
  m_pRenderer->OnDisconnected();
  return CBaseInputPin::BreakConnect();
}

STDMETHODIMP CDSoundInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return m_pRenderer->OnReceive(sample);
}

STDMETHODIMP CDSoundInputPin::EndOfStream() {
  if (CheckStreaming() != S_OK) return S_OK;
  m_pRenderer->OnEndOfStream();
  return S_OK;
}

STDMETHODIMP CDSoundInputPin::BeginFlush() {
  // The base goes first because a blocked OnReceive wakes once the renderer stops accepting, and a
  // later one answers S_FALSE only while IsFlushing() holds, else VFW_E_WRONG_STATE.
  CBaseInputPin::BeginFlush();
  m_pRenderer->OnBeginFlush();
  return S_OK;
}

STDMETHODIMP CDSoundInputPin::EndFlush() {
  m_pRenderer->OnEndFlush();
  return CBaseInputPin::EndFlush();
}
