/*
 * Pushes a fixed number of generated or payload frames from a worker thread and supports seeking
 * in media time. Active commits the allocator and starts the thread, ThreadProc delivers frames
 * until the end of stream, and Inactive stops it. Commands pass through CallWorker, which waits
 * for the worker's Reply. m_frame is the next frame to send; SetPositions moves it only while the
 * worker is held or does not exist, and sample times count from m_segmentFrame.
 */
#include "testpushsource.h"

#include <algorithm>
#include <cstring>

CTestPushSource::CTestPushSource(const CMediaType& type, long sampleBytes, LONGLONG frames, REFERENCE_TIME frameTime,
                                 long bufferCount, int syncEvery)
    : CBaseFilter(u"Test push source", nullptr, &m_lock, GUID_NULL),
      m_type(type),
      m_sampleBytes(sampleBytes),
      m_frames(frames),
      m_frameTime(frameTime),
      m_bufferCount(bufferCount),
      m_syncEvery(syncEvery),
      m_pin(this, &m_lock, nullptr) {}

// Reads m_sampleBytes from the source while the source is still being built, so the source has to
// initialise its m_pin after that field.
CTestPushPin::CTestPushPin(CTestPushSource* source, CCritSec* lock, HRESULT* phr)
    : CBaseOutputPin(u"Test push pin", source, lock, phr, u"Out"),
      CAMThread(phr),
      m_pSource(source),
      m_sampleBytes(source->m_sampleBytes) {
  // The gate starts open, so frames flow unless a test closes it.
  m_gateOpen.Set();
}

void CTestPushPin::SetGate(bool open) {
  if (open) {
    m_gateOpen.Set();
  } else {
    m_gateOpen.Reset();
  }
}

bool CTestPushPin::WaitForGate() {
  // The request handle comes first because the lowest signalled index is returned: with a command
  // and an open gate at once the result is false, and ThreadProc serves the command first. A
  // closed gate therefore does not block a stop or a seek.
  HANDLE handles[2] = {GetRequestHandle(), m_gateOpen};
  return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

CTestPushPin::~CTestPushPin() {
  if (ThreadExists()) {
    CallWorker(CMD_EXIT);
    Close();
  }
}

STDMETHODIMP CTestPushPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTestPushPin::CheckMediaType(const CMediaType* pmt) {
  return (*pmt->Type() == m_pSource->m_type.majortype && *pmt->Subtype() == m_pSource->m_type.subtype) ? S_OK
                                                                                                      : S_FALSE;
}

HRESULT CTestPushPin::GetMediaType(int position, CMediaType* pmt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *pmt = m_pSource->m_type;
  return S_OK;
}

HRESULT CTestPushPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  request->cBuffers = m_pSource->m_bufferCount;
  request->cbBuffer = m_sampleBytes;
  if (request->cbAlign < 1) request->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer >= m_sampleBytes ? S_OK : E_FAIL;
}

HRESULT CTestPushPin::Active() {
  HRESULT hr = CBaseOutputPin::Active();
  if (FAILED(hr)) return hr;
  if (!Create()) return E_FAIL;
  CallWorker(CMD_RUN);
  return S_OK;
}

HRESULT CTestPushPin::Inactive() {
  // Decommitting first frees a worker blocked waiting for a buffer.
  HRESULT hr = CBaseOutputPin::Inactive();
  if (ThreadExists()) {
    CallWorker(CMD_EXIT);
    Close();
  }
  return hr;
}

// Returns true on CMD_RUN and false on CMD_EXIT. Any other command, such as CMD_HOLD, is answered
// and the wait goes on, so a seek after the end of stream works in the same way as one during
// streaming.
bool CTestPushPin::WaitForCommand() {
  for (;;) {
    DWORD command = GetRequest();
    Reply(S_OK);
    if (command == CMD_EXIT) return false;
    if (command == CMD_RUN) return true;
  }
}

HRESULT CTestPushPin::ResizeAllocator(long bytes) {
  // The allocator accepts new properties only while decommitted. DeliverFrame calls this before it
  // takes a buffer, so the worker holds none itself. The next sample then carries the media type.
  HRESULT hr = m_pAllocator->Decommit();
  if (FAILED(hr)) return hr;
  ALLOCATOR_PROPERTIES request{}, actual{};
  m_pAllocator->GetProperties(&request);
  request.cbBuffer = bytes;
  hr = m_pAllocator->SetProperties(&request, &actual);
  if (FAILED(hr)) return hr;
  hr = m_pAllocator->Commit();
  if (FAILED(hr)) return hr;
  m_sampleBytes = bytes;
  m_attachType = true;
  return S_OK;
}

HRESULT CTestPushPin::DeliverFrame() {
  long pending = m_pendingSize.exchange(0);
  if (pending > 0) {
    HRESULT hr = ResizeAllocator(pending);
    if (FAILED(hr)) return hr;
  }
  IMediaSample* sample = nullptr;
  HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  LONGLONG frame = m_frame;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  long bytes = m_sampleBytes;
  const std::vector<BYTE>& payload = m_pSource->m_payload;
  if (!payload.empty()) {
    size_t offset = static_cast<size_t>(frame) * static_cast<size_t>(bytes);
    // The last piece may be short: with 64-byte samples and a payload of 150 bytes, frame 2 starts
    // at 128 and gets 22 bytes.
    bytes = static_cast<long>(std::min(static_cast<size_t>(bytes), payload.size() - std::min(offset, payload.size())));
    std::memcpy(data, payload.data() + offset, static_cast<size_t>(bytes));
  } else {
    std::memset(data, static_cast<int>(frame & 0xFF), static_cast<size_t>(bytes));
  }
  sample->SetActualDataLength(bytes);
  // After a seek to frame 25 with a frame time of 400000, frame 30 starts at 5 * 400000 = 2000000,
  // because times count from the segment's start.
  REFERENCE_TIME start = (frame - m_segmentFrame) * m_pSource->m_frameTime;
  REFERENCE_TIME stop = start + m_pSource->m_frameTime;
  sample->SetTime(&start, &stop);
  sample->SetSyncPoint(frame % m_pSource->m_syncEvery == 0);
  sample->SetDiscontinuity(m_discontinuity.exchange(false));
  if (m_attachType) {
    sample->SetMediaType(&m_pSource->m_type);
    m_attachType = false;
  }
  hr = Deliver(sample);
  sample->Release();
  // A sample refused with S_FALSE leaves m_frame alone, so the same frame is tried again.
  if (hr == S_OK) ++m_frame;
  return hr;
}

DWORD CTestPushPin::ThreadProc() {
  if (!WaitForCommand()) return 0;
  for (;;) {
    DWORD command;
    if (CheckRequest(&command)) {
      Reply(S_OK);
      if (command == CMD_EXIT) return 0;
      if (command == CMD_HOLD && !WaitForCommand()) return 0;
      continue;
    }
    if (!WaitForGate()) continue;
    if (m_frame >= m_pSource->m_frames) {
      DeliverEndOfStream();
      if (!WaitForCommand()) return 0;
      continue;
    }
    HRESULT hr = DeliverFrame();
    // Flushing (S_FALSE) goes on; a real failure waits for the next command.
    if (FAILED(hr) && !WaitForCommand()) return 0;
  }
}

STDMETHODIMP CTestPushPin::GetCapabilities(DWORD* capabilities) {
  if (capabilities == nullptr) return E_POINTER;
  *capabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                  AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
  return S_OK;
}

STDMETHODIMP CTestPushPin::CheckCapabilities(DWORD* capabilities) {
  if (capabilities == nullptr) return E_POINTER;
  DWORD have = 0;
  GetCapabilities(&have);
  DWORD wanted = *capabilities;
  *capabilities &= have;
  // S_OK when everything asked for is supported; when only a part is, the answer is S_FALSE and
  // the caller's flags keep just that part.
  return *capabilities == wanted ? S_OK : (*capabilities != 0 ? S_FALSE : E_FAIL);
}

STDMETHODIMP CTestPushPin::IsFormatSupported(const GUID* format) {
  if (format == nullptr) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

STDMETHODIMP CTestPushPin::QueryPreferredFormat(GUID* format) {
  if (format == nullptr) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

STDMETHODIMP CTestPushPin::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }
STDMETHODIMP CTestPushPin::IsUsingTimeFormat(const GUID* format) { return IsFormatSupported(format); }

STDMETHODIMP CTestPushPin::SetTimeFormat(const GUID* format) {
  if (format == nullptr) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CTestPushPin::GetDuration(LONGLONG* duration) {
  if (duration == nullptr) return E_POINTER;
  *duration = m_pSource->m_frames * m_pSource->m_frameTime;
  return S_OK;
}

STDMETHODIMP CTestPushPin::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }

STDMETHODIMP CTestPushPin::GetCurrentPosition(LONGLONG* current) {
  if (current == nullptr) return E_POINTER;
  *current = m_frame * m_pSource->m_frameTime;
  return S_OK;
}

STDMETHODIMP CTestPushPin::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                             const GUID* sourceFormat) {
  if (target == nullptr) return E_POINTER;
  // A null format means the current one, which is media time here, so the value passes through
  // unchanged.
  bool media = (targetFormat == nullptr || *targetFormat == TIME_FORMAT_MEDIA_TIME) &&
               (sourceFormat == nullptr || *sourceFormat == TIME_FORMAT_MEDIA_TIME);
  if (!media) return E_INVALIDARG;
  *target = source;
  return S_OK;
}

// Seeking flushes what is downstream, moves the worker to the new frame and
// starts a new segment.
STDMETHODIMP CTestPushPin::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG*, DWORD) {
  if ((currentFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_AbsolutePositioning || current == nullptr) {
    return (currentFlags & AM_SEEKING_PositioningBitsMask) == AM_SEEKING_NoPositioning ? S_OK : E_INVALIDARG;
  }
  // Rounds down to a whole frame: 1000000 with a frame time of 400000 gives frame 2, and the
  // segment starts at 800000. A position equal to the duration is allowed and leads straight to
  // the end of stream.
  LONGLONG frame = *current / m_pSource->m_frameTime;
  if (frame < 0 || frame > m_pSource->m_frames) return E_INVALIDARG;
  ++m_seeks;
  bool streaming = ThreadExists();
  if (streaming) {
    // Flushing first frees a worker blocked in a downstream Receive; otherwise CallWorker could
    // wait for ever. CMD_HOLD then parks the worker, so m_frame and m_segmentFrame change while no
    // sample is being made.
    DeliverBeginFlush();
    CallWorker(CMD_HOLD);
  }
  m_frame = frame;
  m_segmentFrame = frame;
  m_discontinuity = true;
  if (streaming) {
    DeliverEndFlush();
    // Has to go out after the flush has ended and before CMD_RUN, so that the segment precedes its
    // first sample.
    DeliverNewSegment(frame * m_pSource->m_frameTime, m_pSource->m_frames * m_pSource->m_frameTime, m_rate);
    CallWorker(CMD_RUN);
  }
  return S_OK;
}

STDMETHODIMP CTestPushPin::GetPositions(LONGLONG* current, LONGLONG* stop) {
  if (current != nullptr) GetCurrentPosition(current);
  if (stop != nullptr) GetStopPosition(stop);
  return S_OK;
}

STDMETHODIMP CTestPushPin::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  if (earliest != nullptr) *earliest = 0;
  if (latest != nullptr) GetDuration(latest);
  return S_OK;
}

STDMETHODIMP CTestPushPin::SetRate(double rate) {
  if (rate <= 0) return E_INVALIDARG;
  // Only stored here; it goes downstream with the new segment of the next seek while streaming.
  m_rate = rate;
  return S_OK;
}

STDMETHODIMP CTestPushPin::GetRate(double* rate) {
  if (rate == nullptr) return E_POINTER;
  *rate = m_rate;
  return S_OK;
}

STDMETHODIMP CTestPushPin::GetPreroll(LONGLONG* preroll) {
  if (preroll == nullptr) return E_POINTER;
  *preroll = 0;
  return S_OK;
}
