/*
 * Records what a stream delivers so that a test can inspect it from another thread. The pin lets
 * the base class accept or reject each call, then passes it to the filter, which stores it under
 * m_recordLock and wakes waiters through m_changed. Two flags, a sample since the pause and a
 * pending end of stream, decide when a paused GetState is complete. Events and sample releases
 * happen outside m_recordLock, since they call into other objects.
 */
#include "testsink.h"

#include "kernel/clock.h"

CTestSinkInputPin::CTestSinkInputPin(CTestSink* sink, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(u"Test sink input", sink, lock, phr, u"In"), m_pSink(sink) {}

HRESULT CTestSinkInputPin::CheckMediaType(const CMediaType* pmt) {
  if (m_pSink->m_accepted == GUID_NULL || *pmt->Type() == m_pSink->m_accepted) return S_OK;
  // S_FALSE is no failure code, yet the base classes take anything but S_OK as a rejected type.
  return S_FALSE;
}

// Offers no types of its own, so the connection's type has to come from the other side.
HRESULT CTestSinkInputPin::GetMediaType(int, CMediaType*) { return VFW_S_NO_MORE_ITEMS; }

STDMETHODIMP CTestSinkInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  // While flushing, the base answers S_FALSE; such a sample is neither recorded nor held.
  if (hr != S_OK) return hr;
  return m_pSink->OnReceive(sample);
}

STDMETHODIMP CTestSinkInputPin::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  m_pSink->OnEndOfStream();
  return S_OK;
}

STDMETHODIMP CTestSinkInputPin::BeginFlush() {
  // The base goes first so that the pin already refuses samples when the held ones are released;
  // otherwise a late one could be held after that.
  CBaseInputPin::BeginFlush();
  m_pSink->OnBeginFlush();
  return S_OK;
}

STDMETHODIMP CTestSinkInputPin::EndFlush() {
  // The reverse order of BeginFlush: the sample flag is reset while the pin still refuses data, so
  // it can't wipe out the first sample after the flush.
  m_pSink->OnEndFlush();
  return CBaseInputPin::EndFlush();
}

STDMETHODIMP CTestSinkInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  m_pSink->OnNewSegment(start);
  return S_OK;
}

CTestSink::CTestSink(REFCLSID clsid, const GUID& accepted)
    : CBaseFilter(u"Test sink", nullptr, &m_filterLock, clsid), m_pin(this, &m_filterLock, nullptr),
      m_accepted(accepted) {}

CTestSink::~CTestSink() { ReleaseHeld(); }

STDMETHODIMP CTestSink::Stop() {
  // The state changes before the notification, so a GetState waiting on the pause wakes, sees it
  // is over and returns. Held samples stay held until ReleaseHeld, a flush or destruction.
  HRESULT hr = CBaseFilter::Stop();
  std::lock_guard<std::mutex> guard(m_recordLock);
  m_haveSampleSincePause = false;
  m_endOfStreamPending = false;
  m_changed.notify_all();
  return hr;
}

STDMETHODIMP CTestSink::Pause() {
  {
    std::lock_guard<std::mutex> guard(m_recordLock);
    // Cleared before the base activates the pin, as samples may arrive from then on. Going from
    // running to paused keeps the flag, so that pause completes at once.
    if (m_State == State_Stopped) m_haveSampleSincePause = false;
  }
  return CBaseFilter::Pause();
}

STDMETHODIMP CTestSink::Run(REFERENCE_TIME start) {
  HRESULT hr = CBaseFilter::Run(start);
  bool complete = false;
  {
    std::lock_guard<std::mutex> guard(m_recordLock);
    // Because the base has already switched to running, an end of stream either left this flag
    // earlier or sends EC_COMPLETE itself; clearing it here avoids a second event.
    complete = m_endOfStreamPending;
    m_endOfStreamPending = false;
  }
  // An end of stream that came while paused is reported once running.
  if (complete) NotifyEvent(EC_COMPLETE, S_OK, 0);
  return hr;
}

STDMETHODIMP CTestSink::GetState(DWORD msTimeout, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  std::unique_lock<std::mutex> guard(m_recordLock);
  *state = m_State;
  if (m_State != State_Paused) return S_OK;
  // INFINITE gets its own path, as adding it to the clock would give a finite deadline.
  uint64_t deadline = msTimeout == INFINITE ? UINT64_MAX : PelkoNow() + msTimeout;
  while (!m_haveSampleSincePause && !m_endOfStreamPending && m_State == State_Paused) {
    if (msTimeout == INFINITE) {
      m_changed.wait(guard);
    } else if (!PelkoWaitUntil(m_changed, guard, deadline)) {
      break;
    }
  }
  // Checks the conditions again, since a sample may have arrived just as the wait timed out.
  return (m_haveSampleSincePause || m_endOfStreamPending || m_State != State_Paused) ? S_OK
                                                                                    : VFW_S_STATE_INTERMEDIATE;
}

HRESULT CTestSink::OnReceive(IMediaSample* sample) {
  RecordedSample record;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  long length = sample->GetActualDataLength();
  // The bytes are copied because the allocator may reuse the buffer once the sample is released.
  record.bytes.assign(data, data + length);
  record.bufferSize = sample->GetSize();
  HRESULT timeResult = sample->GetTime(&record.start, &record.stop);
  // A sample with a start but no stop time also counts, as GetTime reports that with a success
  // code.
  record.hasTime = SUCCEEDED(timeResult);
  record.syncPoint = sample->IsSyncPoint() == S_OK;
  record.discontinuity = sample->IsDiscontinuity() == S_OK;
  record.preroll = sample->IsPreroll() == S_OK;
  AM_MEDIA_TYPE* pmt = nullptr;
  if (sample->GetMediaType(&pmt) == S_OK && pmt != nullptr) {
    record.hasMediaType = true;
    record.mediaType = *pmt;
    // GetMediaType allocated this copy for the caller, so it is freed here.
    DeleteMediaType(pmt);
  }
  std::lock_guard<std::mutex> guard(m_recordLock);
  m_samples.push_back(std::move(record));
  m_haveSampleSincePause = true;
  if (m_mode == Mode::Hold) {
    // The extra reference keeps the buffer from its allocator; once all buffers are held, a source
    // asking for another one blocks.
    sample->AddRef();
    m_held.push_back(sample);
  }
  m_changed.notify_all();
  // A refused sample has still been recorded and counted by this point.
  return m_mode == Mode::Refuse ? m_refusal : S_OK;
}

void CTestSink::OnEndOfStream() {
  bool running = false;
  {
    std::lock_guard<std::mutex> guard(m_recordLock);
    ++m_endOfStreams;
    running = m_State == State_Running;
    // Not running yet: Run sends the event later, and a paused GetState counts as complete
    // meanwhile.
    if (!running) m_endOfStreamPending = true;
    m_changed.notify_all();
  }
  if (running) NotifyEvent(EC_COMPLETE, S_OK, 0);
}

void CTestSink::OnBeginFlush() {
  {
    std::lock_guard<std::mutex> guard(m_recordLock);
    ++m_flushes;
    // The pending end belonged to the data being flushed, so Run must not report it.
    m_endOfStreamPending = false;
    m_changed.notify_all();
  }
  // A flush hands held samples back, as a renderer drops the frame it shows.
  ReleaseHeld();
}

void CTestSink::OnEndFlush() {
  std::lock_guard<std::mutex> guard(m_recordLock);
  // After a flush a paused renderer waits for a new sample again.
  m_haveSampleSincePause = false;
}

void CTestSink::OnNewSegment(REFERENCE_TIME start) {
  std::lock_guard<std::mutex> guard(m_recordLock);
  m_segments.push_back(start);
}

void CTestSink::SetMode(Mode mode, HRESULT refusal) {
  std::lock_guard<std::mutex> guard(m_recordLock);
  m_mode = mode;
  m_refusal = refusal;
}

void CTestSink::ReleaseHeld() {
  std::vector<IMediaSample*> held;
  {
    std::lock_guard<std::mutex> guard(m_recordLock);
    // Swapping under the lock gives each reference to one caller only, so none is released twice.
    held.swap(m_held);
  }
  for (IMediaSample* sample : held) sample->Release();
}

size_t CTestSink::HeldCount() {
  std::lock_guard<std::mutex> guard(m_recordLock);
  return m_held.size();
}

std::vector<RecordedSample> CTestSink::Samples() {
  std::lock_guard<std::mutex> guard(m_recordLock);
  return m_samples;
}

size_t CTestSink::SampleCount() {
  std::lock_guard<std::mutex> guard(m_recordLock);
  return m_samples.size();
}

bool CTestSink::WaitForSamples(size_t count, DWORD msTimeout) {
  std::unique_lock<std::mutex> guard(m_recordLock);
  // Fixed once, so wake-ups for other changes don't extend the wait. The count runs from the last
  // ClearRecord, not from this call.
  uint64_t deadline = PelkoNow() + msTimeout;
  while (m_samples.size() < count) {
    if (!PelkoWaitUntil(m_changed, guard, deadline) && m_samples.size() < count) return false;
  }
  return true;
}

int CTestSink::EndOfStreamCount() {
  std::lock_guard<std::mutex> guard(m_recordLock);
  return m_endOfStreams;
}

int CTestSink::FlushCount() {
  std::lock_guard<std::mutex> guard(m_recordLock);
  return m_flushes;
}

std::vector<REFERENCE_TIME> CTestSink::Segments() {
  std::lock_guard<std::mutex> guard(m_recordLock);
  return m_segments;
}

// Empties the record only: the mode, held samples and the flags behind GetState stay as they are,
// so it can be called in mid-stream.
void CTestSink::ClearRecord() {
  std::lock_guard<std::mutex> guard(m_recordLock);
  m_samples.clear();
  m_segments.clear();
  m_endOfStreams = 0;
  m_flushes = 0;
}
