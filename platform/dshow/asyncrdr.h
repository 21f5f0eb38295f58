// CAsyncReader: a pull-mode source filter over a CAsyncStream, with one
// output pin (CAsyncOutputPin) that offers IAsyncReader to the pin
// downstream, which reads from it at its own pace.
#pragma once

#include "dshow/amfilter.h"
#include "dshow/asyncio.h"

class CAsyncReader;

class PELKO_API CAsyncOutputPin : public IAsyncReader, public CBasePin {
 public:
  CAsyncOutputPin(HRESULT* phr, CAsyncReader* reader, CAsyncIo* io, CCritSec* lock, LPCWSTR name = u"Output");

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IPin
  STDMETHODIMP Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }

  // CBasePin
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  // IAsyncReader
  STDMETHODIMP RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                IMemAllocator** actual) override;
  STDMETHODIMP Request(IMediaSample* sample, DWORD_PTR user) override;
  STDMETHODIMP WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) override;
  STDMETHODIMP SyncReadAligned(IMediaSample* sample) override;
  STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override;
  // IAsyncReader's flush (the same slots answer IPin's): cancels queued reads.
  STDMETHODIMP BeginFlush() override { return m_pIo->BeginFlush(); }
  STDMETHODIMP EndFlush() override { return m_pIo->EndFlush(); }

 protected:
  HRESULT InitAllocator(IMemAllocator** allocator);
  // The byte range a sample's times ask for (times are byte offsets × UNITS),
  // cut at the end of the stream.
  HRESULT SampleRange(IMediaSample* sample, LONGLONG* position, LONG* length);

  CAsyncReader* m_pReader;
  CAsyncIo* m_pIo;
  BOOL m_bQueriedForAsyncReader = FALSE;
};

class PELKO_API CAsyncReader : public CBaseFilter {
 public:
  // `createPin` false leaves the pin to the derived class (CreateOutputPin).
  CAsyncReader(LPCTSTR name, LPUNKNOWN outer, CAsyncStream* stream, HRESULT* phr, REFCLSID clsid = GUID_NULL,
               BOOL createPin = TRUE);
  ~CAsyncReader() override;

  int GetPinCount() override { return m_pOutputPin != nullptr ? 1 : 0; }
  CBasePin* GetPin(int n) override { return n == 0 ? m_pOutputPin : nullptr; }

  HRESULT CreateOutputPin(LPCWSTR name = u"Output");
  const CMediaType* LoadType() const { return &m_mt; }
  virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt);

 protected:
  CCritSec m_csFilter;
  CAsyncIo m_Io;
  CAsyncOutputPin* m_pOutputPin = nullptr;
  CMediaType m_mt;  // the type the pin offers
};
