// IMediaSeeking of the graph: asks the seeking of every rendered stream (the
// renderer's, or the pin upstream of it); a seek pauses a running graph,
// moves every stream and starts stream time again from 0.
#include <algorithm>

#include "dshow/fgraph.h"
#include "dshow/vfwmsgs.h"

namespace {

constexpr REFERENCE_TIME kRunLatency = 10 * 10000;

void ReleaseSeeking(std::vector<IMediaSeeking*>& all) {
  for (IMediaSeeking* seeking : all) seeking->Release();
  all.clear();
}

}  // namespace

std::vector<IMediaSeeking*> CFilterGraph::RenderedSeeking() {
  std::vector<IMediaSeeking*> result;
  std::vector<IBaseFilter*> renderers = Renderers();
  for (IBaseFilter* filter : renderers) {
    IMediaSeeking* seeking = nullptr;
    if (SUCCEEDED(filter->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)))) {
      result.push_back(seeking);
      continue;
    }
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins))) continue;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
      IPin* peer = nullptr;
      PIN_DIRECTION dir;
      if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_INPUT && SUCCEEDED(pin->ConnectedTo(&peer)) &&
          peer != nullptr) {
        if (SUCCEEDED(peer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)))) {
          result.push_back(seeking);
        }
        peer->Release();
      }
      pin->Release();
    }
    pins->Release();
  }
  ReleaseAll(renderers);
  return result;
}

// The answer of the first stream that answers.
#define FIRST_SEEKING(call)                                      \
  std::vector<IMediaSeeking*> all = RenderedSeeking();           \
  HRESULT hr = E_NOTIMPL;                                        \
  for (IMediaSeeking* seeking : all) {                           \
    hr = seeking->call;                                          \
    if (SUCCEEDED(hr)) break;                                    \
  }                                                              \
  ReleaseSeeking(all);                                           \
  return hr

// Applied to every stream: the first failure, else success.
#define EVERY_SEEKING(call)                                      \
  std::vector<IMediaSeeking*> all = RenderedSeeking();           \
  if (all.empty()) return E_NOTIMPL;                             \
  HRESULT result = S_OK;                                         \
  for (IMediaSeeking* seeking : all) {                           \
    HRESULT hr = seeking->call;                                  \
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;            \
  }                                                              \
  ReleaseSeeking(all);                                           \
  return result

STDMETHODIMP CFilterGraph::GetCapabilities(DWORD* capabilities) {
  if (capabilities == nullptr) return E_POINTER;
  std::vector<IMediaSeeking*> all = RenderedSeeking();
  if (all.empty()) return E_NOTIMPL;
  DWORD common = 0xFFFFFFFF;
  for (IMediaSeeking* seeking : all) {
    DWORD caps = 0;
    if (SUCCEEDED(seeking->GetCapabilities(&caps))) common &= caps;
  }
  ReleaseSeeking(all);
  *capabilities = common;
  return S_OK;
}

STDMETHODIMP CFilterGraph::CheckCapabilities(DWORD* capabilities) {
  if (capabilities == nullptr) return E_POINTER;
  DWORD have = 0;
  HRESULT hr = GetCapabilities(&have);
  if (FAILED(hr)) return hr;
  DWORD wanted = *capabilities;
  *capabilities &= have;
  if (*capabilities == wanted) return S_OK;
  return *capabilities != 0 ? S_FALSE : E_FAIL;
}

STDMETHODIMP CFilterGraph::IsFormatSupported(const GUID* format) { EVERY_SEEKING(IsFormatSupported(format)); }
STDMETHODIMP CFilterGraph::QueryPreferredFormat(GUID* format) { FIRST_SEEKING(QueryPreferredFormat(format)); }
STDMETHODIMP CFilterGraph::GetTimeFormat(GUID* format) { FIRST_SEEKING(GetTimeFormat(format)); }
STDMETHODIMP CFilterGraph::IsUsingTimeFormat(const GUID* format) { FIRST_SEEKING(IsUsingTimeFormat(format)); }
STDMETHODIMP CFilterGraph::SetTimeFormat(const GUID* format) { EVERY_SEEKING(SetTimeFormat(format)); }
STDMETHODIMP CFilterGraph::GetCurrentPosition(LONGLONG* current) { FIRST_SEEKING(GetCurrentPosition(current)); }
STDMETHODIMP CFilterGraph::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                             const GUID* sourceFormat) {
  FIRST_SEEKING(ConvertTimeFormat(target, targetFormat, source, sourceFormat));
}
STDMETHODIMP CFilterGraph::GetPositions(LONGLONG* current, LONGLONG* stop) { FIRST_SEEKING(GetPositions(current, stop)); }
STDMETHODIMP CFilterGraph::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  FIRST_SEEKING(GetAvailable(earliest, latest));
}
STDMETHODIMP CFilterGraph::SetRate(double rate) { EVERY_SEEKING(SetRate(rate)); }
STDMETHODIMP CFilterGraph::GetRate(double* rate) { FIRST_SEEKING(GetRate(rate)); }
STDMETHODIMP CFilterGraph::GetPreroll(LONGLONG* preroll) { FIRST_SEEKING(GetPreroll(preroll)); }

// The longest stream decides.
STDMETHODIMP CFilterGraph::GetDuration(LONGLONG* duration) {
  if (duration == nullptr) return E_POINTER;
  std::vector<IMediaSeeking*> all = RenderedSeeking();
  HRESULT hr = E_NOTIMPL;
  LONGLONG longest = 0;
  for (IMediaSeeking* seeking : all) {
    LONGLONG value = 0;
    if (SUCCEEDED(seeking->GetDuration(&value))) {
      longest = std::max(longest, value);
      hr = S_OK;
    }
  }
  ReleaseSeeking(all);
  if (SUCCEEDED(hr)) *duration = longest;
  return hr;
}

STDMETHODIMP CFilterGraph::GetStopPosition(LONGLONG* stop) {
  if (stop == nullptr) return E_POINTER;
  std::vector<IMediaSeeking*> all = RenderedSeeking();
  HRESULT hr = E_NOTIMPL;
  LONGLONG latest = 0;
  for (IMediaSeeking* seeking : all) {
    LONGLONG value = 0;
    if (SUCCEEDED(seeking->GetStopPosition(&value))) {
      latest = std::max(latest, value);
      hr = S_OK;
    }
  }
  ReleaseSeeking(all);
  if (SUCCEEDED(hr)) *stop = latest;
  return hr;
}

STDMETHODIMP CFilterGraph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  bool moves = (currentFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning;
  FILTER_STATE state = m_state;
  if (moves && state == State_Running) {
    StopPauseWatcher();
    PauseFilters();
  }
  std::vector<IMediaSeeking*> all = RenderedSeeking();
  HRESULT result = all.empty() ? E_NOTIMPL : S_OK;
  for (IMediaSeeking* seeking : all) {
    HRESULT hr = seeking->SetPositions(current, currentFlags, stop, stopFlags);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  ReleaseSeeking(all);
  if (moves && state != State_Stopped) {
    // A new segment: stream time restarts and every renderer must finish again.
    ResetCompletion();
    m_pausedAt = 0;
    m_steppedTo = -1;
    if (state == State_Running) {
      m_start = ClockTime() + kRunLatency;
      RunFilters(m_start);
    }
  }
  return result;
}

#undef FIRST_SEEKING
#undef EVERY_SEEKING
