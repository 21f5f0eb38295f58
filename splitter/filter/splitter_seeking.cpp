// CSplitterFilter's IMediaSeeking, IAMOpenProgress, ISplitterBufferInfo and
// IFileSourceFilter, the seek itself, and the switch of the dormant time-shift.
#include <algorithm>
#include <cstring>

#include "filter/splitter_filter.h"
#include "filter/splitter_output_pin.h"
#include "parse/file_async_reader.h"
#include "parse/file_reader_interfaces.h"

namespace {

constexpr DWORD kCapabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                                AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;

// REFERENCE_TIME counts units of 100 ns, so a minute is 60 x 10,000,000 of them.
constexpr REFERENCE_TIME kUnitsPerMinute = 600000000;

}  // namespace

// ------------------------------------------------------------ IMediaSeeking

STDMETHODIMP CSplitterFilter::GetCapabilities(DWORD* capabilities) {
  if (capabilities == nullptr) return E_POINTER;
  *capabilities = kCapabilities;
  return S_OK;
}

STDMETHODIMP CSplitterFilter::CheckCapabilities(DWORD* capabilities) {
  if (capabilities == nullptr) return E_POINTER;
  DWORD asked = *capabilities;
  // An empty mask asks for nothing and succeeds; the overlap test below would otherwise fail it.
  if (asked == 0) return S_OK;
  if ((asked & kCapabilities) == 0) return E_FAIL;
  return asked == kCapabilities ? S_OK : S_FALSE;
}

STDMETHODIMP CSplitterFilter::IsFormatSupported(const GUID* format) {
  if (format == nullptr) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

STDMETHODIMP CSplitterFilter::QueryPreferredFormat(GUID* format) {
  if (format == nullptr) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

// With a single supported format, the preferred one and the one in use are the same.
STDMETHODIMP CSplitterFilter::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }

STDMETHODIMP CSplitterFilter::IsUsingTimeFormat(const GUID* format) { return IsFormatSupported(format); }

// Nothing is stored, because the format cannot change; a null pointer gets the same error as a
// foreign format.
STDMETHODIMP CSplitterFilter::SetTimeFormat(const GUID* format) {
  if (format == nullptr || *format != TIME_FORMAT_MEDIA_TIME) return E_INVALIDARG;
  return S_OK;
}

STDMETHODIMP CSplitterFilter::GetDuration(LONGLONG* duration) {
  if (duration == nullptr) return E_POINTER;
  *duration = m_duration;
  return S_OK;
}

STDMETHODIMP CSplitterFilter::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }

STDMETHODIMP CSplitterFilter::GetCurrentPosition(LONGLONG*) { return E_NOTIMPL; }

STDMETHODIMP CSplitterFilter::ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) { return E_NOTIMPL; }

STDMETHODIMP CSplitterFilter::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  return SetNewPositions(this, current, currentFlags, stop, stopFlags);
}

STDMETHODIMP CSplitterFilter::GetPositions(LONGLONG* current, LONGLONG* stop) {
  if (current != nullptr) *current = CurrentPosition();
  if (stop != nullptr) *stop = m_currentStop;
  return S_OK;
}

// Clamps the position to the stream. With a duration of 600,000,000, a position of 700,000,000
// reads as 600,000,000 and -5 reads as 0; while the duration is 0 there is no upper bound.
REFERENCE_TIME CSplitterFilter::CurrentPosition() const {
  const REFERENCE_TIME position = std::max<REFERENCE_TIME>(m_position, 0);
  return m_duration > 0 ? std::min<REFERENCE_TIME>(position, m_duration) : position;
}

// Reports the whole duration as available. The earliest pointer may be null, but the latest may
// not, since GetDuration refuses it.
STDMETHODIMP CSplitterFilter::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  if (earliest != nullptr) *earliest = 0;
  return GetDuration(latest);
}

STDMETHODIMP CSplitterFilter::SetRate(double rate) {
  // Written as a negation so that NaN, which fails every comparison, is refused along with zero
  // and negative rates.
  if (!(rate > 0)) return E_INVALIDARG;
  m_rate = rate;
  return S_OK;
}

STDMETHODIMP CSplitterFilter::GetRate(double* rate) {
  if (rate == nullptr) return E_POINTER;
  *rate = m_rate;
  return S_OK;
}

STDMETHODIMP CSplitterFilter::GetPreroll(LONGLONG* preroll) {
  if (preroll == nullptr) return E_POINTER;
  *preroll = 0;
  return S_OK;
}

// Turns the request into an absolute start and stop, drops it if another caller has just made the
// same one, then either repositions the time-shift rings or sends the worker thread a seek. The
// caller pointer serves purely as an identity and is never dereferenced.
HRESULT CSplitterFilter::SetNewPositions(const void* caller, LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                         DWORD stopFlags) {
  // Held through the whole seek, so a second pin forwarding the same request waits here and then
  // finds its positions already recorded.
  CAutoLock lock(&m_csStateLock);
  // The mask strips modifier flags, which would otherwise make the comparisons with the
  // positioning modes fail.
  DWORD currentMode = currentFlags & AM_SEEKING_PositioningBitsMask;
  DWORD stopMode = stopFlags & AM_SEEKING_PositioningBitsMask;
  if ((current == nullptr && stop == nullptr) || (currentMode == 0 && stopMode == 0)) return S_OK;

  // Starting from the positions in force means that a side with a null pointer or no positioning
  // mode keeps its value.
  REFERENCE_TIME newCurrent = CurrentPosition();
  REFERENCE_TIME newStop = m_currentStop;
  if (current != nullptr) {
    if (currentMode == AM_SEEKING_AbsolutePositioning) {
      newCurrent = *current;
    } else if (currentMode != 0) {
      // Relative and incremental modes both add to the present position: at 50,000,000 (5 s), an
      // offset of -20,000,000 gives 30,000,000 (3 s).
      newCurrent += *current;
    }
  }
  if (stop != nullptr) {
    if (stopMode == AM_SEEKING_AbsolutePositioning) {
      newStop = *stop;
    } else if (stopMode == AM_SEEKING_RelativePositioning) {
      newStop += *stop;
    } else if (stopMode == AM_SEEKING_IncrementalPositioning) {
      // An incremental stop counts from the new start, which is why the start is worked out first:
      // a start of 3 s and an increment of 10 s stop at 13 s.
      newStop = newCurrent + *stop;
    }
  }

  // The same seek forwarded by every output pin is carried out once; a
  // caller that repeats its own seek has it carried out again.
  if (newCurrent == m_lastSeekStart && newStop == m_lastSeekStop) {
    // Suppose pins A and B forward one seek. A's call is carried out and leaves the list as {A};
    // B's finds equal positions, joins the list and returns. If A then asks again it is already
    // listed, so the seek runs once more.
    bool known = false;
    for (const void* seen : m_seekCallers) known = known || seen == caller;
    if (!known) {
      m_seekCallers.push_back(caller);
      return S_OK;
    }
  }
  m_lastSeekStart = newCurrent;
  m_lastSeekStop = newStop;
  // A seek that is carried out starts a new list, so the other callers can again be recognised as
  // forwarding it.
  m_seekCallers.assign(1, caller);
  m_lastSampleTime = newCurrent;
  m_position = newCurrent;
  m_newStart = newCurrent;
  m_newStop = newStop;
  m_readBackBase = 0;

  if (m_timeShiftOn) {
    CAutoLock mapLock(&m_csPinMap);
    // Reads stay held until the rings are repositioned and the new base is stored. Otherwise a
    // delivery thread could take a record from the new position and subtract the old base from its
    // times.
    HoldTimeShiftReads(true);
    DeliverBeginFlush();
    REFERENCE_TIME base = 0;
    bool first = true;
    LONGLONG position = current != nullptr ? *current : 0;
    for (auto& [track, pin] : m_pinMap) {
      if (pin == nullptr) continue;
      REFERENCE_TIME time = pin->Seek_Timeshift(position, m_timeShiftSpan);
      // The latest record time among the pins becomes the common base that TakeFromRing subtracts,
      // which keeps the streams in step with each other. The flag lets the first pin's time
      // replace the initial 0 even when it is lower.
      if (first || time > base) base = time;
      first = false;
    }
    m_readBackBase = base;
    DeliverEndFlush();
    HoldTimeShiftReads(false);
  } else if (ThreadExists()) {
    // CallWorker returns once the worker has replied, so the flush stays open until the command
    // has been taken. Without a running worker the positions are just stored.
    DeliverBeginFlush();
    CallWorker(CMD_SEEK);
    DeliverEndFlush();
  }
  return S_OK;
}

// ------------------------------------------------------------ IAMOpenProgress

STDMETHODIMP CSplitterFilter::QueryProgress(LONGLONG* total, LONGLONG* current) {
  if (total == nullptr || current == nullptr) return E_POINTER;
  *total = 100;
  *current = m_progress;
  return S_OK;
}

STDMETHODIMP CSplitterFilter::AbortOperation() { return S_OK; }

// ------------------------------------------------------------ ISplitterBufferInfo

STDMETHODIMP_(int) CSplitterFilter::GetCount() {
  CAutoLock lock(&m_csStateLock);
  return static_cast<int>(m_outputs.size());
}

STDMETHODIMP CSplitterFilter::GetStatus(int index, int* packets, int* bytes) {
  CAutoLock lock(&m_csStateLock);
  // Checked under the same lock as the access below, so the index is tested against the list it is
  // then used on.
  if (index < 0 || index >= static_cast<int>(m_outputs.size())) return E_INVALIDARG;
  auto it = m_outputs.begin();
  std::advance(it, index);
  CSplitterOutputPin* pin = *it;
  int count = 0, size = 0;
  pin->QueueLevel(&count, &size);
  if (packets != nullptr) *packets = count;
  if (bytes != nullptr) *bytes = size;
  // The levels are filled in either way; S_FALSE tells the caller that the pin is not connected.
  return pin->IsConnected() ? S_OK : S_FALSE;
}

STDMETHODIMP_(int) CSplitterFilter::GetPriority() { return m_priority; }

// ------------------------------------------------------------ IFileSourceFilter

STDMETHODIMP CSplitterFilter::Load(LPCOLESTR fileName, const AM_MEDIA_TYPE*) {
  if (fileName == nullptr) return E_POINTER;
  HRESULT hr = S_OK;
  auto* reader = new (std::nothrow) CFileAsyncReader(fileName, &hr);
  if (reader == nullptr) return E_OUTOFMEMORY;
  // This reference belongs to Load itself, and each exit from here on releases it.
  reader->AddRef();
  if (FAILED(hr)) {
    reader->Release();
    return hr;
  }
  IAsyncReader* asyncReader = static_cast<IAsyncReader*>(reader);
  // The old outputs go only after the new file has opened, so a name that cannot be opened leaves
  // them in place.
  hr = DeleteOutputs();
  if (SUCCEEDED(hr)) hr = CreateOutputs(asyncReader);
  if (FAILED(hr)) {
    reader->Release();
    return hr;
  }
  m_fileName = fileName;
  if (m_pRetryControl != nullptr) m_pRetryControl->Release();
  m_pRetryControl = nullptr;
  // The query adds a reference of its own, which keeps the reader alive through this pointer after
  // Load releases its reference. A reader without the interface is no error: the pointer just
  // stays null.
  if (FAILED(asyncReader->QueryInterface(IID_IReadRetryControl, reinterpret_cast<void**>(&m_pRetryControl)))) {
    m_pRetryControl = nullptr;
  }
  reader->Release();
  return S_OK;
}

STDMETHODIMP CSplitterFilter::GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE*) {
  if (fileName == nullptr) return E_POINTER;
  *fileName = nullptr;
  // Nothing loaded: no name to give.
  if (m_fileName.empty()) return E_FAIL;
  // Room for the terminator is included: a four-character name takes (4 + 1) x 2 = 10 bytes. The
  // caller frees the copy with CoTaskMemFree.
  size_t bytes = (m_fileName.size() + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::memcpy(copy, m_fileName.c_str(), bytes);
  *fileName = copy;
  return S_OK;
}

// ------------------------------------------------------------ time-shift switch

HRESULT CSplitterFilter::SetTimeShift(BOOL start, DWORD minutes) {
  CAutoLock lock(&m_csPinMap);
  // For 30 minutes this gives 18,000,000,000 units.
  m_duration = static_cast<REFERENCE_TIME>(minutes) * kUnitsPerMinute;
  // INT64_MAX stands for no first time yet, so whichever timed packet StartTimeShift meets first
  // in a queue lies below it, replaces it and disarms the latch. Both values must therefore be set
  // before the pins are started.
  m_firstTime = INT64_MAX;
  m_firstTimeLatch = true;
  for (auto& [track, pin] : m_pinMap) {
    if (pin != nullptr) pin->StartTimeShift(start, minutes);
  }
  // No pin had a timed packet queued. The latch stays armed, so the first timed packet to reach
  // QueueIntoRing sets the real first time.
  if (m_firstTimeLatch) m_firstTime = 0;
  m_timeShiftOn = start != FALSE;
  return S_FALSE;
}

// Each call takes the pin's ring lock, which TakeFromRing holds while it reads, so once this
// returns with hold set no ring read is still under way.
void CSplitterFilter::HoldTimeShiftReads(bool hold) {
  for (CSplitterOutputPin* pin : m_outputs) pin->SetTimeShiftReadHold(hold);
}
