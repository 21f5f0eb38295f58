/*
 * Holds two test filters. The pull sink connects only to a stream pin that offers IAsyncReader;
 * its pin keeps that reader from CheckConnect to BreakConnect, and a test can read through it. The
 * copy transform passes video samples on with their content unchanged and offers the input's type
 * as its output type.
 */
#include "testpullsink.h"

CTestPullPin::CTestPullPin(CTestPullSink* filter, CCritSec* lock, HRESULT* phr)
    : CBasePin(u"Test pull pin", filter, lock, phr, u"Input", PINDIR_INPUT) {}

CTestPullPin::~CTestPullPin() {
  if (m_pReader != nullptr) m_pReader->Release();
}

HRESULT CTestPullPin::CheckMediaType(const CMediaType* pmt) {
  return *pmt->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
}

HRESULT CTestPullPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  // A reader from an earlier attempt is released first, or its reference would be lost when the
  // pointer is overwritten.
  if (m_pReader != nullptr) {
    m_pReader->Release();
    m_pReader = nullptr;
  }
  // The query decides the connection: a pin without IAsyncReader fails it. On success this pin
  // owns one reference; Reader hands the pointer out without adding another.
  return pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&m_pReader));
}

HRESULT CTestPullPin::BreakConnect() {
  if (m_pReader != nullptr) {
    m_pReader->Release();
    m_pReader = nullptr;
  }
  return CBasePin::BreakConnect();
}

CTestPullSink::CTestPullSink()
    : CBaseFilter(u"Test pull sink", nullptr, &m_lock, GUID_NULL), m_pin(this, &m_lock, nullptr) {}

CTestCopyTransform::CTestCopyTransform() : CTransformFilter(u"Test copy transform", nullptr, GUID_NULL) {}

HRESULT CTestCopyTransform::Transform(IMediaSample* in, IMediaSample* out) {
  BYTE* source = nullptr;
  BYTE* target = nullptr;
  in->GetPointer(&source);
  out->GetPointer(&target);
  long length = in->GetActualDataLength();
  if (length > out->GetSize()) return E_FAIL;
  std::memcpy(target, source, static_cast<size_t>(length));
  return out->SetActualDataLength(length);
}

HRESULT CTestCopyTransform::CheckInputType(const CMediaType* in) {
  return *in->Type() == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTestCopyTransform::CheckTransform(const CMediaType* in, const CMediaType* out) {
  return *in->Type() == *out->Type() && *in->Subtype() == *out->Subtype() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTestCopyTransform::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
  IMemAllocator* upstream = nullptr;
  ALLOCATOR_PROPERTIES inputProps{};
  if (SUCCEEDED(m_pInput->GetAllocator(&upstream))) {
    upstream->GetProperties(&inputProps);
    upstream->Release();
  }
  props->cBuffers = 2;
  // Follows the input allocator's buffer size so that a full input sample fits the output; 4096
  // serves when no size is known. Transform fails a sample that is still too long.
  props->cbBuffer = inputProps.cbBuffer > 0 ? inputProps.cbBuffer : 4096;
  if (props->cbAlign < 1) props->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  return allocator->SetProperties(props, &actual);
}

HRESULT CTestCopyTransform::GetMediaType(int position, CMediaType* pmt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *pmt = m_pInput->CurrentMediaType();
  return S_OK;
}
