/*
 * Runs one demux thread between an input pin and the output pins. Connecting the input rebuilds
 * the outputs; pausing from the stopped state starts the thread, which seeks, announces a new
 * segment, demuxes until DemuxLoop reports the pass finished, queues end of stream and waits for a
 * seek or exit command. Packets find their pins through the track map, whose version number lets
 * the demux thread reuse earlier lookups without the lock. Stop begins a flush before it sends the
 * exit command and ends the flush once the thread has gone.
 */
#include "filter/splitter_filter.h"

#include <pthread.h>

#include <algorithm>

#include "filter/splitter_output_pin.h"
#include "parse/file_reader_interfaces.h"

CSplitterFilter::CSplitterFilter(LPCTSTR name, LPUNKNOWN outer, HRESULT* phr, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csStateLock, clsid, phr), CAMThread(phr) {
  if (phr != nullptr) *phr = S_OK;
  m_pInput = new CSplitterInputPin(u"Splitter input pin", this, &m_csStateLock, phr);
}

CSplitterFilter::~CSplitterFilter() {
  {
    CAutoLock lock(&m_csStateLock);
    if (ThreadExists()) {
      CallWorker(CMD_EXIT);
      Close();
    }
    m_pinMap.clear();
    ++m_pinMapVersion;
    DestroyRetiredPins();
  }
  for (CSplitterOutputPin* pin : m_outputs) delete pin;
  m_outputs.clear();
  delete m_pInput;
  if (m_pRetryControl != nullptr) m_pRetryControl->Release();
}

STDMETHODIMP CSplitterFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IFileSourceFilter) {
    // The file source serves only a filter without an input pin, which this
    // one never is: stored files come through the source filter instead.
    if (m_pInput != nullptr) return E_NOINTERFACE;
    return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  }
  if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  if (riid == IID_IAMOpenProgress) return GetInterface(static_cast<IAMOpenProgress*>(this), ppv);
  if (riid == IID_ISplitterBufferInfo) return GetInterface(static_cast<ISplitterBufferInfo*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CSplitterFilter::GetPinCount() {
  CAutoLock lock(&m_csStateLock);
  return static_cast<int>(m_outputs.size()) + (m_pInput != nullptr ? 1 : 0);
}

CBasePin* CSplitterFilter::GetPin(int n) {
  CAutoLock lock(&m_csStateLock);
  // Outputs come first and the input last: with 3 outputs, 0 to 2 are outputs and 3 is the input.
  int outputs = static_cast<int>(m_outputs.size());
  if (n >= 0 && n < outputs) {
    auto it = m_outputs.begin();
    std::advance(it, n);
    return *it;
  }
  if (n == outputs) return m_pInput;
  return nullptr;
}

// ------------------------------------------------------------ state changes

STDMETHODIMP CSplitterFilter::Pause() {
  CAutoLock lock(&m_csStateLock);
  m_runEvent.Set();
  FILTER_STATE before = m_State;
  HRESULT hr = CBaseFilter::Pause();
  if (FAILED(hr)) return hr;
  // A pause from the running state finds the thread already started, so one is created just on the
  // way out of the stopped state.
  if (before == State_Stopped) Create();
  return S_OK;
}

STDMETHODIMP CSplitterFilter::Run(REFERENCE_TIME start) {
  CAutoLock lock(&m_csStateLock);
  m_stopping = false;
  m_runEvent.Set();
  HRESULT hr = CBaseFilter::Run(start);
  return FAILED(hr) ? hr : S_OK;
}

STDMETHODIMP CSplitterFilter::Stop() {
  CAutoLock lock(&m_csStateLock);
  m_runEvent.Set();
  m_stopping = true;
  // Releases a demux thread that waits for room in a queue.
  DeliverBeginFlush();
  if (ThreadExists()) {
    // CallWorker blocks until the thread replies and Close until it ends, both under the state
    // lock, so the demux thread must not need that lock on its way out.
    CallWorker(CMD_EXIT);
    Close();
  }
  DeliverEndFlush();
  HRESULT hr = CBaseFilter::Stop();
  return FAILED(hr) ? hr : S_OK;
}

// ------------------------------------------------------------ demux thread

void CSplitterFilter::ServeCommandsWithoutDemux() {
  // Reached when DemuxInit failed. A sender blocks in CallWorker until it is answered, so the
  // thread stays to reply until it is told to exit.
  for (;;) {
    DWORD command = GetRequest();
    Reply(S_OK);
    if (command == CMD_EXIT) return;
  }
}

DWORD CSplitterFilter::ThreadProc() {
  pthread_setname_np(pthread_self(), "demux");
  if (m_pRetryControl != nullptr) m_pRetryControl->SetCancelEvent(GetRequestHandle());
  m_stopping = false;
  if (!DemuxInit()) {
    ServeCommandsWithoutDemux();
    return 0;
  }
  // The event resets itself after one wait and no flush precedes the first pass, so it is set here
  // to let that pass through the wait below.
  m_endFlush.Set();
  m_flushing = false;

  bool byCommand = false;
  for (;;) {
    m_priority = 0;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    m_currentStart = m_newStart;
    m_currentStop = m_newStop;
    DemuxSeek(m_currentStart);
    // The new positions have been read by now. The reply must precede the wait, or a sender that
    // ends the flush after its command would block here while this thread waits for that flush to
    // end.
    if (byCommand) Reply(S_OK);
    m_endFlush.Wait();

    // The pins connected at this point make up the pass; one connected later gets no packets until
    // the next pass.
    m_activePins.clear();
    for (CSplitterOutputPin* pin : m_outputs) {
      if (m_flushing) break;
      if (!pin->IsConnected()) continue;
      m_activePins.push_back(pin);
      pin->DeliverNewSegment(m_currentStart, m_currentStop, m_rate);
    }
    do {
      // When DemuxLoop returns false it runs again with this list empty, so the next packet of
      // each track is marked discontinuous once more.
      m_discontinuitySent.clear();
    } while (!DemuxLoop());
    for (CSplitterOutputPin* pin : m_activePins) pin->QueueEndOfStream();

    DWORD command = GetRequest();
    // Any other command leaves the loop, and its sender gets the reply after it.
    if (command != CMD_SEEK) break;
    byCommand = true;
  }
  Reply(S_OK);
  return 0;
}

// ------------------------------------------------------------ routing

HRESULT CSplitterFilter::DeliverPacket(CPacket* packet) {
  CSplitterOutputPin* pin = DemuxOutputPin(packet->m_trackNumber);
  if (pin == nullptr || !pin->IsConnected() ||
      std::find(m_activePins.begin(), m_activePins.end(), pin) == m_activePins.end()) {
    return E_FAIL;
  }
  DWORD track = packet->m_trackNumber;
  // Times become relative to the start of the pass: with a start of 50,000,000, a packet at
  // 70,000,000 goes out at 20,000,000, which is 2 s in 100 ns units. A packet without a time keeps
  // its marker value.
  if (packet->m_start != CPacket::INVALID_TIME) {
    REFERENCE_TIME start = m_currentStart;
    packet->m_start -= start;
    packet->m_stop -= start;
  }
  {
    CAutoLock lock(&m_csMediaTypes);
    auto it = m_pendingMediaTypes.find(track);
    // A type left by RenameOutputPin travels with the first packet of the new track and is then
    // forgotten.
    if (it != m_pendingMediaTypes.end()) {
      packet->SetMediaType(CreateMediaType(&it->second));
      m_pendingMediaTypes.erase(it);
    }
  }
  bool markedDiscontinuous = false;
  if (std::find(m_discontinuitySent.begin(), m_discontinuitySent.end(), track) == m_discontinuitySent.end()) {
    packet->m_discontinuity = TRUE;
    markedDiscontinuous = true;
  }
  HRESULT hr = pin->QueuePacket(packet);
  if (hr == S_OK) {
    // Recorded only after the queue took the packet, so the mark counts as sent just when it
    // really is.
    if (markedDiscontinuous) m_discontinuitySent.push_back(track);
    return S_OK;
  }
  // A pin that refuses a packet is out for the rest of the pass. While others remain, the packet
  // is deleted and the demux goes on with S_OK; a failure on the last pin goes back to the caller,
  // who still owns the packet.
  m_activePins.remove(pin);
  if (m_activePins.empty() && FAILED(hr)) return hr;
  delete packet;
  return m_activePins.empty() ? hr : S_OK;
}

void CSplitterFilter::WaitForQueueRoom(DWORD ms) {
  // Queues may hold fewer packets than a wake batch, with their delivery threads still asleep;
  // without this call nothing might drain them during the wait.
  WakeDeliveryThreads();
  m_waitingForRoom = true;
  m_queueTaken.Wait(ms);
  m_waitingForRoom = false;
}

void CSplitterFilter::WakeDeliveryThreads() {
  for (CSplitterOutputPin* pin : m_activePins) pin->WakeDeliveryThread();
}

bool CSplitterFilter::NeedsMoreData() {
  DWORD totalPackets = 0;
  DWORD totalBytes = 0;
  for (CSplitterOutputPin* pin : m_activePins) {
    int count = 0, size = 0;
    pin->QueueLevel(&count, &size);
    const DWORD packets = static_cast<DWORD>(count);
    const DWORD bytes = static_cast<DWORD>(size);
    // One pin below its minimum asks for more even when the totals exceed their maximum, so a full
    // video queue cannot starve audio. Caption and discontinuous pins are exempt from the minimum
    // but count in the totals.
    if (std::u16string_view(pin->Name()) != u"Caption" && !pin->IsDiscontinuous() &&
        (packets < m_limits.minPacketsPerPin || bytes < m_limits.minBytesPerPin)) {
      // With the file limits the thirds are 5 / 3 = 1 packet and 1024 / 3 = 341 bytes, so an empty
      // queue lowers the priority value to -1. It returns to 0 once the totals pass 66 packets or
      // 699050 bytes.
      if (m_priority != -1 && (packets < m_limits.minPacketsPerPin / 3 || bytes < m_limits.minBytesPerPin / 3)) {
        m_priority = -1;
      }
      return true;
    }
    totalPackets += packets;
    totalBytes += bytes;
  }
  if (m_priority != 0 && (totalPackets > (2 * m_limits.maxPackets) / 3 || totalBytes > (2 * m_limits.maxBytes) / 3)) {
    m_priority = 0;
  }
  return totalPackets < m_limits.maxPackets && totalBytes < m_limits.maxBytes;
}

void CSplitterFilter::DeliverBeginFlush() {
  // Set before the pins are told, so that ThreadProc stops announcing segments to further pins.
  m_flushing = true;
  for (CSplitterOutputPin* pin : m_outputs) pin->DeliverBeginFlush();
}

void CSplitterFilter::DeliverEndFlush() {
  for (CSplitterOutputPin* pin : m_outputs) pin->DeliverEndFlush();
  m_flushing = false;
  m_endFlush.Set();
}

// ------------------------------------------------------------ connections

HRESULT CSplitterFilter::CompleteConnect(PIN_DIRECTION direction, CBasePin* pin) {
  if (pin == nullptr) return E_POINTER;
  // The stream mode, set before the input connects, selects the limits.
  if (direction == PINDIR_INPUT) {
    IAsyncReader* reader = nullptr;
    HRESULT hr = m_pInput->GetAsyncReader(&reader);
    if (FAILED(hr)) return hr;
    // The old outputs belong to the previous stream. Deleting them fails unless the filter is
    // stopped, and the connection then fails too.
    hr = DeleteOutputs();
    if (SUCCEEDED(hr)) hr = CreateOutputs(reader);
    if (FAILED(hr)) {
      reader->Release();
      return hr;
    }
    if (m_pRetryControl != nullptr) {
      m_pRetryControl->Release();
      m_pRetryControl = nullptr;
    }
    // The reference gained here is held until the outputs are deleted or the filter is destroyed.
    // A reader without this interface leaves the pointer null, which ThreadProc checks.
    if (FAILED(reader->QueryInterface(IID_IReadRetryControl, reinterpret_cast<void**>(&m_pRetryControl)))) {
      m_pRetryControl = nullptr;
    }
    reader->Release();
    return S_OK;
  }
  if (direction == PINDIR_OUTPUT) {
    DestroyRetiredPins();
    return S_OK;
  }
  return E_UNEXPECTED;
}

HRESULT CSplitterFilter::BreakConnect(PIN_DIRECTION direction, CBasePin* pin) {
  if (pin == nullptr) return E_POINTER;
  if (direction == PINDIR_INPUT) {
    DeleteOutputs();
    return S_OK;
  }
  if (direction == PINDIR_OUTPUT) return S_OK;
  return E_UNEXPECTED;
}

void CSplitterFilter::DestroyRetiredPins() {
  for (CSplitterOutputPin* pin : m_retiredPins) delete pin;
  m_retiredPins.clear();
}

HRESULT CSplitterFilter::DeleteOutputs() {
  m_duration = 0;
  m_timeShiftSpan = 0;
  DestroyRetiredPins();
  {
    CAutoLock lock(&m_csStateLock);
    if (m_State != State_Stopped) return VFW_E_NOT_STOPPED;
    while (!m_outputs.empty()) {
      CSplitterOutputPin* pin = m_outputs.front();
      m_outputs.pop_front();
      IPin* peer = pin->GetConnected();
      if (peer != nullptr) peer->Disconnect();
      pin->Disconnect();
      // Kept for later deletion: DestroyRetiredPins frees it at the next output connection, the
      // next DeleteOutputs or the filter's destruction.
      m_retiredPins.push_back(pin);
    }
    IncrementPinVersion();
  }
  // RenameOutputPin takes these two locks in the same order; reversing it in one place could
  // deadlock.
  CAutoLock mapLock(&m_csPinMap);
  CAutoLock typeLock(&m_csMediaTypes);
  m_pinMap.clear();
  ++m_pinMapVersion;
  m_pendingMediaTypes.clear();
  if (m_pRetryControl != nullptr) {
    m_pRetryControl->Release();
    m_pRetryControl = nullptr;
  }
  return S_OK;
}

CSplitterOutputPin* CSplitterFilter::GetOutputPin(DWORD track) {
  CAutoLock lock(&m_csPinMap);
  auto it = m_pinMap.find(track);
  // Null means either an unknown track or one whose pin RemapOutputPin has moved away.
  return it == m_pinMap.end() ? nullptr : it->second;
}

CSplitterOutputPin* CSplitterFilter::DemuxOutputPin(DWORD track) {
  const unsigned version = m_pinMapVersion.load(std::memory_order_acquire);
  // Null answers are remembered too, so packets of a track without a pin also skip the lock. The
  // slots have no lock of their own and belong to the demux thread.
  for (const RememberedPin& remembered : m_rememberedPins) {
    if (remembered.version == version && remembered.track == track) return remembered.pin;
  }
  CAutoLock lock(&m_csPinMap);
  auto it = m_pinMap.find(track);
  CSplitterOutputPin* pin = it == m_pinMap.end() ? nullptr : it->second;
  // The older answer gives way; the version is the one the map has now.
  m_rememberedPins[1] = m_rememberedPins[0];
  m_rememberedPins[0] = RememberedPin{track, pin, m_pinMapVersion.load(std::memory_order_relaxed)};
  return pin;
}

HRESULT CSplitterFilter::AddOutputPin(DWORD track, CSplitterOutputPin* pin) {
  CAutoLock lock(&m_csPinMap);
  if (pin == nullptr) return E_INVALIDARG;
  m_pinMap[track] = pin;
  ++m_pinMapVersion;
  m_outputs.push_back(pin);
  IncrementPinVersion();
  return S_OK;
}

HRESULT CSplitterFilter::RenameOutputPin(DWORD fromTrack, DWORD toTrack, const AM_MEDIA_TYPE* mt) {
  CAutoLock lock(&m_csPinMap);
  auto it = m_pinMap.find(fromTrack);
  if (it == m_pinMap.end() || it->second == nullptr) return E_FAIL;
  CSplitterOutputPin* pin = it->second;
  IPin* peer = pin->GetConnected();
  // The peer is asked before the map changes, so a refusal leaves the old track feeding the pin.
  if (peer != nullptr && mt != nullptr && peer->QueryAccept(mt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  m_pinMap.erase(it);
  m_pinMap[toTrack] = pin;
  ++m_pinMapVersion;
  if (mt != nullptr) {
    CAutoLock typeLock(&m_csMediaTypes);
    // DeliverPacket attaches this type to the next packet it routes for the new track.
    m_pendingMediaTypes[toTrack] = *mt;
  }
  return S_OK;
}

HRESULT CSplitterFilter::RemapOutputPin(DWORD fromTrack, DWORD toTrack) {
  CAutoLock lock(&m_csPinMap);
  auto it = m_pinMap.find(fromTrack);
  if (it == m_pinMap.end() || it->second == nullptr) return S_FALSE;
  CSplitterOutputPin* pin = it->second;
  // The old track stays in the map with no pin, whereas RenameOutputPin erases it. No type is
  // checked or announced here, so the peer keeps the format it has.
  it->second = nullptr;
  m_pinMap[toTrack] = pin;
  ++m_pinMapVersion;
  return S_OK;
}
