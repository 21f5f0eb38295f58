// CSplitterOutputPin: one stream leaving the splitter ("Video", "Audio"). The
// demux thread queues packets on it; the pin's own delivery thread takes them
// in order and turns each into a media sample, or, for captions and the
// broadcast time, into graph events. Its IMediaSeeking forwards to the filter.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "packet/packet_queue.h"
#include "streams.h"

class CSplitterFilter;
class CFacketQueue;

class CSplitterOutputPin : public CBaseOutputPin, public CAMThread, public IMediaSeeking {
 public:
  // Delivery-thread command.
  enum : DWORD { CMD_EXIT = 0 };

  CSplitterOutputPin(const std::vector<CMediaType>& mediaTypes, LPCWSTR name, CSplitterFilter* filter, CCritSec* lock,
                     HRESULT* phr, int buffers = 0);
  ~CSplitterOutputPin() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT Active() override;
  HRESULT Inactive() override;
  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) override;
  HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override;
  HRESULT Deliver(IMediaSample* sample) override;
  HRESULT DeliverBeginFlush() override;
  HRESULT DeliverEndFlush() override;
  HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

  // Turns one packet into a sample or a graph event; the caller keeps the packet.
  virtual HRESULT DeliverPacket(CPacket* packet);
  // Pins of text, script and subpicture streams never hold the demux thread back.
  virtual bool IsDiscontinuous();
  // Demux thread: false when the packet cannot give the delivery thread
  // anything to deliver on its own (the start of a unit that ends in a later
  // packet), so that it waits unannounced for the packet that ends it.
  virtual bool CompletesUnit(const CPacket* packet) { return true; }

  STDMETHODIMP Notify(IBaseFilter* self, Quality q) override;

  // Demux thread: takes the packet (or, for null, an end-of-stream mark) on S_OK.
  HRESULT QueuePacket(CPacket* packet);
  HRESULT QueueEndOfStream() { return QueuePacket(nullptr); }
  // Demux thread: wakes the delivery thread for packets queued since it was last woken.
  void WakeDeliveryThread();
  int QueueCount() { return m_queue.GetCount(); }
  // The queue's entries and bytes in one look.
  void QueueLevel(int* count, int* bytes) { m_queue.GetLevel(count, bytes); }

  // The splitter's own time-shift.
  HRESULT StartTimeShift(BOOL start, DWORD minutes);
  REFERENCE_TIME Seek_Timeshift(LONGLONG position, REFERENCE_TIME span);
  void SetTimeShiftReadHold(bool hold);

  // IMediaSeeking, forwarded to the filter.
  STDMETHODIMP GetCapabilities(DWORD* capabilities) override;
  STDMETHODIMP CheckCapabilities(DWORD* capabilities) override;
  STDMETHODIMP IsFormatSupported(const GUID* format) override;
  STDMETHODIMP QueryPreferredFormat(GUID* format) override;
  STDMETHODIMP GetTimeFormat(GUID* format) override;
  STDMETHODIMP IsUsingTimeFormat(const GUID* format) override;
  STDMETHODIMP SetTimeFormat(const GUID* format) override;
  STDMETHODIMP GetDuration(LONGLONG* duration) override;
  STDMETHODIMP GetStopPosition(LONGLONG* stop) override;
  STDMETHODIMP GetCurrentPosition(LONGLONG* current) override;
  STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                 const GUID* sourceFormat) override;
  STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override;
  STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  STDMETHODIMP SetRate(double rate) override;
  STDMETHODIMP GetRate(double* rate) override;
  STDMETHODIMP GetPreroll(LONGLONG* preroll) override;

 protected:
  DWORD ThreadProc() override;
  // After each new segment: a chain that ends in the script command renderer
  // gets a blank command.
  void FeedScriptCommandRenderer();
  CSplitterFilter* Splitter() const { return m_pSplitter; }

 private:
  // Takes the next packet to deliver from the queue or, in time-shift, the
  // ring. `count` is what was there to take.
  bool TakeNext(CPacket** packet, int* count);
  // Time-shift side of queueing and taking (splitter_output_timeshift.cpp).
  HRESULT QueueIntoRing(CPacket* packet);
  bool TakeFromRing(CPacket** packet, int* count);
  HRESULT SendCaptionEvent(const CPacket* packet, REFERENCE_TIME start);
  HRESULT SendBroadcastTimeEvent(const SYSTEMTIME& time);
  HRESULT RegrowAllocator(IMediaSample** sample, long needed);

  CSplitterFilter* m_pSplitter;
  // The offered types have a lock of their own, so that the delivery thread
  // can replace them without the state lock, which Stop holds while it
  // waits for that thread to end.
  CCritSec m_csMediaTypes;
  std::vector<CMediaType> m_mediaTypes;
  int m_buffers;
  CPacketQueue m_queue;
  // Set when packets wait in the queue or the time-shift read side changes.
  CAMEvent m_queued{FALSE};
  DWORD m_unannounced = 0;  // demux thread: packets queued since the last wake
  std::atomic<HRESULT> m_deliveryResult{S_OK};
  std::atomic<bool> m_flushing{false};
  std::atomic<bool> m_flushed{false};
  // Orders a delivery failure against a flush that ends at the same moment:
  // a failure seen before the end of a flush must not outlive it.
  CCritSec m_csDeliveryResult;
  CAMEvent m_endFlush{TRUE};

  // Time-shift: the ring lock guards these.
  CCritSec m_csRing;
  std::atomic<bool> m_timeShiftOn{false};
  bool m_readHold = false;
  int m_readPosition = 0;
  std::unique_ptr<CFacketQueue> m_ring;
};
