/*
 * Passes upstream's calls to the renderer, with the base class's checks run first on formats and
 * samples. Receive blocks its caller while the renderer schedules the frame; a flush or stop ends
 * that wait.
 */
#include "dshow/videoinputpin.h"

#include "dshow/videorenderer.h"

CVideoInputPin::CVideoInputPin(CVideoRenderer* renderer, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(u"Video renderer input", renderer, lock, phr, u"Input"), m_pRenderer(renderer) {}

HRESULT CVideoInputPin::CheckMediaType(const CMediaType* pmt) { return CVideoRenderer::CheckFormat(pmt); }

HRESULT CVideoInputPin::SetMediaType(const CMediaType* pmt) {
  HRESULT hr = CBaseInputPin::SetMediaType(pmt);
  if (FAILED(hr)) return hr;
  m_pRenderer->SetFormat(pmt);
  return S_OK;
}

STDMETHODIMP CVideoInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  // Not just failures: S_FALSE also keeps the sample from the renderer.
  if (hr != S_OK) return hr;
  // An acceptable new type on the sample switches the format from this sample on.
  if ((m_SampleProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) && m_SampleProps.pMediaType != nullptr) {
    CMediaType type(*m_SampleProps.pMediaType);
    // Must precede OnReceive, which measures the sample's length against the renderer's current
    // format.
    SetMediaType(&type);
  }
  return m_pRenderer->OnReceive(sample);
}

STDMETHODIMP CVideoInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  HRESULT hr = CBaseInputPin::NotifyAllocator(allocator, readOnly);
  if (FAILED(hr)) return hr;
  ALLOCATOR_PROPERTIES props{};
  // With 2 or more the renderer holds the sample itself; 0, on failure, makes it copy the pixels.
  m_allocatorBuffers = SUCCEEDED(allocator->GetProperties(&props)) ? props.cBuffers : 0;
  return S_OK;
}

// Two buffers: one shown and held for repaints, the other filled meanwhile.
STDMETHODIMP CVideoInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) {
  if (props == nullptr) return E_POINTER;
  props->cBuffers = 2;
  return S_OK;
}

STDMETHODIMP CVideoInputPin::EndOfStream() {
  if (CheckStreaming() != S_OK) return S_OK;
  m_pRenderer->OnEndOfStream();
  return S_OK;
}

STDMETHODIMP CVideoInputPin::BeginFlush() {
  // Base first, so a Receive woken by OnBeginFlush finds the pin flushing.
  CBaseInputPin::BeginFlush();
  m_pRenderer->OnBeginFlush();
  return S_OK;
}

STDMETHODIMP CVideoInputPin::EndFlush() {
  // Reverse order: the renderer accepts again before the base admits samples.
  m_pRenderer->OnEndFlush();
  return CBaseInputPin::EndFlush();
}
