/*
 * Offers a byte stream to a downstream pin that pulls data through IAsyncReader. The pin turns
 * each media sample into a byte range and a buffer, and passes the read to the filter's CAsyncIo;
 * activating and deactivating the pin starts and stops that object's worker. Connect goes from the
 * pin to the filter and back to CBasePin, which lets a derived filter step in. The filter owns
 * both the pin and the CAsyncIo, and the pin holds plain pointers to the filter and the CAsyncIo.
 */
#include "dshow/asyncrdr.h"

#include <new>

#include "dshow/reftime.h"

// ============================================================ output pin

CAsyncOutputPin::CAsyncOutputPin(HRESULT* phr, CAsyncReader* reader, CAsyncIo* io, CCritSec* lock, LPCWSTR name)
    : CBasePin(u"Async output pin", reader, lock, phr, name, PINDIR_OUTPUT), m_pReader(reader), m_pIo(io) {}

STDMETHODIMP CAsyncOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IAsyncReader) {
    // Remembered as proof that the peer can pull; CompleteConnect refuses the connection without
    // it.
    m_bQueriedForAsyncReader = TRUE;
    return GetInterface(static_cast<IAsyncReader*>(this), ppv);
  }
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CAsyncOutputPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) {
  return m_pReader->Connect(receivePin, pmt);
}

HRESULT CAsyncOutputPin::GetMediaType(int position, CMediaType* pmt) {
  if (position < 0) return E_INVALIDARG;
  // One type is offered, at position 0; a later position ends the enumeration with a success code,
  // so FAILED does not catch it.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *pmt = *m_pReader->LoadType();
  return S_OK;
}

HRESULT CAsyncOutputPin::CheckMediaType(const CMediaType* pmt) {
  CAutoLock lock(m_pLock);
  const CMediaType* offered = m_pReader->LoadType();
  // Just the major type and subtype must match; the format block is not compared.
  if (*pmt->Type() == *offered->Type() && *pmt->Subtype() == *offered->Subtype()) return S_OK;
  return S_FALSE;
}

HRESULT CAsyncOutputPin::CheckConnect(IPin* pin) {
  // Each attempt starts afresh, so a query made for an earlier connection cannot satisfy
  // CompleteConnect.
  m_bQueriedForAsyncReader = FALSE;
  return CBasePin::CheckConnect(pin);
}

// A downstream pin that never asked for IAsyncReader cannot use this pin.
HRESULT CAsyncOutputPin::CompleteConnect(IPin* receivePin) {
  if (!m_bQueriedForAsyncReader) return VFW_E_NO_TRANSPORT;
  return CBasePin::CompleteConnect(receivePin);
}

HRESULT CAsyncOutputPin::BreakConnect() {
  m_bQueriedForAsyncReader = FALSE;
  return CBasePin::BreakConnect();
}

HRESULT CAsyncOutputPin::Active() { return m_pIo->AsyncActive(); }

HRESULT CAsyncOutputPin::Inactive() {
  CBasePin::Inactive();
  return m_pIo->AsyncInactive();
}

HRESULT CAsyncOutputPin::InitAllocator(IMemAllocator** allocator) {
  HRESULT hr = S_OK;
  auto* created = new (std::nothrow) CMemAllocator(u"Async reader allocator", nullptr, &hr);
  if (created == nullptr) return E_OUTOFMEMORY;
  if (FAILED(hr)) {
    delete created;
    return hr;
  }
  return created->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(allocator));
}

STDMETHODIMP CAsyncOutputPin::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                               IMemAllocator** actual) {
  if (props == nullptr || actual == nullptr) return E_POINTER;
  *actual = nullptr;
  // Buffers must meet the stream's alignment.
  LONG align = m_pIo->Alignment();
  if (props->cbAlign < align) props->cbAlign = align;

  if (preferred != nullptr) {
    ALLOCATOR_PROPERTIES got{};
    HRESULT hr = preferred->SetProperties(props, &got);
    // The allocator may settle on another alignment, and a multiple will do. With a stream
    // alignment of 512, 1024 is accepted, while 1 leads to the pin's own allocator.
    if (SUCCEEDED(hr) && m_pIo->IsAligned(static_cast<LONG>(got.cbAlign))) {
      preferred->AddRef();
      *actual = preferred;
      return S_OK;
    }
  }
  IMemAllocator* own = nullptr;
  HRESULT hr = InitAllocator(&own);
  if (FAILED(hr)) return hr;
  ALLOCATOR_PROPERTIES got{};
  hr = own->SetProperties(props, &got);
  if (SUCCEEDED(hr) && !m_pIo->IsAligned(static_cast<LONG>(got.cbAlign))) hr = VFW_E_BADALIGN;
  if (FAILED(hr)) {
    own->Release();
    return hr;
  }
  *actual = own;
  return S_OK;
}

// Divides the sample's times by UNITS to get bytes: times of 4096 and 8192 × UNITS give position
// 4096 and length 4096.
HRESULT CAsyncOutputPin::SampleRange(IMediaSample* sample, LONGLONG* position, LONG* length) {
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT hr = sample->GetTime(&start, &stop);
  if (FAILED(hr)) return hr;
  LONGLONG begin = start / UNITS;
  LONGLONG end = stop / UNITS;
  LONGLONG total = 0, available = 0;
  m_pIo->Length(&total, &available);
  if (end > total) {
    // Cut at the end, rounded up to the alignment, and say so in the times.
    LONG align = m_pIo->Alignment();
    end = total;
    // With 10000 bytes in the stream and an alignment of 512, the end becomes 10240. The read then
    // asks for more than there is and may end as S_FALSE.
    if (align > 1) end = (end + align - 1) / align * align;
    REFERENCE_TIME newStop = end * UNITS;
    sample->SetTime(&start, &newStop);
  }
  if (end < begin) return E_INVALIDARG;
  // Checked after the cut, so a range that runs past the end needs room only for the part kept.
  if (end - begin > sample->GetSize()) return VFW_E_BUFFER_OVERFLOW;
  *position = begin;
  *length = static_cast<LONG>(end - begin);
  return S_OK;
}

STDMETHODIMP CAsyncOutputPin::Request(IMediaSample* sample, DWORD_PTR user) {
  if (sample == nullptr) return E_POINTER;
  LONGLONG position = 0;
  LONG length = 0;
  HRESULT hr = SampleRange(sample, &position, &length);
  if (FAILED(hr)) return hr;
  BYTE* buffer = nullptr;
  hr = sample->GetPointer(&buffer);
  if (FAILED(hr)) return hr;
  // The sample travels as the context and is not AddRef'ed here; the caller must keep it alive
  // until WaitForNext returns it.
  return m_pIo->Request(position, length, TRUE, buffer, static_cast<LPVOID>(sample), user);
}

STDMETHODIMP CAsyncOutputPin::WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) {
  if (sample == nullptr || user == nullptr) return E_POINTER;
  LPVOID context = nullptr;
  LONG actual = 0;
  HRESULT hr = m_pIo->WaitForNext(timeout, &context, user, &actual);
  *sample = static_cast<IMediaSample*>(context);
  // A timeout leaves the context null. A request cancelled before it was read does return its
  // sample, with a data length of 0.
  if (*sample != nullptr) (*sample)->SetActualDataLength(actual);
  return hr;
}

STDMETHODIMP CAsyncOutputPin::SyncReadAligned(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  LONGLONG position = 0;
  LONG length = 0;
  HRESULT hr = SampleRange(sample, &position, &length);
  if (FAILED(hr)) return hr;
  BYTE* buffer = nullptr;
  hr = sample->GetPointer(&buffer);
  if (FAILED(hr)) return hr;
  LONG actual = 0;
  hr = m_pIo->SyncReadAligned(position, length, buffer, &actual, sample);
  sample->SetActualDataLength(actual);
  return hr;
}

STDMETHODIMP CAsyncOutputPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  if (buffer == nullptr && length > 0) return E_POINTER;
  return m_pIo->SyncRead(position, length, buffer);
}

STDMETHODIMP CAsyncOutputPin::Length(LONGLONG* total, LONGLONG* available) { return m_pIo->Length(total, available); }

// =============================================================== filter

CAsyncReader::CAsyncReader(LPCTSTR name, LPUNKNOWN outer, CAsyncStream* stream, HRESULT* phr, REFCLSID clsid,
                           BOOL createPin)
    : CBaseFilter(name, outer, &m_csFilter, clsid, phr), m_Io(stream) {
  if (createPin) {
    HRESULT hr = CreateOutputPin();
    if (FAILED(hr) && phr != nullptr) *phr = hr;
  }
}

// The pin goes first, while the m_Io it points to still exists; members are destroyed after this
// body.
CAsyncReader::~CAsyncReader() { delete m_pOutputPin; }

HRESULT CAsyncReader::CreateOutputPin(LPCWSTR name) {
  CAutoLock lock(&m_csFilter);
  if (m_pOutputPin != nullptr) return S_FALSE;
  HRESULT hr = S_OK;
  m_pOutputPin = new (std::nothrow) CAsyncOutputPin(&hr, this, &m_Io, &m_csFilter, name);
  if (m_pOutputPin == nullptr) return E_OUTOFMEMORY;
  IncrementPinVersion();
  return hr;
}

HRESULT CAsyncReader::Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) {
  if (m_pOutputPin == nullptr) return E_UNEXPECTED;
  // Qualified on purpose: the pin's virtual Connect would come straight back here and recurse
  // without end.
  return m_pOutputPin->CBasePin::Connect(receivePin, pmt);
}
