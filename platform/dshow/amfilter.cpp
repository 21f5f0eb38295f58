/*
 * Implements the base classes of a DirectShow filter: the filter with its state changes, its pins,
 * the enumerators over pins and media types, and the sample transport between an output and an
 * input pin. An output pin's Connect looks for a media type both sides accept, the other pin
 * confirms it in ReceiveConnection, and CompleteConnect then settles a shared allocator. Pause and
 * Stop on the filter reach the connected pins as Active and Inactive, which commit and decommit
 * that allocator. Samples then flow from Deliver to the peer's Receive. Filter and pins work under
 * locks passed in by their creator.
 */
#include "dshow/amfilter.h"

#include <atomic>
#include <new>

#include "com/comapi.h"
#include "dshow/dllsetup.h"

namespace {

WCHAR* CopyName(LPCWSTR name) {
  if (name == nullptr) return nullptr;
  size_t length = 0;
  while (name[length] != 0) ++length;
  auto* copy = new WCHAR[length + 1];
  std::memcpy(copy, name, (length + 1) * sizeof(WCHAR));
  return copy;
}

// Cuts the text to fit and ends it with a zero in any case, so `capacity` must be at least 1. With
// a capacity of 4, "Video" becomes "Vid"; a null source gives an empty string.
void CopyBounded(WCHAR* target, size_t capacity, LPCWSTR source) {
  size_t i = 0;
  if (source != nullptr) {
    for (; i + 1 < capacity && source[i] != 0; ++i) target[i] = source[i];
  }
  target[i] = 0;
}

// A null name matches nothing, not even another null. The loop stops at the first difference or at
// the end of `a`, so "In" against "Input" ends up comparing 0 with 'p' and fails.
bool SameName(LPCWSTR a, LPCWSTR b) {
  if (a == nullptr || b == nullptr) return false;
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

}  // namespace

// ================================================================ filter

CBaseFilter::CBaseFilter(LPCTSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid, HRESULT*)
    : CUnknown(name, outer), m_clsid(clsid), m_pLock(lock) {}

// The graph and its event sink are not released here, because JoinFilterGraph keeps them without a
// reference.
CBaseFilter::~CBaseFilter() {
  delete[] m_pName;
  if (m_pClock != nullptr) m_pClock->Release();
}

STDMETHODIMP CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IBaseFilter) return GetInterface(static_cast<IBaseFilter*>(this), ppv);
  if (riid == IID_IMediaFilter) return GetInterface(static_cast<IMediaFilter*>(this), ppv);
  if (riid == IID_IPersist) return GetInterface(static_cast<IPersist*>(this), ppv);
  if (riid == IID_IAMovieSetup) return GetInterface(static_cast<IAMovieSetup*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = m_clsid;
  return NOERROR;
}

STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  *state = m_State;
  return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* clock) {
  CAutoLock lock(m_pLock);
  // The new clock is counted before the old one is released: if both are the same object, the
  // release cannot destroy it.
  if (clock != nullptr) clock->AddRef();
  if (m_pClock != nullptr) m_pClock->Release();
  m_pClock = clock;
  return NOERROR;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** clock) {
  if (clock == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_pClock != nullptr) m_pClock->AddRef();
  *clock = m_pClock;
  return NOERROR;
}

// Goes on past a failing pin so that the others are stopped too, and returns the first failure.
// The state becomes stopped either way.
STDMETHODIMP CBaseFilter::Stop() {
  CAutoLock lock(m_pLock);
  HRESULT result = NOERROR;
  if (m_State != State_Stopped) {
    int count = GetPinCount();
    for (int i = 0; i < count; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin != nullptr && pin->IsConnected()) {
        HRESULT hr = pin->Inactive();
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
      }
    }
  }
  m_State = State_Stopped;
  return result;
}

STDMETHODIMP CBaseFilter::Pause() {
  CAutoLock lock(m_pLock);
  // Pins are activated only when coming from the stopped state; from running, just the state
  // changes. If a pin fails, the call ends with the filter still stopped.
  if (m_State == State_Stopped) {
    int count = GetPinCount();
    for (int i = 0; i < count; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin != nullptr && pin->IsConnected()) {
        HRESULT hr = pin->Active();
        if (FAILED(hr)) return hr;
      }
    }
  }
  m_State = State_Paused;
  return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME start) {
  CAutoLock lock(m_pLock);
  // Streaming threads read the start through StreamTime without the filter's lock.
  std::atomic_ref<REFERENCE_TIME>(m_tStart.m_time).store(start, std::memory_order_relaxed);
  if (m_State == State_Stopped) {
    // Pause takes m_pLock a second time on this thread, so the lock has to be recursive. The pins
    // must be active before they are told to run.
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  // A filter that is running already just takes the new start time; its pins are not called again.
  if (m_State != State_Running) {
    int count = GetPinCount();
    for (int i = 0; i < count; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin != nullptr && pin->IsConnected()) {
        HRESULT hr = pin->Run(start);
        if (FAILED(hr)) return hr;
      }
    }
  }
  m_State = State_Running;
  return S_OK;
}

// Stream time is the clock's time less the start given to Run: a clock at 5,000,000 and a start of
// 3,000,000 give 2,000,000.
HRESULT CBaseFilter::StreamTime(CRefTime& time) {
  if (m_pClock == nullptr) return VFW_E_NO_CLOCK;
  REFERENCE_TIME now = 0;
  HRESULT hr = m_pClock->GetTime(&now);
  if (FAILED(hr)) return hr;
  time = now - std::atomic_ref<REFERENCE_TIME>(m_tStart.m_time).load(std::memory_order_relaxed);
  return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** enumerator) {
  if (enumerator == nullptr) return E_POINTER;
  *enumerator = new (std::nothrow) CEnumPins(this, nullptr);
  return *enumerator != nullptr ? NOERROR : E_OUTOFMEMORY;
}

// The id is the pin's name, the same text QueryId gives out. The pin found comes with a reference
// for the caller.
STDMETHODIMP CBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (pin == nullptr || id == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  int count = GetPinCount();
  for (int i = 0; i < count; ++i) {
    CBasePin* candidate = GetPin(i);
    if (candidate != nullptr && SameName(candidate->Name(), id)) {
      *pin = candidate;
      candidate->AddRef();
      return S_OK;
    }
  }
  *pin = nullptr;
  return VFW_E_NOT_FOUND;
}

// The graph pointer is counted for the caller, who has to release it when it is not null.
STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (info == nullptr) return E_POINTER;
  CopyBounded(info->achName, MAX_FILTER_NAME, m_pName);
  info->pGraph = m_pGraph;
  if (m_pGraph != nullptr) m_pGraph->AddRef();
  return NOERROR;
}

// A null graph means the filter leaves: graph, sink and name are all cleared. The graph is kept
// without a reference, as a counted one would form a cycle with a graph that holds its filters.
STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  CAutoLock lock(m_pLock);
  m_pGraph = graph;
  m_pSink = nullptr;
  if (graph != nullptr) {
    IMediaEventSink* sink = nullptr;
    if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
      m_pSink = sink;
      sink->Release();  // held without a count: the graph outlives its filters' membership
    }
  }
  delete[] m_pName;
  // The name is copied, so the caller's string need not outlive the call.
  m_pName = graph != nullptr ? CopyName(name) : nullptr;
  return NOERROR;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

HRESULT CBaseFilter::NotifyEvent(long eventCode, LONG_PTR param1, LONG_PTR param2) {
  IMediaEventSink* sink = m_pSink;
  if (sink == nullptr) return E_NOTIMPL;
  // For the end of the stream the second parameter is replaced by this filter, so that the
  // receiver can tell which filter has finished.
  if (eventCode == EC_COMPLETE) param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
  return sink->Notify(eventCode, param1, param2);
}

HRESULT CBaseFilter::ReconnectPin(IPin* pin, const AM_MEDIA_TYPE*) {
  CAutoLock lock(m_pLock);
  if (m_pGraph == nullptr) return E_NOINTERFACE;
  return m_pGraph->Reconnect(pin);
}

// S_FALSE means that there is no setup data and nothing was registered.
STDMETHODIMP CBaseFilter::Register() {
  const AMOVIESETUP_FILTER* setup = GetSetupData();
  if (setup == nullptr) return S_FALSE;
  return AMovieSetupRegisterFilter2(setup, TRUE);
}

STDMETHODIMP CBaseFilter::Unregister() {
  const AMOVIESETUP_FILTER* setup = GetSetupData();
  if (setup == nullptr) return S_FALSE;
  return AMovieSetupRegisterFilter2(setup, FALSE);
}

// =================================================================== pin

CBasePin::CBasePin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT*, LPCWSTR pinName,
                   PIN_DIRECTION dir)
    : CUnknown(objectName, nullptr), m_pName(CopyName(pinName)), m_dir(dir), m_pLock(lock), m_pFilter(filter) {}

// Runs with the filter's destruction or after it, so m_pFilter is not used here.
CBasePin::~CBasePin() {
  delete[] m_pName;
  if (m_Connected != nullptr) m_Connected->Release();
}

STDMETHODIMP CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IPin) return GetInterface(static_cast<IPin*>(this), ppv);
  if (riid == IID_IQualityControl) return GetInterface(static_cast<IQualityControl*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// A pin has no lifetime of its own: references to it count on its filter, so whoever holds a pin
// keeps the whole filter alive.
STDMETHODIMP_(ULONG) CBasePin::NonDelegatingAddRef() { return m_pFilter->AddRef(); }
STDMETHODIMP_(ULONG) CBasePin::NonDelegatingRelease() { return m_pFilter->Release(); }

STDMETHODIMP CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) {
  if (receivePin == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  // Without a type from the caller this stays an empty type, which AgreeMediaType takes as a wish
  // with everything open.
  CMediaType partial;
  if (pmt != nullptr) partial = *pmt;
  return AgreeMediaType(receivePin, &partial);
}

// Tries one exact type. The order matters: CheckConnect gets what CompleteConnect needs later, and
// m_Connected and the type are set before the other pin is asked. Each failure undoes this pin's
// side through BreakConnect, so the next candidate starts afresh.
HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType* pmt) {
  HRESULT hr = CheckConnect(receivePin);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  hr = CheckMediaType(pmt);
  if (hr == S_OK) {
    m_Connected = receivePin;
    m_Connected->AddRef();
    hr = SetMediaType(pmt);
    if (SUCCEEDED(hr)) {
      hr = receivePin->ReceiveConnection(static_cast<IPin*>(this), pmt);
      if (SUCCEEDED(hr)) {
        hr = CompleteConnect(receivePin);
        if (SUCCEEDED(hr)) return hr;
        // The other pin has accepted by now, so it must be told to let go; the failures before
        // this point leave it nothing to undo.
        receivePin->Disconnect();
      }
    }
  } else if (SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG) {
    // S_FALSE and the general errors all mean a refused type here. One code for them lets
    // TryMediaTypes tell a refusal from a real failure.
    hr = VFW_E_TYPE_NOT_ACCEPTED;
  }
  if (m_Connected != nullptr) {
    m_Connected->Release();
    m_Connected = nullptr;
  }
  BreakConnect();
  return hr;
}

HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* enumerator) {
  HRESULT hr = enumerator->Reset();
  if (FAILED(hr)) return hr;
  HRESULT lastError = S_OK;
  for (;;) {
    AM_MEDIA_TYPE* next = nullptr;
    ULONG fetched = 0;
    hr = enumerator->Next(1, &next, &fetched);
    if (hr != S_OK || fetched != 1) break;
    // The candidate is a copy, so the enumerator's type can be freed at once, whatever the attempt
    // brings.
    CMediaType candidate(*next);
    DeleteMediaType(next);
    if (partial == nullptr || candidate.MatchesPartial(partial)) {
      hr = AttemptConnection(receivePin, &candidate);
      // The first type that connects wins, so the order of the enumerator is the order of
      // preference.
      if (SUCCEEDED(hr)) return hr;
      // Keep the most telling failure: anything beyond a refused type.
      if (hr != E_FAIL && hr != E_INVALIDARG && hr != VFW_E_TYPE_NOT_ACCEPTED) lastError = hr;
    }
  }
  return FAILED(lastError) ? lastError : VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const CMediaType* pmt) {
  // A complete type is tried alone; its failure does not lead to a search among other types.
  if (pmt != nullptr && !pmt->IsPartiallySpecified()) return AttemptConnection(receivePin, pmt);
  HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
  for (int round = 0; round < 2; ++round) {
    // Chooses whose types come first. With m_bTryMyTypesFirst false, round 0 gives true == false,
    // so the receiver's list is tried, and round 1 gives false == false, so ours follows. With
    // true it is the other way round.
    bool mine = (round == 0) == m_bTryMyTypesFirst;
    IEnumMediaTypes* enumerator = nullptr;
    HRESULT hr = mine ? EnumMediaTypes(&enumerator) : receivePin->EnumMediaTypes(&enumerator);
    if (SUCCEEDED(hr) && enumerator != nullptr) {
      hr = TryMediaTypes(receivePin, pmt, enumerator);
      enumerator->Release();
      if (SUCCEEDED(hr)) return NOERROR;
      // Having found nothing suitable does not hide a more specific failure from the other round.
      if (hr != VFW_E_NO_ACCEPTABLE_TYPES) failure = hr;
    }
  }
  return failure;
}

// The receiving half of AttemptConnection, called by the connecting pin. It applies the same
// checks in the same order, but to the one type given, and does not propose another.
STDMETHODIMP CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) {
  if (connector == nullptr || pmt == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  HRESULT hr = CheckConnect(connector);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  CMediaType type(*pmt);
  hr = CheckMediaType(&type);
  // S_FALSE is a refusal as well, so the test is for S_OK and not for success; it must not go back
  // as a success code, or the connector would take it as acceptance.
  if (hr != S_OK) {
    BreakConnect();
    return (SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  }
  m_Connected = connector;
  m_Connected->AddRef();
  hr = SetMediaType(&type);
  if (SUCCEEDED(hr)) {
    hr = CompleteConnect(connector);
    if (SUCCEEDED(hr)) return NOERROR;
  }
  m_Connected->Release();
  m_Connected = nullptr;
  BreakConnect();
  return hr;
}

STDMETHODIMP CBasePin::Disconnect() {
  CAutoLock lock(m_pLock);
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  return DisconnectInternal();
}

HRESULT CBasePin::DisconnectInternal() {
  if (m_Connected == nullptr) return S_FALSE;
  // BreakConnect comes first, while m_Connected is still set. If it fails, the connection is kept.
  HRESULT hr = BreakConnect();
  if (FAILED(hr)) return hr;
  m_Connected->Release();
  m_Connected = nullptr;
  return S_OK;
}

// Hands out a counted pointer, or null together with VFW_E_NOT_CONNECTED.
STDMETHODIMP CBasePin::ConnectedTo(IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  *pin = m_Connected;
  if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
  m_Connected->AddRef();
  return S_OK;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
  if (pmt == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected == nullptr) {
    // The structure is cleared so that a caller that frees it regardless finds no stray pointers.
    std::memset(pmt, 0, sizeof(*pmt));
    return VFW_E_NOT_CONNECTED;
  }
  return CopyMediaType(pmt, &m_mt);
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* info) {
  if (info == nullptr) return E_POINTER;
  info->pFilter = m_pFilter;
  if (m_pFilter != nullptr) m_pFilter->AddRef();
  CopyBounded(info->achName, MAX_PIN_NAME, m_pName);
  info->dir = m_dir;
  return NOERROR;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* dir) {
  if (dir == nullptr) return E_POINTER;
  *dir = m_dir;
  return NOERROR;
}

// The caller frees the string with CoTaskMemFree. A pin without a name gives an empty string and
// not a null pointer; "Out" takes four characters with its end.
STDMETHODIMP CBasePin::QueryId(LPWSTR* id) {
  if (id == nullptr) return E_POINTER;
  size_t length = 0;
  if (m_pName != nullptr) {
    while (m_pName[length] != 0) ++length;
  }
  *id = static_cast<LPWSTR>(CoTaskMemAlloc((length + 1) * sizeof(WCHAR)));
  if (*id == nullptr) return E_OUTOFMEMORY;
  if (length != 0) std::memcpy(*id, m_pName, length * sizeof(WCHAR));
  (*id)[length] = 0;
  return NOERROR;
}

// Whatever the reason, a refusal comes back as S_FALSE, as the question has been answered.
STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
  if (pmt == nullptr) return E_POINTER;
  CMediaType type(*pmt);
  HRESULT hr = CheckMediaType(&type);
  return hr == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** enumerator) {
  if (enumerator == nullptr) return E_POINTER;
  *enumerator = new (std::nothrow) CEnumMediaTypes(this, nullptr);
  return *enumerator != nullptr ? NOERROR : E_OUTOFMEMORY;
}

STDMETHODIMP CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

STDMETHODIMP CBasePin::EndOfStream() { return S_OK; }

STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  m_tStart = start;
  m_tStop = stop;
  m_dRate = rate;
  return S_OK;
}

STDMETHODIMP CBasePin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

// The sink is kept without a reference, so it has to outlive its use here or be reset with null.
// PassNotify prefers it to the upstream pin.
STDMETHODIMP CBasePin::SetSink(IQualityControl* sink) {
  CAutoLock lock(m_pLock);
  m_pQSink = sink;
  return NOERROR;
}

// Records the agreed type, which ConnectionMediaType copies out later. An error here makes the
// connection attempt fail.
HRESULT CBasePin::SetMediaType(const CMediaType* pmt) { return m_mt.Set(*pmt); }

// The base offers no types. CEnumMediaTypes takes a result other than S_OK as the end of the list,
// so a pin that does not override this enumerates none.
HRESULT CBasePin::GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }

// Two pins of the same direction cannot be joined.
HRESULT CBasePin::CheckConnect(IPin* pin) {
  PIN_DIRECTION dir;
  HRESULT hr = pin->QueryDirection(&dir);
  if (FAILED(hr)) return hr;
  if (dir == m_dir) return VFW_E_INVALID_DIRECTION;
  return NOERROR;
}

HRESULT CBasePin::BreakConnect() { return NOERROR; }
HRESULT CBasePin::CompleteConnect(IPin*) { return NOERROR; }
HRESULT CBasePin::Active() { return NOERROR; }

HRESULT CBasePin::Inactive() {
  // A new start gets a fresh chance after a stream that ended in an error.
  m_bRunTimeError = false;
  return NOERROR;
}

HRESULT CBasePin::Run(REFERENCE_TIME) { return NOERROR; }

// ============================================================ enumerators

CEnumPins::CEnumPins(CBaseFilter* filter, CEnumPins* copyFrom) : m_pFilter(filter) {
  // The enumerator keeps the filter alive, since it calls back into it for every pin.
  m_pFilter->AddRef();
  if (copyFrom != nullptr) {
    // A clone takes the position and version of its source, so it goes on from the same pin.
    m_Position = copyFrom->m_Position;
    m_Version = copyFrom->m_Version;
  } else {
    m_Version = filter->GetPinVersion();
  }
}

CEnumPins::~CEnumPins() { m_pFilter->Release(); }

STDMETHODIMP CEnumPins::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IEnumPins || riid == IID_IUnknown) return GetInterface(static_cast<IEnumPins*>(this), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEnumPins::AddRef() { return static_cast<ULONG>(++m_cRef); }

STDMETHODIMP_(ULONG) CEnumPins::Release() {
  LONG count = --m_cRef;
  // EnumPins and Clone hand the new object out without an AddRef, so its count has to start at one
  // for this to balance.
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

STDMETHODIMP CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
  if (pins == nullptr) return E_POINTER;
  // The caller may leave out `fetched` only when asking for one pin, where the return code already
  // says whether it got it.
  if (fetched == nullptr && count > 1) return E_INVALIDARG;
  if (AreWeOutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG got = 0;
  int total = m_pFilter->GetPinCount();
  while (got < count && m_Position < total) {
    CBasePin* pin = m_pFilter->GetPin(m_Position++);
    // A missing pin is passed over without counting, so the result has no null gaps.
    if (pin == nullptr) continue;
    pins[got] = pin;
    pin->AddRef();
    ++got;
  }
  if (fetched != nullptr) *fetched = got;
  // S_FALSE tells that the pins ran out: asking for 3 with 2 left stores 2 and returns S_FALSE.
  return got == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumPins::Skip(ULONG count) {
  if (AreWeOutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  int total = m_pFilter->GetPinCount();
  // Landing exactly on the end is still a full skip. With 3 pins and position 1, skipping 2 gives
  // position 3 and S_OK; skipping 3 also stops at 3 but returns S_FALSE.
  if (m_Position + static_cast<long>(count) > total) {
    m_Position = total;
    return S_FALSE;
  }
  m_Position += static_cast<int>(count);
  return S_OK;
}

STDMETHODIMP CEnumPins::Reset() {
  // Takes the filter's present pin version, so an enumerator that had gone out of date can be used
  // again.
  m_Version = m_pFilter->GetPinVersion();
  m_Position = 0;
  return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** clone) {
  if (clone == nullptr) return E_POINTER;
  if (AreWeOutOfSync()) {
    *clone = nullptr;
    return VFW_E_ENUM_OUT_OF_SYNC;
  }
  *clone = new (std::nothrow) CEnumPins(m_pFilter, this);
  return *clone != nullptr ? S_OK : E_OUTOFMEMORY;
}

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, CEnumMediaTypes* copyFrom) : m_pPin(pin) {
  m_pPin->AddRef();
  if (copyFrom != nullptr) {
    m_Position = copyFrom->m_Position;
    m_Version = copyFrom->m_Version;
  } else {
    m_Version = pin->GetMediaTypeVersion();
  }
}

CEnumMediaTypes::~CEnumMediaTypes() { m_pPin->Release(); }

STDMETHODIMP CEnumMediaTypes::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IEnumMediaTypes || riid == IID_IUnknown) {
    return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEnumMediaTypes::AddRef() { return static_cast<ULONG>(++m_cRef); }

STDMETHODIMP_(ULONG) CEnumMediaTypes::Release() {
  LONG count = --m_cRef;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

STDMETHODIMP CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
  if (types == nullptr) return E_POINTER;
  if (fetched == nullptr && count > 1) return E_INVALIDARG;
  if (AreWeOutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG got = 0;
  while (got < count) {
    CMediaType type;
    // The number of types is not known beforehand: asking for the next position until the pin
    // declines is what ends the list.
    if (m_pPin->GetMediaType(m_Position, &type) != S_OK) break;
    ++m_Position;
    AM_MEDIA_TYPE* copy = CreateMediaType(&type);
    if (copy == nullptr) break;
    // The caller owns each of these copies and has to free them with DeleteMediaType.
    types[got++] = copy;
  }
  if (fetched != nullptr) *fetched = got;
  return got == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumMediaTypes::Skip(ULONG count) {
  if (AreWeOutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  for (ULONG i = 0; i < count; ++i) {
    CMediaType type;
    // Types can only be counted by asking for them, so a skip past the end stops at the first
    // missing one.
    if (m_pPin->GetMediaType(m_Position, &type) != S_OK) return S_FALSE;
    ++m_Position;
  }
  return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Reset() {
  m_Position = 0;
  m_Version = m_pPin->GetMediaTypeVersion();
  return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Clone(IEnumMediaTypes** clone) {
  if (clone == nullptr) return E_POINTER;
  if (AreWeOutOfSync()) {
    *clone = nullptr;
    return VFW_E_ENUM_OUT_OF_SYNC;
  }
  *clone = new (std::nothrow) CEnumMediaTypes(m_pPin, this);
  return *clone != nullptr ? S_OK : E_OUTOFMEMORY;
}

// ============================================================ output pin

CBaseOutputPin::CBaseOutputPin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                               LPCWSTR name)
    : CBasePin(objectName, filter, lock, phr, name, PINDIR_OUTPUT) {}

// Relies on m_pInputPin, which CheckConnect has fetched earlier in the same attempt; the pin
// passed in is not used.
HRESULT CBaseOutputPin::CompleteConnect(IPin*) { return DecideAllocator(m_pInputPin, &m_pAllocator); }

HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  // The reference is kept for the whole connection, as Deliver sends samples through it.
  // BreakConnect gives it back, also when the attempt fails.
  hr = pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin));
  return FAILED(hr) ? hr : NOERROR;
}

HRESULT CBaseOutputPin::BreakConnect() {
  if (m_pAllocator != nullptr) {
    // Decommit comes before the release, so that a thread waiting for a buffer is let go.
    HRESULT hr = m_pAllocator->Decommit();
    if (FAILED(hr)) return hr;
    m_pAllocator->Release();
    m_pAllocator = nullptr;
  }
  if (m_pInputPin != nullptr) {
    m_pInputPin->Release();
    m_pInputPin = nullptr;
  }
  return NOERROR;
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** allocator) {
  return CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                          reinterpret_cast<void**>(allocator));
}

// Settles the allocator both pins will use, trying the input pin's first and then a new one. On
// success the caller owns the reference in `*allocator`; on failure it is null.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
  *allocator = nullptr;
  ALLOCATOR_PROPERTIES props{};
  // The result is not needed: a pin without requirements, such as the base input pin, leaves the
  // zeros in place.
  pin->GetAllocatorRequirements(&props);
  // The memory allocator refuses an alignment of 0, so no wish becomes 1.
  if (props.cbAlign == 0) props.cbAlign = 1;

  HRESULT hr = pin->GetAllocator(allocator);
  if (SUCCEEDED(hr)) {
    hr = DecideBufferSize(*allocator, &props);
    if (SUCCEEDED(hr)) {
      hr = pin->NotifyAllocator(*allocator, FALSE);
      if (SUCCEEDED(hr)) return NOERROR;
    }
  }
  // GetAllocator may have worked while a later step failed, so its reference is dropped before the
  // pointer is used again.
  if (*allocator != nullptr) {
    (*allocator)->Release();
    *allocator = nullptr;
  }
  // The input pin's allocator would not do: use one of our own.
  hr = InitAllocator(allocator);
  if (SUCCEEDED(hr)) {
    hr = DecideBufferSize(*allocator, &props);
    if (SUCCEEDED(hr)) {
      hr = pin->NotifyAllocator(*allocator, FALSE);
      if (SUCCEEDED(hr)) return NOERROR;
    }
  }
  if (*allocator != nullptr) {
    (*allocator)->Release();
    *allocator = nullptr;
  }
  return hr;
}

// Unless the flags forbid waiting, this can block until a sample comes back downstream or the
// allocator is decommitted.
HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                          DWORD flags) {
  if (m_pAllocator == nullptr) return E_NOINTERFACE;
  return m_pAllocator->GetBuffer(sample, start, stop, flags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
  // Samples go through the memory transport interface, while end of stream, flushes and segments
  // go to the connected pin itself.
  if (m_pInputPin == nullptr) return VFW_E_NOT_CONNECTED;
  return m_pInputPin->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
  if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
  if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
  return m_Connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
  if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
  return m_Connected->NewSegment(start, stop, rate);
}

HRESULT CBaseOutputPin::Active() {
  // Buffers exist only between Active and Inactive; before this commit GetBuffer refuses.
  if (m_pAllocator == nullptr) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->Commit();
}

HRESULT CBaseOutputPin::Inactive() {
  m_bRunTimeError = false;
  if (m_pAllocator == nullptr) return VFW_E_NO_ALLOCATOR;
  // Also ends a wait in GetDeliveryBuffer, so a streaming thread can finish while the filter
  // stops.
  return m_pAllocator->Decommit();
}

// End of stream and flushes travel downstream and so arrive at input pins; an output pin receiving
// one is a mistake by the caller.
STDMETHODIMP CBaseOutputPin::EndOfStream() { return E_UNEXPECTED; }
STDMETHODIMP CBaseOutputPin::BeginFlush() { return E_UNEXPECTED; }
STDMETHODIMP CBaseOutputPin::EndFlush() { return E_UNEXPECTED; }

// ============================================================= input pin

CBaseInputPin::CBaseInputPin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name)
    : CBasePin(objectName, filter, lock, phr, name, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
  if (m_pAllocator != nullptr) m_pAllocator->Release();
}

STDMETHODIMP CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMemInputPin) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  // Made on first request and kept, so repeated calls give the same allocator. The pin holds one
  // reference and the caller gets another.
  if (m_pAllocator == nullptr) {
    HRESULT hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                  reinterpret_cast<void**>(&m_pAllocator));
    if (FAILED(hr)) return hr;
  }
  *allocator = m_pAllocator;
  m_pAllocator->AddRef();
  return NOERROR;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  // Counted before the old one is released, because the output pin often passes back the very
  // allocator it got from GetAllocator.
  allocator->AddRef();
  if (m_pAllocator != nullptr) m_pAllocator->Release();
  m_pAllocator = allocator;
  m_bReadOnly = static_cast<BYTE>(readOnly);
  return NOERROR;
}

STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

// Drops the allocator, so the next connection starts with a new one.
HRESULT CBaseInputPin::BreakConnect() {
  if (m_pAllocator != nullptr) {
    m_pAllocator->Decommit();
    m_pAllocator->Release();
    m_pAllocator = nullptr;
  }
  return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
  m_bRunTimeError = false;
  if (m_pAllocator == nullptr) return VFW_E_NO_ALLOCATOR;
  m_bFlushing = false;
  return m_pAllocator->Decommit();
}

// Tells whether a sample may be taken now. Flushing gives S_FALSE, which is a success code, so
// callers have to compare with S_OK.
HRESULT CBaseInputPin::CheckStreaming() {
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  if (IsStopped()) return VFW_E_WRONG_STATE;
  if (m_bFlushing) return S_FALSE;
  if (m_bRunTimeError) return VFW_E_RUNTIME_ERROR;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;

  IMediaSample2* sample2 = nullptr;
  hr = sample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&sample2));
  if (FAILED(hr)) return hr;
  // The properties stay in m_SampleProps for the rest of the handling. Their type and buffer
  // pointers may belong to the sample, so they must not be used after it is released.
  hr = sample2->GetProperties(sizeof(m_SampleProps), reinterpret_cast<BYTE*>(&m_SampleProps));
  sample2->Release();
  if (FAILED(hr)) return hr;

  // The new type is only checked here; m_mt still holds the old one when this returns S_OK.
  if ((m_SampleProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) && m_SampleProps.pMediaType != nullptr) {
    CMediaType type(*m_SampleProps.pMediaType);
    if (CheckMediaType(&type) != S_OK) {
      // A type we cannot take ends the stream with an error.
      m_bRunTimeError = true;
      // The error flag is set before this, so later samples are refused with VFW_E_RUNTIME_ERROR
      // until EndFlush or Inactive clears it.
      EndOfStream();
      m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
      return VFW_E_INVALIDMEDIATYPE;
    }
  }
  return S_OK;
}

// `processed` counts the samples taken with S_OK. If the third of five returns S_FALSE, it is 2,
// the last two are not tried and S_FALSE is returned.
STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** samples, long count, long* processed) {
  if (samples == nullptr || processed == nullptr) return E_POINTER;
  HRESULT hr = S_OK;
  *processed = 0;
  while (count-- > 0) {
    hr = Receive(samples[*processed]);
    if (hr != S_OK) break;
    ++*processed;
  }
  return hr;
}

// S_OK means that Receive may block, the cautious answer for a pin that cannot know what its
// subclass does.
STDMETHODIMP CBaseInputPin::ReceiveCanBlock() { return S_OK; }

STDMETHODIMP CBaseInputPin::BeginFlush() {
  CAutoLock lock(m_pLock);
  // From here on CheckStreaming turns samples away with S_FALSE until EndFlush.
  m_bFlushing = true;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush() {
  CAutoLock lock(m_pLock);
  m_bFlushing = false;
  // A flush starts the stream anew, so an earlier error no longer blocks it.
  m_bRunTimeError = false;
  return S_OK;
}

// Sends a quality message to the sink set with SetSink or, without one, upstream to the connected
// pin. VFW_E_NOT_FOUND means that nobody was there to take it.
HRESULT CBaseInputPin::PassNotify(Quality& q) {
  if (m_pQSink != nullptr) return m_pQSink->Notify(m_pFilter, q);
  if (m_Connected == nullptr) return VFW_E_NOT_FOUND;
  IQualityControl* upstream = nullptr;
  HRESULT hr = m_Connected->QueryInterface(IID_IQualityControl, reinterpret_cast<void**>(&upstream));
  if (FAILED(hr)) return VFW_E_NOT_FOUND;
  hr = upstream->Notify(m_pFilter, q);
  upstream->Release();
  return hr;
}
