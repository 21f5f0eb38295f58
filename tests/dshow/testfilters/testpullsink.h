// A filter whose input pin connects only to a pin offering IAsyncReader and
// keeps that reader for the test to pull from, as a splitter does.
#pragma once

#include "streams.h"

class CTestPullSink;

class CTestPullPin : public CBasePin {
 public:
  CTestPullPin(CTestPullSink* filter, CCritSec* lock, HRESULT* phr);
  ~CTestPullPin() override;

  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  STDMETHODIMP BeginFlush() override { return S_OK; }
  STDMETHODIMP EndFlush() override { return S_OK; }

  IAsyncReader* Reader() { return m_pReader; }

 private:
  IAsyncReader* m_pReader = nullptr;
};

class CTestPullSink : public CBaseFilter {
 public:
  CTestPullSink();
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  IAsyncReader* Reader() { return m_pin.Reader(); }
  IPin* InputPin() { return &m_pin; }

 private:
  CCritSec m_lock;
  CTestPullPin m_pin;
};

// Copies each input sample to an output sample of the same size.
class CTestCopyTransform : public CTransformFilter {
 public:
  CTestCopyTransform();
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
};
