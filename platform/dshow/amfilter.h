// The filter and pin base classes: CBaseFilter, CBasePin with its
// connection protocol, the pin and media-type enumerators, and the
// push-model output and input pins.
#pragma once

#include "com/combase.h"
#include "dshow/amalloc.h"
#include "dshow/mtype.h"
#include "dshow/reftime.h"
#include "dshow/strmif.h"
#include "dshow/evcode.h"
#include "dshow/vfwmsgs.h"
#include "dshow/wxutil.h"

// Supplies the common skeleton of a DirectShow filter. The filter holds the running state and
// hands out pins by index; each pin reads that state through its filter and negotiates a media
// type with one peer. Data moves from an output pin, which takes buffers from its allocator and
// delivers them, to the IMemInputPin of the connected input pin. Enumerators keep only a position
// and a version number, and compare the version with their owner's counter to notice changes.
class CBasePin;

class PELKO_API CBaseFilter : public CUnknown, public IBaseFilter, public IAMovieSetup {
 public:
  CBaseFilter(LPCTSTR name, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid, HRESULT* phr = nullptr);
  ~CBaseFilter() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IPersist
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  // IMediaFilter
  STDMETHODIMP GetState(DWORD msTimeout, FILTER_STATE* state) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  // IBaseFilter
  STDMETHODIMP EnumPins(IEnumPins** enumerator) override;
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  STDMETHODIMP QueryVendorInfo(LPWSTR* vendorInfo) override;
  // IAMovieSetup
  STDMETHODIMP Register() override;
  STDMETHODIMP Unregister() override;

  virtual int GetPinCount() = 0;
  // A filter whose pin set changes must also call IncrementPinVersion; otherwise enumerators
  // already handed out still see an equal version and carry on with a stale position.
  virtual CBasePin* GetPin(int n) = 0;
  virtual const AMOVIESETUP_FILTER* GetSetupData() { return nullptr; }

  virtual HRESULT StreamTime(CRefTime& time);
  // True when paused as well as when running. Takes the filter lock, so it can wait for a thread
  // holding it, unlike IsStopped, which reads the atomic state directly.
  BOOL IsActive() {
    CAutoLock lock(m_pLock);
    return m_State != State_Stopped;
  }
  BOOL IsStopped() { return m_State == State_Stopped; }
  // Sends an event to the graph; EC_COMPLETE carries the filter as its second parameter.
  HRESULT NotifyEvent(long eventCode, LONG_PTR param1, LONG_PTR param2);
  IFilterGraph* GetFilterGraph() { return m_pGraph; }
  HRESULT ReconnectPin(IPin* pin, const AM_MEDIA_TYPE* pmt);
  virtual LONG GetPinVersion() { return m_PinVersion; }
  void IncrementPinVersion() { ++m_PinVersion; }

 protected:
  // Lets CBasePin::IsStopped read m_State. Friendship is not inherited, so derived pins have to go
  // through the public accessors.
  friend class CBasePin;

  std::atomic<FILTER_STATE> m_State{State_Stopped};
  IReferenceClock* m_pClock = nullptr;
  // Reference clock time at which stream time is zero: with a start of 48 s and the clock at 50 s,
  // stream time is 2 s.
  CRefTime m_tStart;
  CLSID m_clsid;
  // Passed in at construction, so filter and pins can share one lock. IsActive locks through it,
  // so it must not be null and must outlive its users.
  CCritSec* m_pLock;
  WCHAR* m_pName = nullptr;
  IFilterGraph* m_pGraph = nullptr;      // not counted: the graph holds the filter
  IMediaEventSink* m_pSink = nullptr;    // not counted, for the same reason
  LONG m_PinVersion = 1;
};

// One end of a connection. A concrete pin has to supply CheckMediaType, and also BeginFlush and
// EndFlush, which IPin demands and this class does not declare.
class PELKO_API CBasePin : public CUnknown, public IPin, public IQualityControl {
 public:
  CBasePin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName,
           PIN_DIRECTION dir);
  ~CBasePin() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // A pin lives as long as its filter: its references are the filter's.
  STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
  // It follows that an outstanding pin reference keeps the whole filter alive, and that releasing
  // the last one can destroy the filter together with the pin.
  STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

  // IPin
  STDMETHODIMP Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) override;
  // The receiving half of Connect: the connecting pin calls this on its peer with the type it
  // proposes, and a failure code rejects that type.
  STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP ConnectedTo(IPin** pin) override;
  // Fills the caller's structure; the caller then owns its format block and must free it.
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
  STDMETHODIMP QueryDirection(PIN_DIRECTION* dir) override;
  STDMETHODIMP QueryId(LPWSTR* id) override;
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** enumerator) override;
  STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  // IQualityControl
  STDMETHODIMP Notify(IBaseFilter* self, Quality q) override;
  STDMETHODIMP SetSink(IQualityControl* sink) override;

  // Connection protocol, overridden by derived pins.
  virtual HRESULT CheckMediaType(const CMediaType* pmt) = 0;
  virtual HRESULT SetMediaType(const CMediaType* pmt);
  virtual HRESULT GetMediaType(int position, CMediaType* pmt);
  virtual LONG GetMediaTypeVersion() { return m_TypeVersion; }
  // Call when the list of offered types changes, so that existing CEnumMediaTypes objects report
  // themselves out of sync.
  void IncrementTypeVersion() { ++m_TypeVersion; }
  virtual HRESULT CheckConnect(IPin* pin);
  virtual HRESULT BreakConnect();
  virtual HRESULT CompleteConnect(IPin* receivePin);
  virtual HRESULT DisconnectInternal();
  // Streaming state changes, called by the filter for connected pins.
  virtual HRESULT Active();
  virtual HRESULT Inactive();
  virtual HRESULT Run(REFERENCE_TIME start);

  BOOL IsConnected() const { return m_Connected != nullptr; }
  // Returns the bare member without adding a reference, so the caller must not release it. A pin
  // obtained through ConnectedTo does have to be released.
  IPin* GetConnected() const { return m_Connected; }
  BOOL IsStopped() const { return m_pFilter->m_State == State_Stopped; }
  LPWSTR Name() const { return m_pName; }
  // Gives out the member itself, not a copy: writing through the reference alters the pin's own
  // type, and a later change of type shows through it.
  CMediaType& CurrentMediaType() { return m_mt; }
  REFERENCE_TIME CurrentStartTime() const { return m_tStart; }
  REFERENCE_TIME CurrentStopTime() const { return m_tStop; }
  double CurrentRate() const { return m_dRate; }
  BOOL CanReconnectWhenActive() const { return m_bCanReconnectWhenActive; }
  void SetReconnectWhenActive(BOOL can) { m_bCanReconnectWhenActive = can; }

 protected:
  // The type comes from the caller of Connect and, by the IPin contract, may be null or only
  // partly specified.
  virtual HRESULT AgreeMediaType(IPin* receivePin, const CMediaType* pmt);
  virtual HRESULT TryMediaTypes(IPin* receivePin, const CMediaType* pmt, IEnumMediaTypes* enumerator);
  virtual HRESULT AttemptConnection(IPin* receivePin, const CMediaType* pmt);

  WCHAR* m_pName = nullptr;
  // Doubles as the connected flag, since IsConnected only tests it for null.
  IPin* m_Connected = nullptr;
  PIN_DIRECTION m_dir;
  CCritSec* m_pLock;
  std::atomic<bool> m_bRunTimeError{false};
  bool m_bCanReconnectWhenActive = false;
  bool m_bTryMyTypesFirst = false;
  CBaseFilter* m_pFilter;
  IQualityControl* m_pQSink = nullptr;
  LONG m_TypeVersion = 1;
  CMediaType m_mt;
  CRefTime m_tStart;
  // With the rate of 1.0 below, this default describes an open-ended segment at normal speed.
  CRefTime m_tStop = MAX_TIME;
  double m_dRate = 1.0;
};

// Enumerates a filter's pins; fails with VFW_E_ENUM_OUT_OF_SYNC once the
// filter's pin set changed, until Reset.
class PELKO_API CEnumPins : public IEnumPins {
 public:
  CEnumPins(CBaseFilter* filter, CEnumPins* copyFrom);
  virtual ~CEnumPins();

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // By COM convention S_FALSE means fewer pins than requested were returned, and fetched may be
  // null only when count is 1. The caller releases each pin.
  STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumPins** clone) override;

 private:
  // Tests for any difference: an enumerator holding version 1 is out of sync as soon as the
  // filter's counter reads 2.
  BOOL AreWeOutOfSync() { return m_pFilter->GetPinVersion() != m_Version; }

  // Starts at one, the creator's own reference, so a new enumerator can be handed out without
  // another AddRef.
  std::atomic<LONG> m_cRef{1};
  CBaseFilter* m_pFilter;
  int m_Position = 0;
  LONG m_Version;
};

class PELKO_API CEnumMediaTypes : public IEnumMediaTypes {
 public:
  CEnumMediaTypes(CBasePin* pin, CEnumMediaTypes* copyFrom);
  virtual ~CEnumMediaTypes();

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // Each returned type is a separate allocation that the caller must free, including its format
  // block.
  STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumMediaTypes** clone) override;

 private:
  BOOL AreWeOutOfSync() { return m_pPin->GetMediaTypeVersion() != m_Version; }

  std::atomic<LONG> m_cRef{1};
  // Dereferenced on every sync check, so the pin must stay alive as long as the enumerator.
  CBasePin* m_pPin;
  int m_Position = 0;
  LONG m_Version;
};

// An output pin that pushes samples from an allocator into the connected
// input pin's IMemInputPin.
class PELKO_API CBaseOutputPin : public CBasePin {
 public:
  CBaseOutputPin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name);

  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);
  // The allocator may grant something other than what was asked, so an override should check the
  // actual properties before accepting them.
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
  virtual HRESULT InitAllocator(IMemAllocator** allocator);
  // Can block while all buffers are in use, unless the flags forbid waiting; decommitting the
  // allocator releases a blocked caller.
  virtual HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                    DWORD flags);
  // The caller keeps its own reference and still releases the sample afterwards.
  virtual HRESULT Deliver(IMediaSample* sample);
  virtual HRESULT DeliverEndOfStream();
  virtual HRESULT DeliverBeginFlush();
  virtual HRESULT DeliverEndFlush();
  virtual HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  // Data flows out, never in.
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

 protected:
  IMemAllocator* m_pAllocator = nullptr;
  IMemInputPin* m_pInputPin = nullptr;
};

// An input pin that receives pushed samples.
class PELKO_API CBaseInputPin : public CBasePin, public IMemInputPin {
 public:
  CBaseInputPin(LPCTSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name);
  ~CBaseInputPin() override;

  // Repeated because IMemInputPin brings in another IUnknown base, whose methods the declaration
  // in CBasePin does not override.
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IMemInputPin
  STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
  // When readOnly is true the buffers must not be modified in place; a filter that changes data
  // has to copy it first.
  STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP ReceiveMultiple(IMediaSample** samples, long count, long* processed) override;
  // S_FALSE promises that Receive never blocks; S_OK means it might.
  STDMETHODIMP ReceiveCanBlock() override;

  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

  HRESULT BreakConnect() override;
  HRESULT Inactive() override;

  BOOL IsReadOnly() const { return m_bReadOnly; }
  BOOL IsFlushing() const { return m_bFlushing; }
  // S_OK while samples may be received, S_FALSE while flushing, an error otherwise.
  virtual HRESULT CheckStreaming();
  HRESULT PassNotify(Quality& q);

 protected:
  IMemAllocator* m_pAllocator = nullptr;
  BYTE m_bReadOnly = FALSE;
  // Atomic because a flush arrives on a different thread from the one delivering samples, possibly
  // while Receive is still in progress.
  std::atomic<bool> m_bFlushing{false};
  AM_SAMPLE2_PROPERTIES m_SampleProps{};
};
