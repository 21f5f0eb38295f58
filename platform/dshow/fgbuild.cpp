// Intelligent connection: Connect and Render try a direct connection first,
// then filters already in the graph, then registered filters that take the
// output's media type, inserting them between.
#include <vector>

#include "dshow/fgraph.h"
#include "dshow/uuids.h"
#include "dshow/vfwmsgs.h"

namespace {

constexpr int kMaxDepth = 4;           // filters inserted in one chain at most
// One above MERIT_DO_NOT_USE, so filters registered at exactly that merit stay out of the search.
constexpr DWORD kMinMerit = MERIT_DO_NOT_USE + 1;

// The result is a snapshot of the unconnected pins, each with its own reference that the caller
// gives back through ReleasePins. Callers can so connect pins without walking a live enumerator.
std::vector<IPin*> FreePins(IBaseFilter* filter, PIN_DIRECTION wanted) {
  std::vector<IPin*> result;
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins))) return result;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    IPin* peer = nullptr;
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == wanted) {
      if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer != nullptr) {
        peer->Release();
      } else {
        pin->AddRef();
        result.push_back(pin);
      }
    }
    pin->Release();
  }
  pins->Release();
  return result;
}

void ReleasePins(std::vector<IPin*>& pins) {
  for (IPin* pin : pins) pin->Release();
  pins.clear();
}

// Returns a borrowed pointer: the reference that QueryPinInfo added is dropped here, so callers
// must not release it. Null means the query failed or the pin named no filter.
IBaseFilter* OwnerOf(IPin* pin) {
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return nullptr;
  if (info.pFilter != nullptr) info.pFilter->Release();
  return info.pFilter;
}

// The (major, subtype) pairs an output pin offers; one null pair when none.
std::vector<GUID> OfferedTypes(IPin* out) {
  std::vector<GUID> pairs;
  IEnumMediaTypes* types = nullptr;
  if (SUCCEEDED(out->EnumMediaTypes(&types))) {
    AM_MEDIA_TYPE* type = nullptr;
    while (types->Next(1, &type, nullptr) == S_OK) {
      pairs.push_back(type->majortype);
      pairs.push_back(type->subtype);
      DeleteMediaType(type);
    }
    types->Release();
  }
  if (pairs.empty()) {
    pairs.push_back(GUID_NULL);
    pairs.push_back(GUID_NULL);
  }
  return pairs;
}

// Registered filters that take one of the types, best merit first.
std::vector<IMoniker*> Candidates(IPin* out, bool mustRender) {
  std::vector<IMoniker*> result;
  IFilterMapper2* mapper = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                              reinterpret_cast<void**>(&mapper)))) {
    return result;
  }
  std::vector<GUID> pairs = OfferedTypes(out);
  IEnumMoniker* found = nullptr;
  // The types go in as a flat array of GUID pairs: three offered types make six GUIDs and a count
  // of 3. The monikers found keep their references, which the caller releases.
  if (SUCCEEDED(mapper->EnumMatchingFilters(&found, 0, FALSE, kMinMerit, TRUE,
                                            static_cast<DWORD>(pairs.size() / 2), pairs.data(), nullptr, nullptr,
                                            mustRender ? TRUE : FALSE, FALSE, 0, nullptr, nullptr, nullptr)) &&
      found != nullptr) {
    IMoniker* moniker = nullptr;
    while (found->Next(1, &moniker, nullptr) == S_OK) result.push_back(moniker);
    found->Release();
  }
  mapper->Release();
  return result;
}

std::u16string FriendlyName(IMoniker* moniker) {
  std::u16string name;
  IPropertyBag* bag = nullptr;
  if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(bag->Read(u"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr) {
      // Copied into the string before VariantClear frees the BSTR.
      name = value.bstrVal;
    }
    VariantClear(&value);
    bag->Release();
  }
  return name;
}

}  // namespace

// Walks from `filter` against the flow, through the owners of the pins its inputs connect to,
// until it meets `candidate`. A filter counts as upstream of itself. With source to splitter to
// decoder, asking about the source from the decoder recurses twice and answers true. The searches
// below use this to avoid closing a loop.
bool CFilterGraph::IsUpstreamOf(IBaseFilter* candidate, IBaseFilter* filter) {
  if (candidate == filter) return true;
  std::vector<IPin*> inputs;
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins))) return false;
  bool upstream = false;
  IPin* pin = nullptr;
  while (!upstream && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    IPin* peer = nullptr;
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_INPUT && SUCCEEDED(pin->ConnectedTo(&peer)) &&
        peer != nullptr) {
      IBaseFilter* owner = OwnerOf(peer);
      if (owner != nullptr && IsUpstreamOf(candidate, owner)) upstream = true;
      peer->Release();
    }
    pin->Release();
  }
  pins->Release();
  return upstream;
}

// Connects out to one free input of `middle`, then one of middle's outputs on
// to `in` (or, with `in` null, renders them); undoes it all on failure.
HRESULT CFilterGraph::TryFilterBetween(IPin* out, IBaseFilter* middle, IPin* in, int depth) {
  std::vector<IPin*> inputs = FreePins(middle, PINDIR_INPUT);
  HRESULT result = VFW_E_CANNOT_CONNECT;
  for (IPin* middleIn : inputs) {
    if (FAILED(ConnectDirect(out, middleIn, nullptr))) continue;
    HRESULT hr;
    // With no target, a middle filter without free outputs ends the chain, since RenderOutputs
    // then answers S_OK. A partial render also counts as success and keeps the link.
    if (in == nullptr) {
      hr = RenderOutputs(middle, depth + 1);
    } else {
      hr = VFW_E_CANNOT_CONNECT;
      std::vector<IPin*> outputs = FreePins(middle, PINDIR_OUTPUT);
      for (IPin* middleOut : outputs) {
        hr = ConnectVia(middleOut, in, depth + 1);
        if (SUCCEEDED(hr)) break;
      }
      ReleasePins(outputs);
    }
    if (SUCCEEDED(hr)) {
      result = hr;
      break;
    }
    // The deeper calls have taken back their own failed links, so just this one is broken, from
    // both ends, before the next input is tried.
    out->Disconnect();
    middleIn->Disconnect();
  }
  ReleasePins(inputs);
  return result;
}

// Recurses through TryFilterBetween, which calls back with depth + 1 for the far side of the
// inserted filter. Depths 0 to 3 may put a filter in; at depth 4 only the direct attempt is made,
// so a chain gets at most four.
HRESULT CFilterGraph::ConnectVia(IPin* out, IPin* in, int depth) {
  if (m_abort) return E_ABORT;
  HRESULT hr = ConnectDirect(out, in, nullptr);
  if (SUCCEEDED(hr) || depth >= kMaxDepth) return hr;
  // Kept as the answer when no registered filter helps, so the caller learns why the direct
  // attempt failed.
  HRESULT direct = hr;

  IBaseFilter* from = OwnerOf(out);
  IBaseFilter* to = OwnerOf(in);
  // Filters already in the graph come first.
  std::vector<IBaseFilter*> present;
  {
    // The list is copied, with a reference on each filter, because the attempts below can add and
    // remove graph filters, which would upset a loop over m_filters itself.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const Entry& entry : m_filters) {
      if (entry.filter == from || entry.filter == to) continue;
      entry.filter->AddRef();
      present.push_back(entry.filter);
    }
  }
  for (IBaseFilter* middle : present) {
    if (IsUpstreamOf(middle, from)) continue;
    if (SUCCEEDED(TryFilterBetween(out, middle, in, depth))) {
      ReleaseAll(present);
      return S_OK;
    }
  }
  ReleaseAll(present);

  std::vector<IMoniker*> monikers = Candidates(out, false);
  HRESULT result = direct;
  for (IMoniker* moniker : monikers) {
    if (m_abort) break;
    IBaseFilter* middle = nullptr;
    if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&middle)))) continue;
    // The filter joins the graph before its pins are tried, and has to leave it again when no
    // chain through it works, or failed candidates would pile up.
    if (SUCCEEDED(AddFilter(middle, FriendlyName(moniker).c_str()))) {
      if (SUCCEEDED(TryFilterBetween(out, middle, in, depth))) {
        middle->Release();
        result = S_OK;
        break;
      }
      RemoveFilter(middle);
    }
    middle->Release();
  }
  for (IMoniker* moniker : monikers) moniker->Release();
  return result;
}

STDMETHODIMP CFilterGraph::Connect(IPin* out, IPin* in) {
  if (out == nullptr || in == nullptr) return E_POINTER;
  m_abort = false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  HRESULT hr = ConnectVia(out, in, 0);
  if (SUCCEEDED(hr)) return S_OK;
  // Both type refusals become VFW_E_CANNOT_CONNECT, while other failures, such as E_ABORT, pass
  // through unchanged.
  return hr == VFW_E_TYPE_NOT_ACCEPTED || hr == VFW_E_NO_ACCEPTABLE_TYPES ? VFW_E_CANNOT_CONNECT : hr;
}

// No free outputs gives S_OK, which is how a chain ends at a renderer. Of three outputs, three
// rendered give S_OK, one or two VFW_S_PARTIAL_RENDER, and none VFW_E_CANNOT_RENDER.
HRESULT CFilterGraph::RenderOutputs(IBaseFilter* filter, int depth) {
  std::vector<IPin*> outputs = FreePins(filter, PINDIR_OUTPUT);
  HRESULT result = S_OK;
  int rendered = 0;
  for (IPin* out : outputs) {
    if (SUCCEEDED(RenderFrom(out, depth))) {
      ++rendered;
    } else {
      result = VFW_S_PARTIAL_RENDER;
    }
  }
  bool none = !outputs.empty() && rendered == 0;
  ReleasePins(outputs);
  return none ? VFW_E_CANNOT_RENDER : result;
}

// Works like ConnectVia but has no target pin, so there is no direct attempt: each step hands a
// null `in` to TryFilterBetween, which renders the next filter's outputs through RenderOutputs and
// so comes back here one level deeper.
HRESULT CFilterGraph::RenderFrom(IPin* out, int depth) {
  if (m_abort) return E_ABORT;
  if (depth > kMaxDepth) return VFW_E_CANNOT_RENDER;
  IBaseFilter* from = OwnerOf(out);
  std::vector<IBaseFilter*> present;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const Entry& entry : m_filters) {
      if (entry.filter == from) continue;
      entry.filter->AddRef();
      present.push_back(entry.filter);
    }
  }
  for (IBaseFilter* next : present) {
    if (IsUpstreamOf(next, from)) continue;
    if (SUCCEEDED(TryFilterBetween(out, next, nullptr, depth))) {
      ReleaseAll(present);
      return S_OK;
    }
  }
  ReleaseAll(present);

  std::vector<IMoniker*> monikers = Candidates(out, false);
  HRESULT result = VFW_E_CANNOT_RENDER;
  for (IMoniker* moniker : monikers) {
    if (m_abort) break;
    IBaseFilter* next = nullptr;
    if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&next)))) continue;
    if (SUCCEEDED(AddFilter(next, FriendlyName(moniker).c_str()))) {
      if (SUCCEEDED(TryFilterBetween(out, next, nullptr, depth))) {
        next->Release();
        result = S_OK;
        break;
      }
      RemoveFilter(next);
    }
    next->Release();
  }
  for (IMoniker* moniker : monikers) moniker->Release();
  return result;
}

STDMETHODIMP CFilterGraph::Render(IPin* out) {
  if (out == nullptr) return E_POINTER;
  // Clears an abort left from an earlier call, which RenderFrom would otherwise answer with
  // E_ABORT.
  m_abort = false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  IPin* peer = nullptr;
  // Tested before the direction, so a connected input pin answers VFW_E_ALREADY_CONNECTED, not
  // VFW_E_INVALID_DIRECTION.
  if (SUCCEEDED(out->ConnectedTo(&peer)) && peer != nullptr) {
    peer->Release();
    return VFW_E_ALREADY_CONNECTED;
  }
  PIN_DIRECTION dir;
  if (FAILED(out->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
  return RenderFrom(out, 0);
}
