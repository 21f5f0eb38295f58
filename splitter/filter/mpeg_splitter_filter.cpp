/*
 * Ties a stream parser to the base splitter. When the input connects, CreateOutputs builds the
 * parser over the reader, resets the timing and positions of the previous stream, and gives each
 * of the three stream lists at most one pin. The pin map then decides which track of a list feeds
 * that pin, so switching streams moves the existing pin to another track and makes no new one. The
 * stream mode has to be set before CreateOutputs, which hands it to the parser and picks the queue
 * limits by it.
 */
#include "filter/mpeg_splitter_filter.h"

#include <cstring>
#include <new>

#include "filter/mpeg_splitter_output_pin.h"
#include "parse/mpeg_splitter_parser.h"

namespace {

// Indexed by stream list. These are also the pin names, and NeedsMoreData exempts a pin from its
// minimum levels by the text "Caption", so a new spelling here must be matched there.
const char16_t* const kListNames[] = {u"Video", u"Audio", u"Caption"};

const char16_t* ListName(int list) { return list >= 0 && list < 3 ? kListNames[list] : u"Unknown"; }

}  // namespace

CUnknown* WINAPI CMpegSplitterFilter::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
  auto* filter = new (std::nothrow) CMpegSplitterFilter(outer, phr);
  if (filter == nullptr && phr != nullptr) *phr = E_OUTOFMEMORY;
  return filter;
}

CMpegSplitterFilter::CMpegSplitterFilter(LPUNKNOWN outer, HRESULT* phr)
    : CSplitterFilter(nullptr, outer, phr, CLSID_OneSegSplitter) {}

CMpegSplitterFilter::~CMpegSplitterFilter() {
  // A demux loop waiting for the run event wakes and meets its exit command.
  m_runEvent.Set();
  {
    CAutoLock lock(&m_csStateLock);
    // The worker has to end here, not in the base destructor: it calls virtual demux steps of this
    // class, which no longer exists by then.
    if (ThreadExists()) {
      CallWorker(CMD_EXIT);
      Close();
    }
  }
  // m_parseOwner is declared after m_parser and would be destroyed first; this reset lets the
  // parser go while the owner it was given still exists.
  m_parser.reset();
}

STDMETHODIMP CMpegSplitterFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_ISplitterControl) return GetInterface(static_cast<ISplitterControl*>(this), ppv);
  if (riid == IID_IAMStreamSelect) return GetInterface(static_cast<IAMStreamSelect*>(this), ppv);
  return CSplitterFilter::NonDelegatingQueryInterface(riid, ppv);
}

// ------------------------------------------------------------ parse owner

bool CMpegSplitterFilter::ParseOwner::RemapOutputPin(DWORD fromTrack, DWORD toTrack) {
  // RemapOutputPin answers S_FALSE when it moved no pin, which SUCCEEDED would count as success.
  return m_filter->RemapOutputPin(fromTrack, toTrack) == S_OK;
}

HRESULT CMpegSplitterFilter::ParseOwner::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
  return m_filter->NotifyEvent(code, param1, param2);
}

bool CMpegSplitterFilter::ParseOwner::IsStopping() { return m_filter->IsStopping(); }

REFERENCE_TIME CMpegSplitterFilter::ParseOwner::SeekStart() { return m_filter->CurrentStart(); }

// ------------------------------------------------------------ ISplitterControl

STDMETHODIMP CMpegSplitterFilter::SetStreamMode(BOOL live, DWORD channel, DWORD bitRate) {
  m_live = live;
  m_channel = channel;
  m_bitRate = bitRate;
  return S_OK;
}

STDMETHODIMP CMpegSplitterFilter::GetLastSampleTime(REFERENCE_TIME* time) {
  if (time == nullptr) return S_FALSE;
  *time = LastSampleTime();
  return S_OK;
}

STDMETHODIMP CMpegSplitterFilter::SetRate(double rate) { return CSplitterFilter::SetRate(rate); }

STDMETHODIMP CMpegSplitterFilter::IsTimeShifting() { return IsTimeShiftOn() ? S_OK : S_FALSE; }

STDMETHODIMP CMpegSplitterFilter::StartTimeShift(DWORD, DWORD minutes) {
  SetTimeShift(TRUE, minutes);
  return S_OK;
}

STDMETHODIMP CMpegSplitterFilter::StopTimeShift() {
  SetTimeShift(FALSE, 0);
  return S_OK;
}

STDMETHODIMP CMpegSplitterFilter::GetTimeShiftLength(REFERENCE_TIME* length) {
  if (length == nullptr) return E_POINTER;
  *length = TimeShiftSpan();
  return S_OK;
}

STDMETHODIMP CMpegSplitterFilter::RequestStepBack() {
  // A flag, not a counter: requests made before TakeStepBackRequest clears it merge into one.
  m_stepBackRequest = true;
  return S_OK;
}

// ------------------------------------------------------------ IAMStreamSelect

bool CMpegSplitterFilter::FindStream(long index, int* list, int* entry) {
  if (m_parser == nullptr || index < 0) return false;
  // The index runs through the lists end to end. With 2 video, 1 audio and 1 caption stream, index
  // 3 drops by 2, then by 1, and the remaining 0 is entry 0 of list 2.
  long rest = index;
  for (int i = 0; i < 3; ++i) {
    long size = static_cast<long>(m_parser->StreamList(i).size());
    if (rest < size) {
      *list = i;
      *entry = static_cast<int>(rest);
      return true;
    }
    rest -= size;
  }
  return false;
}

STDMETHODIMP CMpegSplitterFilter::Count(DWORD* streams) {
  if (streams == nullptr) return E_POINTER;
  *streams = 0;
  if (m_parser != nullptr) {
    for (int i = 0; i < 3; ++i) *streams += static_cast<DWORD>(m_parser->StreamList(i).size());
  }
  return S_OK;
}

STDMETHODIMP CMpegSplitterFilter::Info(long index, AM_MEDIA_TYPE** pmt, DWORD* flags, LCID* lcid, DWORD* group,
                                       WCHAR** name, IUnknown** object, IUnknown** unk) {
  int list = 0;
  int entry = 0;
  if (!FindStream(index, &list, &entry)) return S_OK;
  const StreamEntry& stream = m_parser->StreamList(list)[entry];
  // The media type and the name below are allocated for the caller, who frees them with
  // DeleteMediaType and CoTaskMemFree.
  if (pmt != nullptr) *pmt = CreateMediaType(&stream.mediaType);
  if (flags != nullptr) {
    *flags =
        GetOutputPin(stream.TrackNumber()) != nullptr ? AMSTREAMSELECTINFO_ENABLED | AMSTREAMSELECTINFO_EXCLUSIVE : 0;
  }
  if (lcid != nullptr) *lcid = 0;
  if (group != nullptr) *group = static_cast<DWORD>(list);
  if (name != nullptr) {
    std::u16string_view text(ListName(list));
    // The extra character carries the terminator along: "Video" takes (5 + 1) * 2 = 12 bytes.
    size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    *name = static_cast<WCHAR*>(CoTaskMemAlloc(bytes));
    if (*name != nullptr) std::memcpy(*name, text.data(), bytes);
  }
  if (object != nullptr) *object = nullptr;
  if (unk != nullptr) *unk = nullptr;
  return S_OK;
}

STDMETHODIMP CMpegSplitterFilter::Enable(long index, DWORD flags) {
  if ((flags & AMSTREAMSELECTENABLE_ENABLE) == 0) return E_NOTIMPL;
  int list = 0;
  int entry = 0;
  if (!FindStream(index, &list, &entry)) return E_UNEXPECTED;
  const StreamEntry& chosen = m_parser->StreamList(list)[entry];
  // Looks for the track of this list that holds the pin now and moves the pin to the chosen one,
  // so the downstream connection stays. A list without a pin gives S_FALSE.
  for (const StreamEntry& other : m_parser->StreamList(list)) {
    if (GetOutputPin(other.TrackNumber()) != nullptr) {
      return RenameOutputPin(other.TrackNumber(), chosen.TrackNumber(), &chosen.mediaType);
    }
  }
  return S_FALSE;
}

// ------------------------------------------------------------ outputs

HRESULT CMpegSplitterFilter::CreateOutputs(IAsyncReader* reader) {
  if (reader == nullptr) return E_POINTER;
  m_parser.reset();
  HRESULT hr = S_OK;
  auto* parser = new (std::nothrow) CMpegSplitterParser(&m_parseOwner, reader, &hr, m_channel, m_bitRate, m_live);
  if (parser == nullptr) return E_OUTOFMEMORY;
  if (FAILED(hr)) {
    // m_parser is still empty here, so after a failure Count reports 0 streams.
    delete parser;
    return hr;
  }
  m_parser.reset(parser);
  m_limits = m_live ? kLiveLimits : kFileLimits;
  m_wakeBatch = m_live ? kLiveWakeBatch : kFileWakeBatch;

  m_timing.StartRun();
  m_lastSampleTime = 0;
  m_position = 0;
  m_newStart = 0;
  m_currentStart = 0;
  m_timeShiftSpan = 0;
  m_duration = 0;
  m_currentStop = 0;
  m_newStop = 0;

  for (int list = 0; list < 3; ++list) {
    for (const StreamEntry& stream : m_parser->StreamList(list)) {
      std::vector<CMediaType> types{CMediaType(stream.mediaType)};
      HRESULT pinResult = S_OK;
      auto* pin = new (std::nothrow) CMpegSplitterOutputPin(types, ListName(list), this, &m_csStateLock, &pinResult);
      if (pin != nullptr && FAILED(pinResult)) {
        delete pin;
        pin = nullptr;
      }
      // The first stream that gets a pin ends its list. AddOutputPin rejects a null pin, so a
      // failed creation moves on to the next stream.
      if (SUCCEEDED(AddOutputPin(stream.TrackNumber(), pin))) break;
    }
  }

  // First and last stamps of 10 s and 70 s give a duration and stop of 60 s; live input keeps the
  // zeros set above.
  if (!m_parser->IsLive()) {
    REFERENCE_TIME duration = m_parser->LastTimeStamp() - m_parser->FirstTimeStamp();
    m_duration = duration;
    m_currentStop = duration;
    m_newStop = duration;
  }
  // Without a pin the failure makes CompleteConnect refuse the input connection.
  return m_outputs.empty() ? E_FAIL : S_OK;
}
