/*
 * Ties the steps of a connection to the filter. CheckConnect probes the upstream pin and keeps
 * nothing; CompleteConnect asks again, stores the reference and only then tells the filter.
 * BreakConnect runs the other way round: the filter hears first, and the reader is dropped once it
 * has agreed. Between the two, GetAsyncReader hands out further references.
 */
#include "filter/splitter_input_pin.h"

#include "filter/splitter_filter.h"

CSplitterInputPin::CSplitterInputPin(LPCTSTR objectName, CSplitterFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBasePin(objectName, filter, lock, phr, u"Input", PINDIR_INPUT), m_pSplitter(filter) {}

CSplitterInputPin::~CSplitterInputPin() {
  if (m_pAsyncReader != nullptr) m_pAsyncReader->Release();
}

STDMETHODIMP CSplitterInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

// With every type accepted, the upstream pin is judged by CheckConnect alone.
HRESULT CSplitterInputPin::CheckMediaType(const CMediaType*) { return S_OK; }

// The pin proposes no types: the upstream pin's are taken as they come.
HRESULT CSplitterInputPin::GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }

HRESULT CSplitterInputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  IAsyncReader* reader = nullptr;
  if (FAILED(pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader))) || reader == nullptr) {
    return E_NOINTERFACE;
  }
  // Only a probe: a reference kept here would leak if the connection failed later.
  reader->Release();
  return S_OK;
}

HRESULT CSplitterInputPin::CompleteConnect(IPin* pin) {
  HRESULT hr = CBasePin::CompleteConnect(pin);
  if (FAILED(hr)) return hr;
  if (pin == nullptr) return E_POINTER;
  // A reader can still be held, because BreakConnect returns early when the filter reports
  // failure. Without this release the query below would overwrite the pointer and leak that
  // reference.
  if (m_pAsyncReader != nullptr) {
    m_pAsyncReader->Release();
    m_pAsyncReader = nullptr;
  }
  if (FAILED(pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&m_pAsyncReader)))) {
    m_pAsyncReader = nullptr;
  }
  if (m_pAsyncReader == nullptr) return E_NOINTERFACE;
  // The reader is stored by now, so GetAsyncReader succeeds if the filter calls it from here.
  hr = m_pSplitter->CompleteConnect(PINDIR_INPUT, this);
  if (FAILED(hr)) return hr;
  return S_OK;
}

HRESULT CSplitterInputPin::BreakConnect() {
  HRESULT hr = CBasePin::BreakConnect();
  if (FAILED(hr)) return hr;
  hr = m_pSplitter->BreakConnect(PINDIR_INPUT, this);
  if (FAILED(hr)) return hr;
  if (m_pAsyncReader != nullptr) {
    m_pAsyncReader->Release();
    m_pAsyncReader = nullptr;
  }
  return S_OK;
}

HRESULT CSplitterInputPin::GetAsyncReader(IAsyncReader** reader) {
  if (reader == nullptr) return E_POINTER;
  *reader = nullptr;
  if (m_pAsyncReader == nullptr) return VFW_E_NOT_CONNECTED;
  m_pAsyncReader->AddRef();
  *reader = m_pAsyncReader;
  return S_OK;
}

STDMETHODIMP CSplitterInputPin::EndOfStream() { return S_OK; }
STDMETHODIMP CSplitterInputPin::BeginFlush() { return E_UNEXPECTED; }
STDMETHODIMP CSplitterInputPin::EndFlush() { return E_UNEXPECTED; }
STDMETHODIMP CSplitterInputPin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }
STDMETHODIMP CSplitterInputPin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }
