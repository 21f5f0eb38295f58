// CSplitterFilter: the base of the splitter filter. It owns the input pin and
// the output pins (found by track number), runs the demux thread that calls
// the concrete filter's demultiplexing steps, routes each packet to the pin of
// its track, meters the queues that hold the demux thread back, and fans
// flushes and new segments out to the pins. Seeking, progress, buffer
// information, the file source and the dormant time-shift: splitter_seeking.cpp.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "filter/splitter_input_pin.h"
#include "filter/splitter_interfaces.h"
#include "packet/packet.h"
#include "packet/packet_pool.h"
#include "streams.h"

class CSplitterOutputPin;
struct IReadRetryControl;

class CSplitterFilter : public CBaseFilter,
                        public CAMThread,
                        public IFileSourceFilter,
                        public IMediaSeeking,
                        public IAMOpenProgress,
                        public ISplitterBufferInfo {
 public:
  // Demux-thread commands.
  enum : DWORD { CMD_EXIT = 0, CMD_SEEK = 1 };

  // Queue limits of the two stream modes.
  struct BufferLimits {
    DWORD minPacketsPerPin;
    DWORD minBytesPerPin;
    DWORD maxPackets;
    DWORD maxBytes;
  };
  static constexpr BufferLimits kLiveLimits = {3, 512, 50, 1048576};
  static constexpr BufferLimits kFileLimits = {5, 1024, 100, 1048576};
  // Packets a pin's queue gathers before its delivery thread is woken: live
  // input wakes it for each one; a stored file, read as fast as it goes, in
  // batches, and whenever the demux thread is about to sleep. Each wake-up is
  // a thread switch that costs more than delivering the packets it brings.
  static constexpr DWORD kLiveWakeBatch = 1;
  static constexpr DWORD kFileWakeBatch = 256;

  CSplitterFilter(LPCTSTR name, LPUNKNOWN outer, HRESULT* phr, REFCLSID clsid);
  ~CSplitterFilter() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  const AMOVIESETUP_FILTER* GetSetupData() override { return nullptr; }

  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;

  // Called by the pins when their connections complete or break.
  HRESULT CompleteConnect(PIN_DIRECTION direction, CBasePin* pin);
  HRESULT BreakConnect(PIN_DIRECTION direction, CBasePin* pin);

  CSplitterOutputPin* GetOutputPin(DWORD track);
  // Demux thread: GetOutputPin's answer, remembered for the track until the
  // pin map next changes, so that routing a packet takes no lock.
  CSplitterOutputPin* DemuxOutputPin(DWORD track);
  HRESULT AddOutputPin(DWORD track, CSplitterOutputPin* pin);
  HRESULT RenameOutputPin(DWORD fromTrack, DWORD toTrack, const AM_MEDIA_TYPE* mt);
  HRESULT RemapOutputPin(DWORD fromTrack, DWORD toTrack);

  virtual HRESULT DeleteOutputs();
  virtual HRESULT CreateOutputs(IAsyncReader* reader) = 0;
  virtual bool DemuxInit() = 0;
  virtual void DemuxSeek(REFERENCE_TIME start) = 0;
  virtual bool DemuxLoop() = 0;
  virtual HRESULT SetNewPositions(const void* caller, LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                  DWORD stopFlags);

  // Hands a packet from the demux step to the output pin of its track. On a
  // failure result the packet stays with the caller; otherwise it is taken.
  HRESULT DeliverPacket(CPacket* packet);
  // True while the demux thread need not wait for the queues to drain.
  bool NeedsMoreData();
  // The demux thread's wait for room in a full queue: a delivery thread that
  // took a packet, or a flush, ends it before the time is up.
  void SignalQueueTaken() {
    if (m_waitingForRoom) m_queueTaken.Set();
  }
  void WaitForQueueRoom(DWORD ms);
  DWORD WakeBatch() const { return m_wakeBatch; }
  // Where the demux step takes its packets and the delivery threads return them.
  CPacketPool& Packets() { return m_packetPool; }
  // Demux thread, before it sleeps: every pin hears of what it has queued.
  void WakeDeliveryThreads();
  void DeliverBeginFlush();
  void DeliverEndFlush();

  // IMediaSeeking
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

  // IAMOpenProgress
  STDMETHODIMP QueryProgress(LONGLONG* total, LONGLONG* current) override;
  STDMETHODIMP AbortOperation() override;

  // ISplitterBufferInfo
  STDMETHODIMP_(int) GetCount() override;
  STDMETHODIMP GetStatus(int index, int* packets, int* bytes) override;
  STDMETHODIMP_(int) GetPriority() override;

  // IFileSourceFilter
  STDMETHODIMP Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) override;

  // The splitter's own time-shift; nothing in the system switches it on.
  HRESULT SetTimeShift(BOOL start, DWORD minutes);
  void HoldTimeShiftReads(bool hold);

  // What the output pins read and write while they deliver.
  CCritSec* StateLock() { return &m_csStateLock; }
  const BufferLimits& Limits() const { return m_limits; }
  // The delivery threads write these two for every sample: plain stores,
  // which a locked exchange for each would not be.
  void SetLastSampleTime(REFERENCE_TIME time) { m_lastSampleTime.store(time, std::memory_order_release); }
  REFERENCE_TIME LastSampleTime() const { return m_lastSampleTime; }
  // A sample of the running pass left at `segmentTime` (before the rate);
  // preroll before the segment's start does not move the position back.
  void NoteDelivered(REFERENCE_TIME segmentTime) {
    if (segmentTime >= 0) m_position.store(m_currentStart + segmentTime, std::memory_order_release);
  }
  // That position within the stream: what GetPositions answers and a relative seek starts from.
  REFERENCE_TIME CurrentPosition() const;
  bool IsFlushing() const { return m_flushing; }
  bool IsStopping() const { return m_stopping; }
  bool IsTimeShiftOn() const { return m_timeShiftOn; }
  REFERENCE_TIME TimeShiftFirstTime() const { return m_firstTime; }
  void SetTimeShiftFirstTime(REFERENCE_TIME time) { m_firstTime = time; }
  bool FirstTimeLatchArmed() const { return m_firstTimeLatch; }
  void DisarmFirstTimeLatch() { m_firstTimeLatch = false; }
  // Disarms the latch; true for the one caller that found it armed.
  bool TakeFirstTimeLatch() {
    return m_firstTimeLatch.load(std::memory_order_relaxed) && m_firstTimeLatch.exchange(false);
  }
  REFERENCE_TIME ReadBackBase() const { return m_readBackBase; }
  REFERENCE_TIME TimeShiftSpan() const { return m_timeShiftSpan; }
  REFERENCE_TIME Duration() const { return m_duration; }
  // Takes the one-shot step-back request.
  bool TakeStepBackRequest() { return m_stepBackRequest.exchange(false); }
  // The start of the running demux pass.
  REFERENCE_TIME CurrentStart() const { return m_currentStart; }

 protected:
  DWORD ThreadProc() override;

  // First in, last out: the pins give their packets back to it until they go.
  CPacketPool m_packetPool;
  CCritSec m_csStateLock;
  CCritSec m_csPinMap;
  CCritSec m_csMediaTypes;
  std::map<DWORD, CMediaType> m_pendingMediaTypes;
  std::list<CSplitterOutputPin*> m_retiredPins;
  IReadRetryControl* m_pRetryControl = nullptr;
  BufferLimits m_limits = kFileLimits;
  DWORD m_wakeBatch = kFileWakeBatch;
  std::u16string m_fileName;
  CSplitterInputPin* m_pInput = nullptr;
  std::list<CSplitterOutputPin*> m_outputs;

  std::atomic<int> m_progress{100};
  std::atomic<REFERENCE_TIME> m_duration{0};
  std::atomic<REFERENCE_TIME> m_timeShiftSpan{0};
  std::atomic<double> m_rate{1.0};

  // Used by the demux thread alone.
  std::vector<DWORD> m_discontinuitySent;
  std::list<CSplitterOutputPin*> m_activePins;

  CAMEvent m_endFlush{FALSE};
  std::atomic<bool> m_flushing{false};
  std::atomic<int> m_priority{15};
  CAMEvent m_runEvent{TRUE};
  CAMEvent m_queueTaken{FALSE};
  // Set while the demux thread waits for room; a signal that misses the wait
  // only leaves it to its time limit.
  std::atomic<bool> m_waitingForRoom{false};
  std::map<DWORD, CSplitterOutputPin*> m_pinMap;
  // Counts the pin map's changes, each made under the pin-map lock.
  std::atomic<unsigned> m_pinMapVersion{0};
  // The demux thread's last answers of the pin map (a video and an audio
  // track in turn), valid while the version they were read at holds.
  struct RememberedPin {
    DWORD track = 0;
    CSplitterOutputPin* pin = nullptr;
    unsigned version = ~0u;
  };
  RememberedPin m_rememberedPins[2];
  std::atomic<REFERENCE_TIME> m_currentStart{0};
  std::atomic<REFERENCE_TIME> m_currentStop{0};
  std::atomic<REFERENCE_TIME> m_lastSampleTime{0};
  // The media time of the last sample delivered, or the last seek's start:
  // the current position. The last sample time is the segment's stream
  // time at the rate, which is neither.
  std::atomic<REFERENCE_TIME> m_position{0};
  REFERENCE_TIME m_newStart = 0;
  REFERENCE_TIME m_newStop = 0;
  std::atomic<bool> m_stopping{false};

  // Seeking (splitter_seeking.cpp).
  REFERENCE_TIME m_lastSeekStart = CPacket::INVALID_TIME;
  REFERENCE_TIME m_lastSeekStop = CPacket::INVALID_TIME;
  std::vector<const void*> m_seekCallers;

  // Time-shift (splitter_seeking.cpp).
  std::atomic<bool> m_timeShiftOn{false};
  std::atomic<bool> m_firstTimeLatch{false};
  std::atomic<REFERENCE_TIME> m_firstTime{0};
  std::atomic<REFERENCE_TIME> m_readBackBase{0};
  std::atomic<bool> m_stepBackRequest{false};

 private:
  void ServeCommandsWithoutDemux();
  void DestroyRetiredPins();
};
