// The filter graph manager: its filter list and direct connections.
#include "dshow/fgraph.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <new>

#include "com/builtin.h"
#include "dshow/uuids.h"
#include "dshow/vfwmsgs.h"

namespace {

// Keeps the graph's filter list and works out its shape from the filters' live pin connections.
// AddFilter and RemoveFilter change the list under m_lock and bump m_version, which is how an open
// CEnumFilters learns that its snapshot is stale. Adding takes a reference, joins the filter under
// a unique name and gives it the current clock; removing breaks its connections and then undoes
// those steps in reverse. DownstreamFirst and Renderers walk the pins afresh on each call, so
// nothing has to be updated when a connection changes. Both return counted references, which the
// caller gives back through ReleaseAll.
std::u16string Truncated(std::u16string name, size_t limit) {
  if (name.size() > limit) name.resize(limit);
  return name;
}

}  // namespace

// Enumerates a snapshot of the filters; fails once the graph changed, until Reset.
class CEnumFilters : public IEnumFilters {
 public:
  // The new enumerator starts with one reference, owned by whoever called new, so EnumFilters and
  // Clone hand it out without another AddRef. It also holds a reference on the graph, because each
  // sync check reads the graph's lock and version.
  explicit CEnumFilters(CFilterGraph* graph, size_t position = 0) : m_graph(graph), m_position(position) {
    m_graph->AddRef();
    Snapshot();
  }
  virtual ~CEnumFilters() {
    for (IBaseFilter* filter : m_filters) filter->Release();
    m_graph->Release();
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumFilters) return GetInterface(static_cast<IEnumFilters*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is copied to a local because m_refs no longer exists after delete this.
    ULONG count = --m_refs;
    if (count == 0) delete this;
    return count;
  }
  STDMETHODIMP Next(ULONG count, IBaseFilter** filters, ULONG* fetched) override {
    if (filters == nullptr) return E_POINTER;
    // Without fetched the caller could not tell how many of several slots were filled, so null is
    // accepted only when at most one filter is asked for.
    if (fetched == nullptr && count > 1) return E_INVALIDARG;
    if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
    ULONG got = 0;
    // With three filters and the position at 2, a request for two fills one slot, sets fetched to
    // 1 and returns S_FALSE. Each pointer handed out carries its own reference, separate from the
    // snapshot's.
    while (got < count && m_position < m_filters.size()) {
      filters[got] = m_filters[m_position++];
      filters[got]->AddRef();
      ++got;
    }
    if (fetched != nullptr) *fetched = got;
    return got == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
    m_position += count;
    // Landing exactly on the end still counts as success. With three filters and the position at
    // 2, skipping 1 returns S_OK, while skipping 2 gives 4, which is pulled back to 3 and reported
    // as S_FALSE.
    if (m_position > m_filters.size()) {
      m_position = m_filters.size();
      return S_FALSE;
    }
    return S_OK;
  }
  // Drops the old references before taking a new snapshot, which also records the current version
  // and so brings a stale enumerator back into use.
  STDMETHODIMP Reset() override {
    for (IBaseFilter* filter : m_filters) filter->Release();
    m_filters.clear();
    m_position = 0;
    Snapshot();
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumFilters** clone) override {
    if (clone == nullptr) return E_POINTER;
    *clone = new (std::nothrow) CEnumFilters(m_graph, m_position);
    return *clone != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  // Copies the version and the list under one hold of the lock, so that both describe the same
  // moment. The references keep the filters alive even if the graph removes them while the
  // enumerator is open. It appends to m_filters, so Reset must clear the vector first.
  void Snapshot() {
    std::lock_guard<std::recursive_mutex> guard(m_graph->m_lock);
    m_version = m_graph->m_version;
    for (const CFilterGraph::Entry& entry : m_graph->m_filters) {
      entry.filter->AddRef();
      m_filters.push_back(entry.filter);
    }
  }
  bool OutOfSync() {
    std::lock_guard<std::recursive_mutex> guard(m_graph->m_lock);
    return m_version != m_graph->m_version;
  }

  CFilterGraph* m_graph;
  std::vector<IBaseFilter*> m_filters;
  size_t m_position;
  LONG m_version = 0;
  std::atomic<ULONG> m_refs{1};
};

CFilterGraph::CFilterGraph(LPUNKNOWN outer) : CUnknown(u"Filter graph", outer) {}

CFilterGraph::~CFilterGraph() {
  // The filters are stopped and the watcher is ended while the list is still whole, before the
  // loop below takes it apart. RemoveFilter erases the entry it is given, so that loop ends.
  Stop();
  StopPauseWatcher();
  // Filters leave the graph before it goes; their connections go with them.
  while (!m_filters.empty()) RemoveFilter(m_filters.front().filter);
  // The clock is still set here if it did not belong to one of the removed filters, since
  // RemoveFilter drops it only in that case.
  if (m_clock != nullptr) m_clock->Release();
}

// Returns null when memory runs out; the HRESULT parameter is left untouched.
CUnknown* CFilterGraph::CreateInstance(LPUNKNOWN outer, HRESULT*) { return new (std::nothrow) CFilterGraph(outer); }

STDMETHODIMP CFilterGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IGraphBuilder) return GetInterface(static_cast<IGraphBuilder*>(this), ppv);
  if (riid == IID_IFilterGraph) return GetInterface(static_cast<IFilterGraph*>(this), ppv);
  if (riid == IID_IMediaControl) return GetInterface(static_cast<IMediaControl*>(this), ppv);
  if (riid == IID_IMediaEventEx) return GetInterface(static_cast<IMediaEventEx*>(this), ppv);
  // IMediaEvent is reached through IMediaEventEx, which derives from it, so both interfaces are
  // served by the same base subobject.
  if (riid == IID_IMediaEvent) return GetInterface(static_cast<IMediaEvent*>(static_cast<IMediaEventEx*>(this)), ppv);
  if (riid == IID_IMediaEventSink) return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
  if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  if (riid == IID_IBasicAudio) return GetInterface(static_cast<IBasicAudio*>(this), ppv);
  if (riid == IID_IBasicVideo) return GetInterface(static_cast<IBasicVideo*>(this), ppv);
  if (riid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
  if (riid == IID_IVideoFrameStep) return GetInterface(static_cast<IVideoFrameStep*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CFilterGraph::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

bool CFilterGraph::Contains(IBaseFilter* filter) {
  // Callers such as AddFilter and ConnectDirect already hold m_lock, which works because the mutex
  // is recursive.
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return std::any_of(m_filters.begin(), m_filters.end(), [filter](const Entry& e) { return e.filter == filter; });
}

// A name already taken gets " 0002", " 0003"... (within the 127 characters a name may have).
std::u16string CFilterGraph::UniqueName(LPCWSTR wanted) {
  // Reads m_filters without locking, so UniqueName must be called with m_lock held, as AddFilter
  // does.
  auto taken = [this](const std::u16string& name) {
    return std::any_of(m_filters.begin(), m_filters.end(), [&name](const Entry& e) { return e.name == name; });
  };
  // A null name is treated as an empty one. The first unnamed filter therefore keeps the empty
  // name and the next one becomes " 0002".
  std::u16string base = Truncated(wanted != nullptr ? std::u16string(wanted) : std::u16string(), MAX_FILTER_NAME - 1);
  if (!taken(base)) return base;
  for (int n = 2; n < 10000; ++n) {
    char digits[8];
    std::snprintf(digits, sizeof(digits), " %04d", n);
    std::u16string suffix(digits, digits + 5);
    // The base is shortened to make room for the five-character suffix, never the suffix itself.
    // "Decoder" becomes "Decoder 0002", while a 127-character name is cut to 122 characters before
    // the suffix brings it back to 127.
    std::u16string candidate = Truncated(base, MAX_FILTER_NAME - 1 - suffix.size()) + suffix;
    if (!taken(candidate)) return candidate;
  }
  // An empty result for a non-empty request means that every suffix up to 9999 is taken; AddFilter
  // turns that into an error.
  return std::u16string();
}

STDMETHODIMP CFilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  if (filter == nullptr) return E_POINTER;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (Contains(filter)) return VFW_E_DUPLICATE_NAME;
  std::u16string unique = UniqueName(name);
  if (unique.empty() && name != nullptr && name[0] != 0) return VFW_E_DUPLICATE_NAME;
  // Also true when the name was only shortened to fit, so VFW_S_DUPLICATE_NAME tells the caller
  // that the stored name differs from the requested one, whatever the cause.
  bool renamed = name != nullptr && unique != std::u16string(name);
  filter->AddRef();
  // The filter joins before it is listed, so a refusal only needs the reference given back and
  // leaves the list and version unchanged.
  HRESULT hr = filter->JoinFilterGraph(static_cast<IFilterGraph*>(this), unique.c_str());
  if (FAILED(hr)) {
    filter->Release();
    return hr;
  }
  // Inserting at the front keeps the list newest first; DownstreamFirst walks it backwards to
  // start with the oldest filter.
  m_filters.insert(m_filters.begin(), Entry{filter, unique});
  ++m_version;
  if (m_clock != nullptr) filter->SetSyncSource(m_clock);
  return renamed ? VFW_S_DUPLICATE_NAME : S_OK;
}

STDMETHODIMP CFilterGraph::RemoveFilter(IBaseFilter* filter) {
  if (filter == nullptr) return E_POINTER;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto found = std::find_if(m_filters.begin(), m_filters.end(), [filter](const Entry& e) { return e.filter == filter; });
  if (found == m_filters.end()) return VFW_E_NOT_FOUND;
  if (m_state != State_Stopped) filter->Stop();

  // Break every connection of the filter, from both ends.
  IEnumPins* pins = nullptr;
  if (SUCCEEDED(filter->EnumPins(&pins))) {
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
      IPin* peer = nullptr;
      // The peer has to be fetched before pin is disconnected, because afterwards pin can no
      // longer name it. Each end records the connection itself, so disconnecting only one would
      // leave the other pointing at it.
      if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer != nullptr) {
        peer->Disconnect();
        peer->Release();
      }
      pin->Disconnect();
      pin->Release();
    }
    pins->Release();
  }

  IReferenceClock* filterClock = nullptr;
  if (m_clock != nullptr && SUCCEEDED(filter->QueryInterface(IID_IReferenceClock,
                                                             reinterpret_cast<void**>(&filterClock)))) {
    // The graph's clock leaves with its filter; the next run chooses again.
    if (filterClock == m_clock) {
      // Every filter was given this clock, so all of them must let go of it before the graph drops
      // its own reference.
      for (const Entry& entry : m_filters) entry.filter->SetSyncSource(nullptr);
      m_clock->Release();
      m_clock = nullptr;
      m_clockChosen = false;
    }
    filterClock->Release();
  }
  filter->SetSyncSource(nullptr);
  // Erasing the entry does not release the filter, since Entry holds a plain pointer. The list's
  // reference stays valid for the calls below and is given back last, as that release may destroy
  // the filter.
  m_filters.erase(found);
  ++m_version;
  {
    std::lock_guard<std::mutex> completion(m_completionLock);
    // The set holds uncounted pointers, so the entry must go before the filter can be destroyed;
    // otherwise a later filter at the same address could be taken for this one.
    m_pendingRenderers.erase(filter);
  }
  filter->JoinFilterGraph(nullptr, nullptr);
  filter->Release();
  return S_OK;
}

STDMETHODIMP CFilterGraph::EnumFilters(IEnumFilters** enumerator) {
  if (enumerator == nullptr) return E_POINTER;
  *enumerator = new (std::nothrow) CEnumFilters(this);
  return *enumerator != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CFilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
  if (name == nullptr || filter == nullptr) return E_POINTER;
  *filter = nullptr;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (const Entry& entry : m_filters) {
    if (entry.name == name) {
      *filter = entry.filter;
      entry.filter->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

namespace {

// Returns an uncounted pointer that is only good for comparison until Contains has confirmed it
// under m_lock. QueryPinInfo hands over a reference, which is given back here so that callers have
// nothing to release.
IBaseFilter* OwnerOf(IPin* pin) {
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return nullptr;
  if (info.pFilter != nullptr) info.pFilter->Release();  // identity only; the graph holds it
  return info.pFilter;
}

}  // namespace

STDMETHODIMP CFilterGraph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt) {
  if (out == nullptr || in == nullptr) return E_POINTER;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // A pin whose owner cannot be found gives null, which is never in the list because AddFilter
  // refuses it, so that case ends in the same error.
  if (!Contains(OwnerOf(out)) || !Contains(OwnerOf(in))) return VFW_E_NOT_IN_GRAPH;
  PIN_DIRECTION outDir, inDir;
  if (FAILED(out->QueryDirection(&outDir)) || FAILED(in->QueryDirection(&inDir))) return E_FAIL;
  if (outDir != PINDIR_OUTPUT || inDir != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
  return out->Connect(in, pmt);
}

STDMETHODIMP CFilterGraph::Reconnect(IPin* pin) {
  if (pin == nullptr) return E_POINTER;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
  IPin* peer = nullptr;
  HRESULT hr = pin->ConnectedTo(&peer);
  if (FAILED(hr)) return hr;
  PIN_DIRECTION dir;
  pin->QueryDirection(&dir);
  // The caller may pass either end of the connection, but Connect has to be called on the output
  // pin, so the two are sorted by direction first.
  IPin* out = dir == PINDIR_OUTPUT ? pin : peer;
  IPin* in = dir == PINDIR_OUTPUT ? peer : pin;
  out->Disconnect();
  in->Disconnect();
  // A null media type leaves the pins to agree on a format again. If that fails, the error is
  // returned and the earlier connection is not restored.
  hr = out->Connect(in, nullptr);
  peer->Release();
  return hr;
}

STDMETHODIMP CFilterGraph::Disconnect(IPin* pin) {
  if (pin == nullptr) return E_POINTER;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return pin->Disconnect();
}

STDMETHODIMP CFilterGraph::RenderFile(LPCWSTR, LPCWSTR) { return E_NOTIMPL; }
STDMETHODIMP CFilterGraph::AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter**) { return E_NOTIMPL; }
STDMETHODIMP CFilterGraph::SetLogFile(DWORD_PTR) { return E_NOTIMPL; }

STDMETHODIMP CFilterGraph::Abort() {
  // Only raises an atomic flag and takes no lock, so it can be called while another thread holds
  // m_lock.
  m_abort = true;
  return S_OK;
}

STDMETHODIMP CFilterGraph::ShouldOperationContinue() { return m_abort ? S_FALSE : S_OK; }

void CFilterGraph::ReleaseAll(std::vector<IBaseFilter*>& filters) {
  for (IBaseFilter* filter : filters) filter->Release();
  filters.clear();
}

namespace {

// Filters fed by `filter` through its connected output pins.
std::vector<IBaseFilter*> DownstreamNeighbours(IBaseFilter* filter) {
  std::vector<IBaseFilter*> result;
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins))) return result;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    IPin* peer = nullptr;
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_OUTPUT && SUCCEEDED(pin->ConnectedTo(&peer)) &&
        peer != nullptr) {
      IBaseFilter* owner = OwnerOf(peer);
      // The owner is pushed without a reference, so the result may be used only while m_lock keeps
      // the filters listed, as DownstreamFirst does.
      if (owner != nullptr) result.push_back(owner);
      peer->Release();
    }
    pin->Release();
  }
  pins->Release();
  return result;
}

// Counts the filter's pins of one direction and how many of them are connected.
void CountPins(IBaseFilter* filter, PIN_DIRECTION wanted, int* total, int* connected) {
  *total = 0;
  *connected = 0;
  IEnumPins* pins = nullptr;
  // Both counts are already 0 here, so Renderers passes over a filter whose pins cannot be listed.
  if (FAILED(filter->EnumPins(&pins))) return;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == wanted) {
      ++*total;
      IPin* peer = nullptr;
      if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer != nullptr) {
        ++*connected;
        peer->Release();
      }
    }
    pin->Release();
  }
  pins->Release();
}

}  // namespace

std::vector<IBaseFilter*> CFilterGraph::DownstreamFirst() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<IBaseFilter*> order;
  std::map<IBaseFilter*, int> mark;  // 1 visiting, 2 done
  // Depth-first: a filter is placed after everything downstream of it.
  std::function<void(IBaseFilter*)> visit = [&](IBaseFilter* filter) {
    // A filter already visited, or still being visited, is skipped. This places a filter reached
    // over two branches only once and stops the recursion if the connections form a loop.
    if (mark[filter] != 0 || !Contains(filter)) return;
    mark[filter] = 1;
    for (IBaseFilter* next : DownstreamNeighbours(filter)) visit(next);
    mark[filter] = 2;
    filter->AddRef();
    order.push_back(filter);
  };
  // For a chain of source, decoder and renderer, visiting the source first recurses to the end and
  // yields renderer, decoder, source. Unconnected filters are visited too, so the result covers
  // the whole list.
  for (auto it = m_filters.rbegin(); it != m_filters.rend(); ++it) visit(it->filter);
  return order;
}

// Renderers: filters that take a stream in and pass none on.
std::vector<IBaseFilter*> CFilterGraph::Renderers() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<IBaseFilter*> result;
  for (const Entry& entry : m_filters) {
    int inputs, connectedInputs, outputs, connectedOutputs;
    CountPins(entry.filter, PINDIR_INPUT, &inputs, &connectedInputs);
    CountPins(entry.filter, PINDIR_OUTPUT, &outputs, &connectedOutputs);
    // The output test uses the total and not the connected count. A decoder with a connected input
    // and a free output pin is therefore not a renderer.
    if (connectedInputs > 0 && outputs == 0) {
      entry.filter->AddRef();
      result.push_back(entry.filter);
    }
  }
  return result;
}

HRESULT CFilterGraph::FindFilterInterface(REFIID iid, void** ppv) {
  *ppv = nullptr;
  // Renderers has let go of m_lock by the time it returns, so its references are what keep these
  // filters alive during the queries.
  std::vector<IBaseFilter*> renderers = Renderers();
  HRESULT hr = E_NOINTERFACE;
  for (IBaseFilter* filter : renderers) {
    if (SUCCEEDED(filter->QueryInterface(iid, ppv))) {
      hr = S_OK;
      break;
    }
  }
  ReleaseAll(renderers);
  if (hr == S_OK) return hr;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (const Entry& entry : m_filters) {
    if (SUCCEEDED(entry.filter->QueryInterface(iid, ppv))) return S_OK;
  }
  return E_NOINTERFACE;
}

// Constructed during static initialization, which ties the class ID to the factory function
// without an explicit call.
static PelkoBuiltinClass g_filterGraphClass(CLSID_FilterGraph, &CFilterGraph::CreateInstance);
