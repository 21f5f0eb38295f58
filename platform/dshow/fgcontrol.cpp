// Run, pause and stop of the whole graph; the clock; events and completion.
#include <algorithm>

#include "dshow/evcode.h"
#include "dshow/fgraph.h"
#include "dshow/uuids.h"
#include "dshow/vfwmsgs.h"
#include "kernel/kernel.h"

namespace {

// Time between Run and the first sample due, so that every filter is running by then.
constexpr REFERENCE_TIME kRunLatency = 10 * 10000;
// Bounds one round of the watcher's wait, so joining that thread takes about this long and not
// until the pause completes.
constexpr DWORD kWatchSliceMs = 10;

}  // namespace

// Takes a reference on each filter so that callers can wait on them after m_lock is let go. The
// caller must pass the result to ReleaseAll.
std::vector<IBaseFilter*> CFilterGraph::Snapshot() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<IBaseFilter*> filters;
  for (const Entry& entry : m_filters) {
    entry.filter->AddRef();
    filters.push_back(entry.filter);
  }
  return filters;
}

// Answers in 100 ns units. Without a working clock it falls back to PelkoNowNs: 5000000 ns divided
// by 100 gives 50000 units, which is 5 ms.
REFERENCE_TIME CFilterGraph::ClockTime() {
  REFERENCE_TIME now = 0;
  if (m_clock != nullptr && SUCCEEDED(m_clock->GetTime(&now))) return now;
  return static_cast<REFERENCE_TIME>(PelkoNowNs() / 100);
}

HRESULT CFilterGraph::DistributeClock() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  HRESULT result = S_OK;
  // A filter that refuses the clock does not keep it from the rest; the first failure becomes the
  // result.
  for (const Entry& entry : m_filters) {
    HRESULT hr = entry.filter->SetSyncSource(m_clock);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}

// A renderer's clock wins (it runs at the pace of the device); otherwise any
// filter's; otherwise the system clock.
STDMETHODIMP CFilterGraph::SetDefaultSyncSource() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  IReferenceClock* chosen = nullptr;
  std::vector<IBaseFilter*> renderers = Renderers();
  for (IBaseFilter* filter : renderers) {
    if (SUCCEEDED(filter->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&chosen)))) break;
  }
  // The chosen clock has its own reference from QueryInterface, so the renderers can go now.
  ReleaseAll(renderers);
  if (chosen == nullptr) {
    for (const Entry& entry : m_filters) {
      if (SUCCEEDED(entry.filter->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&chosen)))) break;
    }
  }
  if (chosen == nullptr) {
    HRESULT hr = CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                                  reinterpret_cast<void**>(&chosen));
    if (FAILED(hr)) return hr;
  }
  // The old clock is released only with a new one in hand, so a failed CoCreateInstance leaves it
  // in use. m_clock takes over the reference held by chosen.
  if (m_clock != nullptr) m_clock->Release();
  m_clock = chosen;
  m_clockChosen = true;
  return DistributeClock();
}

// Stops at the first failure and leaves the filters before it paused; Pause and Run answer that by
// calling Stop.
HRESULT CFilterGraph::PauseFilters() {
  std::vector<IBaseFilter*> order = DownstreamFirst();
  HRESULT result = S_OK;
  for (IBaseFilter* filter : order) {
    HRESULT hr = filter->Pause();
    if (FAILED(hr)) {
      result = hr;
      break;
    }
  }
  ReleaseAll(order);
  return result;
}

// Gives the same start time to each filter, which keeps their stream times in step. After a
// failure some filters are already running, so Run has to call Stop.
HRESULT CFilterGraph::RunFilters(REFERENCE_TIME start) {
  std::vector<IBaseFilter*> order = DownstreamFirst();
  HRESULT result = S_OK;
  for (IBaseFilter* filter : order) {
    HRESULT hr = filter->Run(start);
    if (FAILED(hr)) {
      result = hr;
      break;
    }
  }
  ReleaseAll(order);
  return result;
}

// S_OK when every filter finished its transition, VFW_S_STATE_INTERMEDIATE
// while one (a renderer without a sample) has not, VFW_S_CANT_CUE when a live
// source cannot deliver while paused.
HRESULT CFilterGraph::FiltersState(const std::vector<IBaseFilter*>& filters, DWORD msTimeout) {
  bool intermediate = false;
  bool cantCue = false;
  // The time-out covers the whole list, not each filter: of 100 ms, a first filter that takes 70
  // leaves 30 for the second. Past the deadline the remaining filters are only polled with 0.
  uint64_t deadline = msTimeout == INFINITE ? 0 : PelkoNow() + msTimeout;
  for (IBaseFilter* filter : filters) {
    DWORD remaining = INFINITE;
    if (msTimeout != INFINITE) {
      uint64_t now = PelkoNow();
      remaining = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    }
    FILTER_STATE state;
    HRESULT hr = filter->GetState(remaining, &state);
    if (FAILED(hr)) return hr;
    if (hr == VFW_S_STATE_INTERMEDIATE) intermediate = true;
    if (hr == VFW_S_CANT_CUE) cantCue = true;
  }
  // VFW_S_CANT_CUE outranks the intermediate state, because waiting longer would not bring a
  // sample from such a source.
  if (cantCue) return VFW_S_CANT_CUE;
  return intermediate ? VFW_S_STATE_INTERMEDIATE : S_OK;
}

// Pause, Run and Stop call this with m_lock held, so the watcher thread must not take that lock,
// or the join would never return. The flag is cleared afterwards for the next watcher.
void CFilterGraph::StopPauseWatcher() {
  m_stopWatcher = true;
  if (m_pauseWatcher.joinable()) m_pauseWatcher.join();
  m_stopWatcher = false;
}

// Waits, off the caller's thread, for the pause to complete, then queues EC_PAUSED.
void CFilterGraph::StartPauseWatcher() {
  std::vector<IBaseFilter*> filters = Snapshot();
  // Any earlier watcher must have been joined by now: assigning to a std::thread that is still
  // joinable ends the process. The lambda owns the snapshot's references and releases them when
  // its loop ends.
  m_pauseWatcher = std::thread([this, filters]() mutable {
    while (!m_stopWatcher) {
      HRESULT hr = FiltersState(filters, kWatchSliceMs);
      if (hr == VFW_S_STATE_INTERMEDIATE) continue;
      // The flag is read again because a stop may have come during the wait. VFW_S_CANT_CUE is a
      // success code and is reported as S_OK.
      if (!m_stopWatcher) m_events.Deliver(EC_PAUSED, SUCCEEDED(hr) ? S_OK : hr, 0);
      break;
    }
    ReleaseAll(filters);
  });
}

// Arms Notify for a new playback. The set gets plain pointers whose references are released below;
// they serve only to recognise the sender.
void CFilterGraph::ResetCompletion() {
  std::vector<IBaseFilter*> renderers = Renderers();
  std::lock_guard<std::mutex> guard(m_completionLock);
  m_pendingRenderers.clear();
  for (IBaseFilter* filter : renderers) m_pendingRenderers.insert(filter);
  m_completionReported = false;
  m_completionResult = S_OK;
  ReleaseAll(renderers);
}

STDMETHODIMP CFilterGraph::Pause() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  StopPauseWatcher();
  if (m_state == State_Stopped) {
    if (!m_clockChosen) SetDefaultSyncSource();
    ResetCompletion();
    m_pausedAt = 0;
  } else if (m_state == State_Running) {
    // Keeps the stream time reached: a clock of 55100000 less a start of 30100000 gives 25000000,
    // or 2.5 s.
    m_pausedAt = ClockTime() - m_start;
  }
  HRESULT hr = PauseFilters();
  if (FAILED(hr)) {
    // Stop takes m_lock again, which the recursive mutex allows. Its own result is dropped in
    // favour of the failure that led here.
    Stop();
    return hr;
  }
  m_state = State_Paused;
  std::vector<IBaseFilter*> filters = Snapshot();
  hr = FiltersState(filters, 0);
  ReleaseAll(filters);
  // S_FALSE tells the caller that the pause is still under way; the watcher queues EC_PAUSED
  // later. Otherwise the event is queued at once.
  if (hr == VFW_S_STATE_INTERMEDIATE) {
    StartPauseWatcher();
    return S_FALSE;
  }
  m_events.Deliver(EC_PAUSED, S_OK, 0);
  return S_OK;
}

STDMETHODIMP CFilterGraph::Run() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  StopPauseWatcher();
  if (m_state == State_Running) return S_OK;
  if (m_state == State_Stopped) {
    if (!m_clockChosen) SetDefaultSyncSource();
    ResetCompletion();
    m_pausedAt = 0;
    // A stopped graph passes through pause first, but Run does not wait for it to complete and
    // queues no EC_PAUSED.
    HRESULT hr = PauseFilters();
    if (FAILED(hr)) {
      Stop();
      return hr;
    }
    m_state = State_Paused;
  }
  // Stream time goes on from where the pause held it, or from the frame a step showed.
  REFERENCE_TIME stepped = m_steppedTo.exchange(-1);
  if (stepped >= 0) m_pausedAt = stepped;
  // With the clock at 50000000 and a pause at 20000000, the start is 30100000. Stream time
  // 20000000 then falls at clock 50100000, 10 ms from now.
  m_start = ClockTime() + kRunLatency - m_pausedAt;
  HRESULT hr = RunFilters(m_start);
  if (FAILED(hr)) {
    Stop();
    return hr;
  }
  m_state = State_Running;
  return S_OK;
}

STDMETHODIMP CFilterGraph::Stop() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  StopPauseWatcher();
  std::vector<IBaseFilter*> order = DownstreamFirst();
  HRESULT result = S_OK;
  // Goes on past a filter that fails, so that one refusal does not leave the others running.
  for (IBaseFilter* filter : order) {
    HRESULT hr = filter->Stop();
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  ReleaseAll(order);
  m_state = State_Stopped;
  m_pausedAt = 0;
  // -1 means that no step is remembered; without this the next Run would begin at an old frame.
  m_steppedTo = -1;
  m_segmentStreamTime = 0;
  return result;
}

STDMETHODIMP CFilterGraph::StopWhenReady() {
  HRESULT hr = Pause();
  if (FAILED(hr)) return hr;
  std::vector<IBaseFilter*> filters = Snapshot();
  // Waits without m_lock and without limit until the filters have cued, so a video renderer can
  // show its frame before the stop.
  FiltersState(filters, INFINITE);
  ReleaseAll(filters);
  return Stop();
}

STDMETHODIMP CFilterGraph::GetState(LONG msTimeout, OAFilterState* state) {
  if (state == nullptr) return E_POINTER;
  FILTER_STATE current = m_state;
  *state = current;
  // A stopped graph answers at once. Otherwise the state is already written, and the HRESULT tells
  // whether the filters have reached it.
  if (current == State_Stopped) return S_OK;
  std::vector<IBaseFilter*> filters = Snapshot();
  HRESULT hr = FiltersState(filters, msTimeout < 0 ? INFINITE : static_cast<DWORD>(msTimeout));
  ReleaseAll(filters);
  return hr;
}

STDMETHODIMP CFilterGraph::RenderFile(BSTR) { return E_NOTIMPL; }
STDMETHODIMP CFilterGraph::AddSourceFilter(BSTR, IDispatch**) { return E_NOTIMPL; }

// ------------------------------------------------------------------ events

STDMETHODIMP CFilterGraph::Notify(long eventCode, LONG_PTR param1, LONG_PTR param2) {
  // A video renderer's completed step carries the shown frame's start.
  if (eventCode == EC_STEP_COMPLETE && param1 == FALSE && m_state == State_Paused) m_steppedTo = param2;
  if (eventCode == EC_COMPLETE) {
    std::lock_guard<std::mutex> guard(m_completionLock);
    if (m_defaultCompletion) {
      // One EC_COMPLETE for the application, once every renderer has finished.
      auto* filter = reinterpret_cast<IBaseFilter*>(param2);
      // A renderer that is not pending, or reports twice, is swallowed here. If one of two
      // renderers ends with E_FAIL, the single EC_COMPLETE carries E_FAIL whichever finishes last.
      if (m_pendingRenderers.erase(filter) == 0) return S_OK;
      if (FAILED(static_cast<HRESULT>(param1))) m_completionResult = static_cast<HRESULT>(param1);
      if (m_pendingRenderers.empty() && !m_completionReported) {
        m_completionReported = true;
        m_events.Deliver(EC_COMPLETE, m_completionResult, 0);
      }
      return S_OK;
    }
  }
  // With default handling cancelled, each renderer's own EC_COMPLETE also reaches the application
  // here.
  m_events.Deliver(eventCode, param1, param2);
  return S_OK;
}

// The queue keeps ownership of the handle and closes it in its destructor, so the caller must not.
STDMETHODIMP CFilterGraph::GetEventHandle(OAEVENT* event) {
  if (event == nullptr) return E_POINTER;
  *event = reinterpret_cast<OAEVENT>(m_events.Handle());
  return S_OK;
}

STDMETHODIMP CFilterGraph::GetEvent(long* eventCode, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) {
  return m_events.Get(eventCode, param1, param2, msTimeout);
}

// Takes events off the same queue as GetEvent, so those that arrive before the ending one are
// freed and lost to other readers. A negative time-out waits for ever.
STDMETHODIMP CFilterGraph::WaitForCompletion(long msTimeout, long* eventCode) {
  if (eventCode == nullptr) return E_POINTER;
  *eventCode = 0;
  if (m_state != State_Running) return VFW_E_WRONG_STATE;
  uint64_t deadline = msTimeout < 0 ? 0 : PelkoNow() + static_cast<uint64_t>(msTimeout);
  for (;;) {
    long remaining = -1;
    if (msTimeout >= 0) {
      uint64_t now = PelkoNow();
      remaining = now >= deadline ? 0 : static_cast<long>(deadline - now);
    }
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    if (FAILED(m_events.Get(&code, &p1, &p2, remaining))) return E_ABORT;
    CGraphEventQueue::FreeParams(code, p1, p2);
    if (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT) {
      *eventCode = code;
      return S_OK;
    }
  }
}

// EC_COMPLETE is the one code with default handling in Notify, so other codes are refused.
STDMETHODIMP CFilterGraph::CancelDefaultHandling(long eventCode) {
  if (eventCode != EC_COMPLETE) return E_INVALIDARG;
  std::lock_guard<std::mutex> guard(m_completionLock);
  m_defaultCompletion = false;
  return S_OK;
}

STDMETHODIMP CFilterGraph::RestoreDefaultHandling(long eventCode) {
  if (eventCode != EC_COMPLETE) return E_INVALIDARG;
  std::lock_guard<std::mutex> guard(m_completionLock);
  m_defaultCompletion = true;
  return S_OK;
}

STDMETHODIMP CFilterGraph::FreeEventParams(long eventCode, LONG_PTR param1, LONG_PTR param2) {
  return CGraphEventQueue::FreeParams(eventCode, param1, param2);
}

STDMETHODIMP CFilterGraph::SetNotifyWindow(OAHWND hwnd, long message, LONG_PTR instanceData) {
  m_events.SetNotifyWindow(hwnd, message, instanceData);
  return S_OK;
}

// The flag silences only the window message; events are still queued and the handle still
// signalled.
STDMETHODIMP CFilterGraph::SetNotifyFlags(long noNotifyFlags) {
  if (noNotifyFlags != 0 && noNotifyFlags != AM_MEDIAEVENT_NONOTIFY) return E_INVALIDARG;
  m_events.SetNotifyFlags(noNotifyFlags);
  return S_OK;
}

STDMETHODIMP CFilterGraph::GetNotifyFlags(long* noNotifyFlags) {
  if (noNotifyFlags == nullptr) return E_POINTER;
  *noNotifyFlags = m_events.GetNotifyFlags();
  return S_OK;
}
