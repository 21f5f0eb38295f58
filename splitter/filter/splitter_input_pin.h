// CSplitterInputPin: the splitter's one input, "Input". It connects only to
// an upstream pin that offers IAsyncReader, holds that reader and lets the
// filter build its outputs on it; nothing is pushed into it.
#pragma once

#include "streams.h"

class CSplitterFilter;

class CSplitterInputPin : public CBasePin {
 public:
  CSplitterInputPin(LPCTSTR objectName, CSplitterFilter* filter, CCritSec* lock, HRESULT* phr);
  ~CSplitterInputPin() override;

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* pin) override;
  HRESULT BreakConnect() override;

  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
  STDMETHODIMP Notify(IBaseFilter* self, Quality q) override;

  // The upstream reader with a reference added for the caller.
  HRESULT GetAsyncReader(IAsyncReader** reader);

 private:
  CSplitterFilter* m_pSplitter;
  IAsyncReader* m_pAsyncReader = nullptr;
};
