#include "filter/splitter_output_pin.h"

#include <pthread.h>

#include <cstring>

#include "filter/splitter_filter.h"
#include "packet/facket_queue.h"
#include "parse/splitter_events.h"
#include "parse/splitter_services.h"
#include "parse/splitter_trace.h"

namespace {

// A full queue holds the demux thread at most this long before it looks
// again; a delivery wakes it sooner.
constexpr DWORD kBackPressureStepMs = 15;
constexpr DWORD kTimeShiftPollMs = 1;
// Packets gathered into a batch are also looked for after this long, should
// the demux thread be held up reading before it fills the batch.
constexpr DWORD kBatchPatienceMs = 20;

// The system's script command renderer.
// {48025243-2D39-11CE-875D-00608CB78066}
DEFINE_GUID(CLSID_ScriptCommandRenderer, 0x48025243, 0x2D39, 0x11CE, 0x87, 0x5D, 0x00, 0x60, 0x8C, 0xB7, 0x80, 0x66);
// {E487EB08-6B26-4BE9-9DD3-993434D313FD}
DEFINE_GUID(MEDIATYPE_Subtitle, 0xE487EB08, 0x6B26, 0x4BE9, 0x9D, 0xD3, 0x99, 0x34, 0x34, 0xD3, 0x13, 0xFD);
// {7B57308F-5154-4C36-B903-52FE76E184FC}
DEFINE_GUID(MEDIASUBTYPE_SVCD_SUBPICTURE, 0x7B57308F, 0x5154, 0x4C36, 0xB9, 0x03, 0x52, 0xFE, 0x76, 0xE1, 0x84, 0xFC);
// {DA5B82EE-6BD2-426F-BF1E-30112DA78AE1}
DEFINE_GUID(MEDIASUBTYPE_CVD_SUBPICTURE, 0xDA5B82EE, 0x6BD2, 0x426F, 0xBF, 0x1E, 0x30, 0x11, 0x2D, 0xA7, 0x8A, 0xE1);

// Parameter 1 of the splitter's text-carrying events: "Text" and its terminator.
BSTR TextParameter() { return SysAllocStringByteLen(reinterpret_cast<LPCSTR>(u"Text"), 10); }

}  // namespace

CSplitterOutputPin::CSplitterOutputPin(const std::vector<CMediaType>& mediaTypes, LPCWSTR name, CSplitterFilter* filter,
                                       CCritSec* lock, HRESULT* phr, int buffers)
    : CBaseOutputPin(u"Splitter output pin", filter, lock, phr, name),
      CAMThread(phr),
      m_pSplitter(filter),
      m_mediaTypes(mediaTypes),
      m_buffers(buffers > 0 ? buffers : 2),
      m_queue(filter != nullptr ? &filter->Packets() : nullptr) {}

CSplitterOutputPin::~CSplitterOutputPin() {
  Close();
  m_queue.RemoveAll();
  CAutoLock lock(&m_csRing);
  m_ring.reset();
}

STDMETHODIMP CSplitterOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

// ------------------------------------------------------------ connection

HRESULT CSplitterOutputPin::CheckMediaType(const CMediaType* pmt) {
  CAutoLock lock(&m_csMediaTypes);
  for (const CMediaType& type : m_mediaTypes) {
    if (type == *pmt) return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT CSplitterOutputPin::GetMediaType(int position, CMediaType* pmt) {
  CAutoLock stateLock(m_pLock);
  CAutoLock lock(&m_csMediaTypes);
  if (position < 0) return E_INVALIDARG;
  if (position >= static_cast<int>(m_mediaTypes.size())) return VFW_S_NO_MORE_ITEMS;
  *pmt = m_mediaTypes[position];
  return S_OK;
}

HRESULT CSplitterOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) {
  properties->cBuffers = m_buffers;
  ULONG size = m_mt.GetSampleSize();
  properties->cbBuffer = size == 0 ? 1 : static_cast<long>(size);
  if (properties->cbAlign <= 0) properties->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = allocator->SetProperties(properties, &actual);
  if (FAILED(hr)) return hr;
  if (actual.cbBuffer < properties->cbBuffer) return E_FAIL;
  return S_OK;
}

HRESULT CSplitterOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                              DWORD flags) {
  return CBaseOutputPin::GetDeliveryBuffer(sample, start, stop, flags);
}

HRESULT CSplitterOutputPin::Deliver(IMediaSample* sample) { return CBaseOutputPin::Deliver(sample); }

STDMETHODIMP CSplitterOutputPin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

bool CSplitterOutputPin::IsDiscontinuous() {
  const CMediaType& mt = m_mt;
  return mt.majortype == MEDIATYPE_Text || mt.majortype == MEDIATYPE_ScriptCommand ||
         mt.majortype == MEDIATYPE_Subtitle || mt.subtype == MEDIASUBTYPE_DVD_SUBPICTURE ||
         mt.subtype == MEDIASUBTYPE_SVCD_SUBPICTURE || mt.subtype == MEDIASUBTYPE_CVD_SUBPICTURE;
}

// ------------------------------------------------------------ streaming state

HRESULT CSplitterOutputPin::Active() {
  CAutoLock lock(m_pLock);
  HRESULT hr = CBaseOutputPin::Active();
  if (FAILED(hr)) return hr;
  if (!IsConnected()) return hr;
  // Reset before the thread exists: the demux thread may queue its first
  // packets before this pin's thread has run a line, and must not meet the
  // last run's failure then.
  m_deliveryResult = S_OK;
  m_flushing = false;
  m_flushed = false;
  m_endFlush.Set();
  Create();
  return hr;
}

HRESULT CSplitterOutputPin::Inactive() {
  CAutoLock lock(m_pLock);
  if (ThreadExists()) {
    // A delivery thread waiting for a free sample returns once the
    // allocator is decommitted; only then can it take the exit command.
    if (m_pAllocator != nullptr) m_pAllocator->Decommit();
    CallWorker(CMD_EXIT);
    Close();
  }
  return CBaseOutputPin::Inactive();
}

// ------------------------------------------------------------ flushing

HRESULT CSplitterOutputPin::DeliverBeginFlush() {
  m_endFlush.Reset();
  m_flushing = true;
  {
    CAutoLock lock(&m_csDeliveryResult);
    m_deliveryResult = S_FALSE;
    m_flushed = false;
  }
  m_queue.RemoveAll();
  // A demux thread held back by this queue hears of the flush now.
  m_pSplitter->SignalQueueTaken();
  if (!IsConnected()) return S_OK;
  HRESULT hr = CBaseOutputPin::DeliverBeginFlush();
  if (hr != S_OK) m_endFlush.Set();
  return hr;
}

HRESULT CSplitterOutputPin::DeliverEndFlush() {
  if (!ThreadExists()) return S_FALSE;
  HRESULT hr = IsConnected() ? CBaseOutputPin::DeliverEndFlush() : S_OK;
  {
    CAutoLock lock(&m_csDeliveryResult);
    m_deliveryResult = S_OK;
    m_flushed = true;
  }
  m_flushing = false;
  m_endFlush.Set();
  return hr;
}

HRESULT CSplitterOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  if (m_flushing || !ThreadExists()) return S_FALSE;
  HRESULT hr = CBaseOutputPin::DeliverNewSegment(start, stop, rate);
  if (hr != S_OK) return hr;
  FeedScriptCommandRenderer();
  return S_OK;
}

void CSplitterOutputPin::FeedScriptCommandRenderer() {
  // The first hop reads this pin's connection without its lock, which is the
  // state lock: Stop holds that while it waits for the demux thread, which
  // runs this. Connections change only while stopped.
  IPin* peer = GetConnected();
  if (peer != nullptr) peer->AddRef();
  for (;;) {
    if (peer == nullptr) return;
    IBaseFilter* filter = PinOwnerFilter(peer);
    peer->Release();
    if (filter == nullptr) return;
    if (FilterClassId(filter) == CLSID_ScriptCommandRenderer) break;
    IPin* next = FirstPinOfDirection(filter, PINDIR_OUTPUT);
    peer = nullptr;
    if (next == nullptr || FAILED(next->ConnectedTo(&peer))) return;
  }
  auto* packet = new CPacket;
  packet->m_trackNumber = 0xFFFFFFFF;
  packet->m_start = -1;
  packet->m_stop = 0;
  packet->m_syncPoint = FALSE;
  packet->m_kind = kPacketVideo;
  if (!packet->SetSize(2)) {
    delete packet;
    return;
  }
  packet->m_data[0] = 0x20;
  packet->m_data[1] = 0x00;
  if (QueuePacket(packet) != S_OK) delete packet;
}

// ------------------------------------------------------------ queueing

HRESULT CSplitterOutputPin::QueuePacket(CPacket* packet) {
  if (!ThreadExists()) return S_FALSE;
  if (!m_timeShiftOn && m_deliveryResult == S_OK) {
    // Back-pressure: wait while this pin holds more than the limit and no
    // pin runs dry.
    while (!m_pSplitter->NeedsMoreData() && static_cast<DWORD>(m_queue.GetSize()) > m_pSplitter->Limits().maxBytes) {
      m_pSplitter->WaitForQueueRoom(kBackPressureStepMs);
      if (m_deliveryResult != S_OK) break;
    }
  }
  HRESULT result = m_deliveryResult;
  if (result != S_OK) return result;
  if (m_timeShiftOn) return QueueIntoRing(packet);
  // Asked before the queue takes it: the queue may merge it away, the
  // delivery thread free it.
  const bool announce = packet == nullptr || CompletesUnit(packet);
  // Taken: a flush that begins now empties the queue with it, and the
  // next packet hears of the flush.
  m_queue.Add(packet);
  if (!announce) return S_OK;
  if (packet == nullptr || ++m_unannounced >= m_pSplitter->WakeBatch()) WakeDeliveryThread();
  return S_OK;
}

void CSplitterOutputPin::WakeDeliveryThread() {
  if (m_unannounced == 0) return;
  m_unannounced = 0;
  m_queued.Set();
}

// ------------------------------------------------------------ delivery thread

DWORD CSplitterOutputPin::ThreadProc() {
  pthread_setname_np(pthread_self(), "deliver");
  const HANDLE wakes[2] = {GetRequestHandle(), m_queued};
  for (;;) {
    // The thread sleeps until packets are queued or a command comes. The
    // time-shift ring is read back on a poll: its read hold and read
    // position move under the seeking side's control.
    const DWORD patience =
        m_timeShiftOn ? kTimeShiftPollMs : (m_pSplitter->WakeBatch() > 1 ? kBatchPatienceMs : INFINITE);
    WaitForMultipleObjects(2, wakes, FALSE, patience);
    if (CheckRequest(nullptr)) break;
    int count = 0;
    do {
      CPacket* packet = nullptr;
      bool taken = TakeNext(&packet, &count);
      if (!taken) break;
      m_pSplitter->SignalQueueTaken();
      if (m_deliveryResult != S_OK) {
        m_pSplitter->Packets().Give(packet);
        continue;
      }
      m_flushed = false;
      HRESULT hr = packet != nullptr ? DeliverPacket(packet) : CBaseOutputPin::DeliverEndOfStream();
      m_endFlush.Wait();
      m_pSplitter->Packets().Give(packet);
      if (hr != S_OK) {
        CAutoLock lock(&m_csDeliveryResult);
        if (!m_flushed) m_deliveryResult = hr;
      }
      if (FAILED(hr)) break;
    } while (m_deliveryResult == S_OK && count > 1);
  }
  GetRequest();
  Reply(S_OK);
  return 0;
}

bool CSplitterOutputPin::TakeNext(CPacket** packet, int* count) {
  CAutoLock lock(&m_queue);
  *count = m_queue.GetCount();
  if (*count > 0) {
    *packet = m_queue.Remove();
    return true;
  }
  return TakeFromRing(packet, count);
}

HRESULT CSplitterOutputPin::DeliverPacket(CPacket* packet) {
  if (packet->GetDataSize() == 0) return S_OK;

  REFERENCE_TIME start = packet->m_start;
  REFERENCE_TIME stop = packet->m_stop;
  if (start != CPacket::INVALID_TIME) {
    m_pSplitter->NoteDelivered(start);
    double rate = 1.0;
    if (SUCCEEDED(m_pSplitter->GetRate(&rate))) {
      double factor = 1.0 / rate;
      start = static_cast<REFERENCE_TIME>(static_cast<double>(start) * factor);
      stop = static_cast<REFERENCE_TIME>(static_cast<double>(stop) * factor);
      if (stop == 0) stop = start + 1;
    }
    m_pSplitter->SetLastSampleTime(start);
  }

  IMediaSample* sample = nullptr;
  HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (packet->GetDataSize() > sample->GetSize()) {
    hr = RegrowAllocator(&sample, packet->GetDataSize());
    if (hr != S_OK) return hr;
  }

  if (packet->m_mediaType != nullptr) {
    sample->SetMediaType(packet->m_mediaType);
    CAutoLock lock(&m_csMediaTypes);
    m_mediaTypes.assign(1, CMediaType(*packet->m_mediaType));
  }

  bool timeValid = start != CPacket::INVALID_TIME;
  packet->m_discontinuity = FALSE;

  if (packet->m_kind == kPacketCaption) {
    REFERENCE_TIME captionStart = timeValid ? start : CPacket::INVALID_TIME;
    SendCaptionEvent(packet, captionStart);
    SplitterTrace("DeliverPacket caption : %lld (%d) \n", static_cast<long long>(captionStart), packet->GetDataSize());
    sample->Release();
    return S_OK;
  }

  if (timeValid && m_pSplitter->TakeFirstTimeLatch()) m_pSplitter->SetTimeShiftFirstTime(start);
  if (packet->m_broadcastTime != nullptr) SendBroadcastTimeEvent(*packet->m_broadcastTime);

  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || data == nullptr) {
    sample->Release();
    return S_OK;
  }
  std::memcpy(data, packet->m_data, packet->GetDataSize());
  do {
    if ((hr = sample->SetActualDataLength(packet->GetDataSize())) != S_OK) break;
    if ((hr = sample->SetTime(timeValid ? &start : nullptr, timeValid ? &stop : nullptr)) != S_OK) break;
    if ((hr = sample->SetMediaTime(nullptr, nullptr)) != S_OK) break;
    if ((hr = sample->SetDiscontinuity(FALSE)) != S_OK) break;
    if ((hr = sample->SetSyncPoint(packet->m_syncPoint)) != S_OK) break;
    if ((hr = sample->SetPreroll(timeValid && packet->m_preroll)) != S_OK) break;
    hr = Deliver(sample);
  } while (false);
  sample->Release();
  return hr == S_OK ? S_OK : hr;
}

// A packet larger than the samples: the allocator is rebuilt with room for it
// and a half, after the downstream filter has let go of its samples.
HRESULT CSplitterOutputPin::RegrowAllocator(IMediaSample** sample, long needed) {
  (*sample)->Release();
  *sample = nullptr;
  HRESULT hr;
  if ((hr = CBaseOutputPin::DeliverBeginFlush()) != S_OK) return hr;
  if ((hr = CBaseOutputPin::DeliverEndFlush()) != S_OK) return hr;
  if ((hr = m_pAllocator->Decommit()) != S_OK) return hr;
  ALLOCATOR_PROPERTIES properties{};
  if ((hr = m_pAllocator->GetProperties(&properties)) != S_OK) return hr;
  properties.cbBuffer = needed * 3 / 2;
  ALLOCATOR_PROPERTIES actual{};
  if ((hr = m_pAllocator->SetProperties(&properties, &actual)) != S_OK) return hr;
  if ((hr = m_pAllocator->Commit()) != S_OK) return hr;
  return GetDeliveryBuffer(sample, nullptr, nullptr, 0);
}

HRESULT CSplitterOutputPin::SendCaptionEvent(const CPacket* packet, REFERENCE_TIME start) {
  int n = packet->GetDataSize();
  if (n > 0xFFFF) return E_INVALIDARG;  // the count field has 16 bits
  BSTR data = SysAllocStringByteLen(nullptr, static_cast<UINT>(n + 17));
  BSTR text = TextParameter();
  if (data == nullptr || text == nullptr) {
    SysFreeString(data);
    SysFreeString(text);
    return E_OUTOFMEMORY;
  }
  BYTE* bytes = reinterpret_cast<BYTE*>(data);
  std::memset(bytes, 0, n + 17);
  std::memcpy(bytes, &start, 8);
  WORD count = static_cast<WORD>(n);
  std::memcpy(bytes + 8, &count, 2);
  std::memcpy(bytes + 10, packet->m_data, n);
  HRESULT hr =
      m_pSplitter->NotifyEvent(EC_OLE_EVENT, reinterpret_cast<LONG_PTR>(text), reinterpret_cast<LONG_PTR>(data));
  if (FAILED(hr)) {
    // Nobody took the strings.
    SysFreeString(data);
    SysFreeString(text);
  }
  return hr;
}

HRESULT CSplitterOutputPin::SendBroadcastTimeEvent(const SYSTEMTIME& time) {
  BSTR data = SysAllocStringByteLen(nullptr, 17);
  BSTR text = TextParameter();
  if (data == nullptr || text == nullptr) {
    SysFreeString(data);
    SysFreeString(text);
    return E_OUTOFMEMORY;
  }
  std::memset(data, 0, 17);
  std::memcpy(data, &time, sizeof(SYSTEMTIME));
  HRESULT hr =
      m_pSplitter->NotifyEvent(EC_BROADCAST_TIME, reinterpret_cast<LONG_PTR>(text), reinterpret_cast<LONG_PTR>(data));
  if (FAILED(hr)) {
    SysFreeString(data);
    SysFreeString(text);
  }
  return hr;
}
