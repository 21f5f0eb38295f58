/*
 * Implements media samples that go back to their allocator instead of being destroyed, and the
 * allocator that recycles them. Commit fills the free list through the subclass's Alloc, GetBuffer
 * takes a sample from the front, and the sample's last Release leads through ReleaseBuffer to the
 * back of the list. SetProperties has to come before Commit, since a committed allocator refuses
 * new properties. One mutex guards the list, the properties and the generation number, and a
 * condition variable wakes threads waiting in GetBuffer.
 */
#include "dshow/amalloc.h"

#include <cstdlib>

#include "com/builtin.h"
#include "com/comapi.h"
#include "dshow/mtype.h"
#include "dshow/uuids.h"

// ---------------------------------------------------------------- samples

CMediaSample::CMediaSample(LPCTSTR, CBaseAllocator* allocator, HRESULT* phr, LPBYTE buffer, LONG length)
    : m_pBuffer(buffer), m_cbBuffer(length), m_pAllocator(allocator) {
  if (length < 0 && phr != nullptr) *phr = VFW_E_BUFFER_OVERFLOW;
}

CMediaSample::~CMediaSample() {
  if (m_pMediaType != nullptr) DeleteMediaType(m_pMediaType);
}

STDMETHODIMP CMediaSample::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IMediaSample || riid == IID_IMediaSample2 || riid == IID_IUnknown) {
    *ppv = static_cast<IMediaSample2*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMediaSample::AddRef() { return static_cast<ULONG>(++m_cRef); }

STDMETHODIMP_(ULONG) CMediaSample::Release() {
  // The count is kept in a local because ReleaseBuffer may delete this sample: no member may be
  // touched after that call.
  LONG count = --m_cRef;
  if (count == 0) {
    // The sample may be handed out again, so the type, flags and stream id of this use are wiped.
    // The times stay in their fields, but with the flags at zero GetTime and GetMediaTime report
    // them as not set.
    if (m_pMediaType != nullptr) {
      DeleteMediaType(m_pMediaType);
      m_pMediaType = nullptr;
    }
    m_dwFlags = 0;
    m_dwTypeSpecificFlags = 0;
    m_dwStreamId = AM_STREAM_MEDIA;
    m_pAllocator->ReleaseBuffer(this);
  }
  return static_cast<ULONG>(count);
}

HRESULT CMediaSample::SetPointer(BYTE* buffer, LONG length) {
  if (length < 0) return VFW_E_BUFFER_OVERFLOW;
  m_pBuffer = buffer;
  m_cbBuffer = length;
  return S_OK;
}

STDMETHODIMP CMediaSample::GetPointer(BYTE** buffer) {
  if (buffer == nullptr) return E_POINTER;
  *buffer = m_pBuffer;
  return S_OK;
}

STDMETHODIMP_(long) CMediaSample::GetSize() { return m_cbBuffer; }

STDMETHODIMP CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
  if ((m_dwFlags & Sample_TimeValid) == 0) return VFW_E_SAMPLE_TIME_NOT_SET;
  if (start == nullptr || end == nullptr) return E_POINTER;
  *start = m_Start;
  // With no stop time the end is made up as one unit after the start, and a success code says so:
  // a start of 500 gives 500 and 501 with VFW_S_NO_STOP_TIME.
  if ((m_dwFlags & Sample_StopValid) == 0) {
    *end = m_Start + 1;
    return VFW_S_NO_STOP_TIME;
  }
  *end = m_End;
  return S_OK;
}

STDMETHODIMP CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
  if (start == nullptr) {
    m_dwFlags &= ~(Sample_TimeValid | Sample_StopValid);
    return S_OK;
  }
  m_Start = *start;
  m_dwFlags |= Sample_TimeValid;
  if (end != nullptr) {
    m_End = *end;
    m_dwFlags |= Sample_StopValid;
  } else {
    m_dwFlags &= ~Sample_StopValid;
  }
  return S_OK;
}

STDMETHODIMP CMediaSample::IsSyncPoint() { return (m_dwFlags & Sample_SyncPoint) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetSyncPoint(BOOL sync) {
  if (sync) {
    m_dwFlags |= Sample_SyncPoint;
  } else {
    m_dwFlags &= ~Sample_SyncPoint;
  }
  return S_OK;
}

STDMETHODIMP CMediaSample::IsPreroll() { return (m_dwFlags & Sample_Preroll) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetPreroll(BOOL preroll) {
  if (preroll) {
    m_dwFlags |= Sample_Preroll;
  } else {
    m_dwFlags &= ~Sample_Preroll;
  }
  return S_OK;
}

STDMETHODIMP_(long) CMediaSample::GetActualDataLength() { return m_lActual; }

STDMETHODIMP CMediaSample::SetActualDataLength(long length) {
  if (length < 0 || length > m_cbBuffer) return VFW_E_BUFFER_OVERFLOW;
  m_lActual = static_cast<LONG>(length);
  return S_OK;
}

// The caller gets its own copy and has to free it. S_FALSE with a null type means that the format
// has not changed.
STDMETHODIMP CMediaSample::GetMediaType(AM_MEDIA_TYPE** pmt) {
  if (pmt == nullptr) return E_POINTER;
  if ((m_dwFlags & Sample_TypeChanged) == 0 || m_pMediaType == nullptr) {
    *pmt = nullptr;
    return S_FALSE;
  }
  *pmt = CreateMediaType(m_pMediaType);
  return *pmt != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Keeps a private copy. The flag is set only once that copy exists, so Sample_TypeChanged and
// m_pMediaType agree on every way out.
STDMETHODIMP CMediaSample::SetMediaType(AM_MEDIA_TYPE* pmt) {
  if (m_pMediaType != nullptr) {
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
  }
  if (pmt == nullptr) {
    m_dwFlags &= ~Sample_TypeChanged;
    return S_OK;
  }
  m_pMediaType = CreateMediaType(pmt);
  if (m_pMediaType == nullptr) {
    m_dwFlags &= ~Sample_TypeChanged;
    return E_OUTOFMEMORY;
  }
  m_dwFlags |= Sample_TypeChanged;
  return S_OK;
}

STDMETHODIMP CMediaSample::IsDiscontinuity() { return (m_dwFlags & Sample_Discontinuity) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetDiscontinuity(BOOL discontinuity) {
  if (discontinuity) {
    m_dwFlags |= Sample_Discontinuity;
  } else {
    m_dwFlags &= ~Sample_Discontinuity;
  }
  return S_OK;
}

STDMETHODIMP CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* end) {
  if (start == nullptr || end == nullptr) return E_POINTER;
  if ((m_dwFlags & Sample_MediaTimeValid) == 0) return VFW_E_MEDIA_TIME_NOT_SET;
  *start = m_MediaStart;
  *end = m_MediaStart + m_MediaEnd;
  return S_OK;
}

STDMETHODIMP CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* end) {
  if (start == nullptr) {
    m_dwFlags &= ~Sample_MediaTimeValid;
    return S_OK;
  }
  if (end == nullptr) return E_POINTER;
  if (*end < *start) return VFW_E_START_TIME_AFTER_END;
  m_MediaStart = *start;
  // Despite its name m_MediaEnd holds the length: 100 to 130 is stored as 100 and 30, and
  // GetMediaTime adds them up to 130 again.
  m_MediaEnd = static_cast<LONG>(*end - *start);
  m_dwFlags |= Sample_MediaTimeValid;
  return S_OK;
}

STDMETHODIMP CMediaSample::GetProperties(DWORD size, BYTE* properties) {
  if (properties == nullptr) return E_POINTER;
  AM_SAMPLE2_PROPERTIES props{};
  // A caller with a shorter structure gets just the leading fields, and cbData tells it how many
  // bytes were filled.
  props.cbData = size < sizeof(props) ? size : sizeof(props);
  props.dwTypeSpecificFlags = m_dwTypeSpecificFlags;
  props.dwSampleFlags = m_dwFlags & ~Sample_MediaTimeValid;
  props.lActual = m_lActual;
  props.tStart = m_Start;
  props.tStop = m_End;
  props.dwStreamId = m_dwStreamId;
  // This is the sample's own pointer, not a copy: it is good until the type is replaced or the
  // last Release deletes it.
  props.pMediaType = (m_dwFlags & Sample_TypeChanged) ? m_pMediaType : nullptr;
  props.pbBuffer = m_pBuffer;
  props.cbBuffer = m_cbBuffer;
  std::memcpy(properties, &props, props.cbData);
  return S_OK;
}

STDMETHODIMP CMediaSample::SetProperties(DWORD size, const BYTE* properties) {
  if (properties == nullptr) return E_POINTER;
  // A caller may pass only the leading fields, up to the stop time.
  if (size < offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId)) return E_INVALIDARG;
  AM_SAMPLE2_PROPERTIES props{};
  std::memcpy(&props, properties, size < sizeof(props) ? size : sizeof(props));
  // Tested before anything is changed, so a bad length leaves the sample as it was.
  if (props.lActual < 0 || props.lActual > m_cbBuffer) return VFW_E_BUFFER_OVERFLOW;
  // The type counts only if the caller's structure reaches past pMediaType; a shorter one leaves
  // the present type and its flag alone.
  if (size >= offsetof(AM_SAMPLE2_PROPERTIES, pbBuffer)) {
    HRESULT hr = SetMediaType((props.dwSampleFlags & AM_SAMPLE_TYPECHANGED) ? props.pMediaType : nullptr);
    if (FAILED(hr)) return hr;
  }
  // Read after SetMediaType, which may just have changed this bit. The sample's media-time bit is
  // kept as well: caller flags 0x111 on a sample with 0x20 set and no type change give 0x131.
  DWORD typeChanged = m_dwFlags & Sample_TypeChanged;
  m_dwTypeSpecificFlags = props.dwTypeSpecificFlags;
  m_dwFlags = (props.dwSampleFlags & Sample_ValidFlags & ~Sample_TypeChanged) | typeChanged |
              (m_dwFlags & Sample_MediaTimeValid);
  m_lActual = props.lActual;
  m_Start = props.tStart;
  m_End = props.tStop;
  if (size > offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId)) m_dwStreamId = props.dwStreamId;
  return S_OK;
}

// -------------------------------------------------------------- allocator

CBaseAllocator::CBaseAllocator(LPCTSTR name, LPUNKNOWN outer, HRESULT*, BOOL, BOOL) : CUnknown(name, outer) {}

// Samples in use hold a reference to the allocator, so by now only those on the free list are left
// to delete.
CBaseAllocator::~CBaseAllocator() { FreeFreeSamples(); }

STDMETHODIMP CBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMemAllocator) return GetInterface(static_cast<IMemAllocator*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
  if (request == nullptr || actual == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_bCommitted) return VFW_E_ALREADY_COMMITTED;
  long align = request->cbAlign;
  // A power of two shares no bit with the number below it: 16 & 15 is 0, while 24 & 23 is 16 and
  // is refused. Zero is refused too, so a caller with no wish passes 1.
  if (align <= 0 || (align & (align - 1)) != 0) return VFW_E_BADALIGN;
  if (request->cBuffers < 0 || request->cbBuffer < 0 || request->cbPrefix < 0) return E_INVALIDARG;
  m_lCount = static_cast<LONG>(request->cBuffers);
  m_lSize = static_cast<LONG>(request->cbBuffer);
  m_lAlignment = static_cast<LONG>(align);
  m_lPrefix = static_cast<LONG>(request->cbPrefix);
  m_bChanged = TRUE;
  *actual = *request;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* props) {
  if (props == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> guard(m_lock);
  props->cBuffers = m_lCount;
  props->cbBuffer = m_lSize;
  props->cbAlign = m_lAlignment;
  props->cbPrefix = m_lPrefix;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::Commit() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_bCommitted) return S_OK;
  if (m_lCount <= 0 || m_lSize <= 0) return VFW_E_SIZENOTSET;
  if (m_lFree.empty() || m_bChanged) {
    FreeFreeSamples();
    // The new number sets the samples made now apart from older ones that are still held
    // somewhere.
    ++m_generation;
    HRESULT hr = Alloc();
    if (FAILED(hr)) {
      // Alloc may have made some samples before it failed; they go too, so the next Commit starts
      // from an empty list.
      FreeFreeSamples();
      return hr;
    }
    m_bChanged = FALSE;
  }
  m_bCommitted = TRUE;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::Decommit() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bCommitted) return S_OK;
    m_bCommitted = FALSE;
    // Free samples go now; samples still held go when they come back.
    FreeFreeSamples();
    // Samples still out now carry an old number. One made in generation 2 meets 3 or more on its
    // return, and ReleaseBuffer deletes it even if the allocator has been committed again.
    ++m_generation;
  }
  // Threads blocked in GetBuffer wake, find the allocator decommitted and return
  // VFW_E_NOT_COMMITTED.
  m_freed.notify_all();
  return S_OK;
}

STDMETHODIMP CBaseAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD flags) {
  if (sample == nullptr) return E_POINTER;
  *sample = nullptr;
  CMediaSample* taken = nullptr;
  {
    std::unique_lock<std::mutex> guard(m_lock);
    // Both conditions are tested again after each wake-up, because another thread may have taken
    // the sample or decommitted meanwhile.
    for (;;) {
      if (!m_bCommitted) return VFW_E_NOT_COMMITTED;
      if (!m_lFree.empty()) break;
      if (flags & AM_GBF_NOWAIT) return VFW_E_TIMEOUT;
      m_freed.wait(guard);
    }
    taken = m_lFree.front();
    m_lFree.pop_front();
  }
  // Every sample out holds the allocator, so the allocator outlives it.
  AddRef();
  // The sample is off the list and belongs to this thread alone, so it can be set up without the
  // lock.
  taken->m_cRef = 1;
  taken->m_lActual = 0;
  *sample = taken;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::ReleaseBuffer(IMediaSample* sample) {
  // The casts are unchecked: the sample has to be a CMediaSample.
  auto* returned = static_cast<CMediaSample*>(static_cast<IMediaSample2*>(sample));
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bCommitted && returned->m_generation == m_generation) {
      m_lFree.push_back(returned);
    } else {
      delete returned;
    }
  }
  m_freed.notify_one();
  // Gives back the reference GetBuffer took. It may be the last one and delete the allocator, so
  // the lock is released first and no member is used afterwards.
  Release();
  return S_OK;
}

void CBaseAllocator::FreeFreeSamples() {
  for (CMediaSample* sample : m_lFree) delete sample;
  m_lFree.clear();
}

// ------------------------------------------------------- memory allocator

namespace {

// A sample that owns the memory it points into.
class CMemSample : public CMediaSample {
 public:
  // The sample's pointer starts after the prefix, while m_block keeps the start of the allocation,
  // which is what std::free needs.
  CMemSample(CBaseAllocator* allocator, BYTE* block, LONG prefix, LONG size)
      : CMediaSample(u"Memory sample", allocator, nullptr, block + prefix, size), m_block(block) {}
  ~CMemSample() override { std::free(m_block); }

 private:
  BYTE* m_block;
};

}  // namespace

CMemAllocator::CMemAllocator(LPCTSTR name, LPUNKNOWN outer, HRESULT* phr) : CBaseAllocator(name, outer, phr) {}

CUnknown* CMemAllocator::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
  return new (std::nothrow) CMemAllocator(u"Memory allocator", outer, phr);
}

STDMETHODIMP CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
  if (request == nullptr || actual == nullptr) return E_POINTER;
  ALLOCATOR_PROPERTIES adjusted = *request;
  // The prefix plus the buffer fill whole alignment units.
  if (adjusted.cbAlign > 0 && (adjusted.cbAlign & (adjusted.cbAlign - 1)) == 0) {
    // With a buffer of 1000, a prefix of 4 and an alignment of 16, the total 1004 leaves 12, so
    // the buffer grows by 4 to 1004 and the total becomes 1008. The caller sees the new size in
    // `actual`.
    long total = adjusted.cbBuffer + adjusted.cbPrefix;
    long remainder = total % adjusted.cbAlign;
    if (remainder != 0) adjusted.cbBuffer += adjusted.cbAlign - remainder;
  }
  return CBaseAllocator::SetProperties(&adjusted, actual);
}

HRESULT CMemAllocator::Alloc() {
  for (LONG i = 0; i < m_lCount; ++i) {
    size_t total = static_cast<size_t>(m_lSize) + static_cast<size_t>(m_lPrefix);
    size_t align = static_cast<size_t>(m_lAlignment < 16 ? 16 : m_lAlignment);
    // std::aligned_alloc takes a size that is a multiple of the alignment. For 1000 bytes with
    // alignment 1, align is 16 and the size becomes 1015 / 16 * 16 = 1008.
    size_t rounded = (total + align - 1) / align * align;
    auto* block = static_cast<BYTE*>(std::aligned_alloc(align, rounded == 0 ? align : rounded));
    if (block == nullptr) return E_OUTOFMEMORY;
    auto* sample = new (std::nothrow) CMemSample(this, block, m_lPrefix, m_lSize);
    if (sample == nullptr) {
      // No sample exists whose destructor would free the block, so it is freed here.
      std::free(block);
      return E_OUTOFMEMORY;
    }
    sample->m_generation = m_generation;
    m_lFree.push_back(sample);
  }
  return S_OK;
}

// Ties the class id to CreateInstance, for the pins that ask CoCreateInstance for
// CLSID_MemoryAllocator.
static PelkoBuiltinClass g_memoryAllocatorClass(CLSID_MemoryAllocator, &CMemAllocator::CreateInstance);
