// IMediaSeeking of the graph: asks the seeking of every rendered stream (the
// renderer's, or the pin upstream of it); a seek pauses a running graph,
// moves every stream, lets the renderers take their first sample and starts
// stream time again from 0. The current
// position is the graph's own: the last seek's start plus the stream time
// played since, at the rate (a source knows only how far it has delivered,
// which runs seconds ahead of what is shown and heard).
#include <algorithm>

#include "dshow/fgraph.h"
#include "dshow/vfwmsgs.h"

namespace {

constexpr REFERENCE_TIME kRunLatency = 10 * 10000;
// How long a seek while running waits for the renderers to hold a sample.
constexpr DWORD kSeekCueMs = 2000;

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
REFERENCE_TIME CFilterGraph::StreamTimeNow() {
  switch (m_state.load()) {
    case State_Running:
      return std::max<REFERENCE_TIME>(ClockTime() - m_start, 0);
    case State_Paused: {
      const REFERENCE_TIME stepped = m_steppedTo.load();
      return stepped >= 0 ? stepped : m_pausedAt;
    }
    default:
      return 0;
  }
}

REFERENCE_TIME CFilterGraph::MediaPosition() {
  const REFERENCE_TIME played = std::max<REFERENCE_TIME>(StreamTimeNow() - m_segmentStreamTime, 0);
  REFERENCE_TIME position = m_segmentStart + static_cast<REFERENCE_TIME>(static_cast<double>(played) * m_rate);
  LONGLONG stop = 0;
  if (SUCCEEDED(GetStopPosition(&stop)) && stop > m_segmentStart) position = std::min<REFERENCE_TIME>(position, stop);
  return position;
}

STDMETHODIMP CFilterGraph::GetCurrentPosition(LONGLONG* current) {
  if (current == nullptr) return E_POINTER;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<IMediaSeeking*> all = RenderedSeeking();
  const bool seekable = !all.empty();
  ReleaseSeeking(all);
  if (!seekable) return E_NOTIMPL;
  *current = MediaPosition();
  return S_OK;
}
STDMETHODIMP CFilterGraph::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                             const GUID* sourceFormat) {
  FIRST_SEEKING(ConvertTimeFormat(target, targetFormat, source, sourceFormat));
}
STDMETHODIMP CFilterGraph::GetPositions(LONGLONG* current, LONGLONG* stop) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  LONGLONG ignored = 0;
  LONGLONG* streamCurrent = current != nullptr ? current : &ignored;
  std::vector<IMediaSeeking*> all = RenderedSeeking();
  HRESULT hr = E_NOTIMPL;
  for (IMediaSeeking* seeking : all) {
    hr = seeking->GetPositions(streamCurrent, stop);
    if (SUCCEEDED(hr)) break;
  }
  ReleaseSeeking(all);
  if (SUCCEEDED(hr) && current != nullptr) *current = MediaPosition();
  return hr;
}
STDMETHODIMP CFilterGraph::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  FIRST_SEEKING(GetAvailable(earliest, latest));
}
STDMETHODIMP CFilterGraph::SetRate(double rate) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const REFERENCE_TIME position = MediaPosition();
  const REFERENCE_TIME streamTime = StreamTimeNow();
  std::vector<IMediaSeeking*> all = RenderedSeeking();
  if (all.empty()) return E_NOTIMPL;
  HRESULT result = S_OK;
  for (IMediaSeeking* seeking : all) {
    HRESULT hr = seeking->SetRate(rate);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  ReleaseSeeking(all);
  if (SUCCEEDED(result)) {
    // The position goes on from here at the new rate.
    m_segmentStart = position;
    m_segmentStreamTime = streamTime;
    m_rate = rate;
  }
  return result;
}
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
  const DWORD positioning = currentFlags & AM_SEEKING_PositioningBitsMask;
  bool moves = positioning != AM_SEEKING_NoPositioning && current != nullptr;
  // A relative seek is made absolute here: the streams know only how far
  // they have delivered, not what is being shown.
  REFERENCE_TIME target = 0;
  if (moves) {
    target = positioning == AM_SEEKING_AbsolutePositioning ? *current
                                                           : std::max<REFERENCE_TIME>(MediaPosition() + *current, 0);
    current = &target;
    currentFlags = (currentFlags & ~AM_SEEKING_PositioningBitsMask) | AM_SEEKING_AbsolutePositioning;
  }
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
  if (moves && SUCCEEDED(result)) {
    m_segmentStart = std::max<REFERENCE_TIME>(target, 0);
    m_segmentStreamTime = 0;
  }
  if (moves && state != State_Stopped) {
    // A new segment: stream time restarts and every renderer must finish again.
    ResetCompletion();
    m_pausedAt = 0;
    m_steppedTo = -1;
    if (state == State_Running) {
      // Run again once every renderer holds its first sample of the new
      // position: the frames before the target take time to decode, and
      // stream time started at once would find the first frames late.
      std::vector<IBaseFilter*> filters = Snapshot();
      FiltersState(filters, kSeekCueMs);
      ReleaseAll(filters);
      m_start = ClockTime() + kRunLatency;
      RunFilters(m_start);
    }
  }
  return result;
}

#undef FIRST_SEEKING
#undef EVERY_SEEKING
