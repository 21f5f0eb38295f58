// CTransformFilter: one input pin, one output pin, each input sample turned
// into one output sample by Transform. Derived filters supply the type checks,
// the buffer sizes and the transform itself.
#pragma once

#include <atomic>

#include "dshow/amfilter.h"
#include "dshow/posthru.h"

class CTransformFilter;

class PELKO_API CTransformInputPin : public CBaseInputPin {
 public:
  CTransformInputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name);

  STDMETHODIMP QueryId(LPWSTR* id) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT SetMediaType(const CMediaType* pmt) override;

  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

  HRESULT CheckStreaming() override;
  CMediaType& CurrentMediaType() { return m_mt; }
  AM_SAMPLE2_PROPERTIES* SampleProps() { return &m_SampleProps; }

 protected:
  CTransformFilter* m_pTransformFilter;
};

class PELKO_API CTransformOutputPin : public CBaseOutputPin {
 public:
  CTransformOutputPin(LPCTSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name);
  ~CTransformOutputPin() override;

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP QueryId(LPWSTR* id) override;

  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT SetMediaType(const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  STDMETHODIMP Notify(IBaseFilter* sender, Quality q) override;

  CMediaType& CurrentMediaType() { return m_mt; }

 protected:
  friend class CTransformFilter;
  CTransformFilter* m_pTransformFilter;
  IUnknown* m_pPosition = nullptr;  // the seeking pass-through, made on first request
};

class PELKO_API CTransformFilter : public CBaseFilter {
 public:
  CTransformFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid);
  ~CTransformFilter() override;

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;

  // What a derived filter provides.
  virtual HRESULT Transform(IMediaSample* in, IMediaSample* out);
  virtual HRESULT CheckInputType(const CMediaType* in) = 0;
  virtual HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) = 0;
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) = 0;
  virtual HRESULT GetMediaType(int position, CMediaType* pmt) = 0;

  // Hooks with default behaviour.
  virtual HRESULT StartStreaming() { return NOERROR; }
  virtual HRESULT StopStreaming() { return NOERROR; }
  virtual HRESULT AlterQuality(Quality) { return S_FALSE; }
  virtual HRESULT SetMediaType(PIN_DIRECTION, const CMediaType*) { return NOERROR; }
  virtual HRESULT CheckConnect(PIN_DIRECTION, IPin*) { return NOERROR; }
  virtual HRESULT BreakConnect(PIN_DIRECTION) { return NOERROR; }
  virtual HRESULT CompleteConnect(PIN_DIRECTION, IPin*) { return NOERROR; }
  virtual HRESULT Receive(IMediaSample* sample);
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

 protected:
  friend class CTransformInputPin;
  friend class CTransformOutputPin;

  // Gets an output buffer and copies the input sample's times and flags to it.
  HRESULT InitializeOutputSample(IMediaSample* sample, IMediaSample** outSample);

  BOOL m_bEOSDelivered = FALSE;
  // Reset by Pause under the filter lock while the streaming thread reads
  // and sets them under the receive lock.
  std::atomic<BOOL> m_bSampleSkipped{FALSE};
  std::atomic<BOOL> m_bQualityChanged{FALSE};
  CCritSec m_csFilter;   // filter state and pins
  CCritSec m_csReceive;  // the streaming path
  CTransformInputPin* m_pInput = nullptr;
  CTransformOutputPin* m_pOutput = nullptr;
};
