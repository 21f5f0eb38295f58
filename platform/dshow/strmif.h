// The streaming interfaces: pins, filters, samples, allocators, the graph,
// seeking, clocks and filter registration, in their Windows slot order.
#pragma once

#include "com/com.h"
#include "dshow/mediatype.h"

// Declared ahead because the interfaces refer to one another: IPin hands out an IEnumMediaTypes,
// and PIN_INFO points to an IBaseFilter.
struct IPin;
struct IBaseFilter;
struct IFilterGraph;
struct IEnumMediaTypes;
struct IMemAllocator;
struct IReferenceClock;

// Array lengths in WCHARs, so a name has at most 127 characters and its terminator.
#define MAX_PIN_NAME 128
#define MAX_FILTER_NAME 128

typedef enum _PinDirection { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 } PIN_DIRECTION;
typedef enum _FilterState { State_Stopped = 0, State_Paused = 1, State_Running = 2 } FILTER_STATE;

typedef struct _PinInfo {
  // QueryPinInfo adds a reference to this filter when it is not null, and the caller must release
  // it.
  IBaseFilter* pFilter;
  PIN_DIRECTION dir;
  WCHAR achName[MAX_PIN_NAME];
} PIN_INFO;

typedef struct _FilterInfo {
  WCHAR achName[MAX_FILTER_NAME];
  // Null while the filter is in no graph; otherwise it carries a reference for the caller to
  // release.
  IFilterGraph* pGraph;
} FILTER_INFO;

// The cbPrefix bytes lie in front of the address a sample gives out and are not counted in
// cbBuffer.
typedef struct _AllocatorProperties {
  long cBuffers;
  long cbBuffer;
  long cbAlign;
  long cbPrefix;
} ALLOCATOR_PROPERTIES;

// Handles carried as pointer-sized integers; the system clock casts them back to HANDLE before it
// signals them.
typedef DWORD_PTR HEVENT;
typedef DWORD_PTR HSEMAPHORE;

// Declaration order fixes the vtable slots. The three IUnknown methods take slots 0 to 2, so Next
// is slot 3 and Clone slot 6. Moving or inserting a method shifts the later ones and breaks
// callers built against the old layout.
struct IEnumPins : public IUnknown {
  // S_FALSE means fewer than count items were left. A null fetched is allowed only when count is
  // 1. The caller releases each pin it gets.
  STDMETHOD(Next)(ULONG count, IPin** pins, ULONG* fetched) PURE;
  STDMETHOD(Skip)(ULONG count) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumPins** clone) PURE;
};

struct IEnumMediaTypes : public IUnknown {
  // Each type handed out is allocated for the caller, who frees both the structure and its format
  // block.
  STDMETHOD(Next)(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) PURE;
  STDMETHOD(Skip)(ULONG count) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumMediaTypes** clone) PURE;
};

struct IPin : public IUnknown {
  // Called on the output pin, which in turn calls ReceiveConnection on receivePin. The type may be
  // null or partly filled, which leaves the pins to agree on the rest.
  STDMETHOD(Connect)(IPin* receivePin, const AM_MEDIA_TYPE* pmt) PURE;
  STDMETHOD(ReceiveConnection)(IPin* connector, const AM_MEDIA_TYPE* pmt) PURE;
  // Undoes this end only; the peer pin needs its own call, or it still believes it is connected.
  STDMETHOD(Disconnect)() PURE;
  // The pin returned carries a reference that the caller releases.
  STDMETHOD(ConnectedTo)(IPin** pin) PURE;
  STDMETHOD(ConnectionMediaType)(AM_MEDIA_TYPE* pmt) PURE;
  STDMETHOD(QueryPinInfo)(PIN_INFO* info) PURE;
  STDMETHOD(QueryDirection)(PIN_DIRECTION* dir) PURE;
  STDMETHOD(QueryId)(LPWSTR* id) PURE;
  STDMETHOD(QueryAccept)(const AM_MEDIA_TYPE* pmt) PURE;
  STDMETHOD(EnumMediaTypes)(IEnumMediaTypes** enumerator) PURE;
  STDMETHOD(QueryInternalConnections)(IPin** pins, ULONG* count) PURE;
  // Travels in order with the samples, after the last Receive of the stream.
  STDMETHOD(EndOfStream)() PURE;
  // May arrive while another thread is blocked in Receive. The pin refuses samples from here until
  // EndFlush, which lets that thread come free.
  STDMETHOD(BeginFlush)() PURE;
  STDMETHOD(EndFlush)() PURE;
  // Later sample times count from start: at rate 1 with start 50,000,000, a sample stamped 0 holds
  // the media at 5 seconds.
  STDMETHOD(NewSegment)(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) PURE;
};

struct IEnumFilters : public IUnknown {
  STDMETHOD(Next)(ULONG count, IBaseFilter** filters, ULONG* fetched) PURE;
  STDMETHOD(Skip)(ULONG count) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumFilters** clone) PURE;
};

struct IReferenceClock : public IUnknown {
  // S_FALSE is a success too: the system clock returns it, with the time filled in, when time has
  // not moved on since the last call.
  STDMETHOD(GetTime)(REFERENCE_TIME* time) PURE;
  STDMETHOD(AdviseTime)(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event, DWORD_PTR* cookie) PURE;
  // The semaphore is released first at startTime and then once per periodTime until Unadvise. A 10
  // ms period is 100,000.
  STDMETHOD(AdvisePeriodic)(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE semaphore,
                            DWORD_PTR* cookie) PURE;
  STDMETHOD(Unadvise)(DWORD_PTR cookie) PURE;
};

// IPersist puts GetClassID in slot 3, so Stop is slot 4 here.
struct IMediaFilter : public IPersist {
  STDMETHOD(Stop)() PURE;
  STDMETHOD(Pause)() PURE;
  // The clock time at which stream time is zero. With start 50,000,000, a sample stamped 2,000,000
  // is due at clock time 52,000,000.
  STDMETHOD(Run)(REFERENCE_TIME start) PURE;
  // Pause and Run may finish later, so this waits up to msTimeout for the change. Success codes
  // other than S_OK tell that it is still under way or that no data can be cued.
  STDMETHOD(GetState)(DWORD msTimeout, FILTER_STATE* state) PURE;
  // A null clock is valid and means that samples are rendered as they arrive, without waiting for
  // their times.
  STDMETHOD(SetSyncSource)(IReferenceClock* clock) PURE;
  STDMETHOD(GetSyncSource)(IReferenceClock** clock) PURE;
};

struct IBaseFilter : public IMediaFilter {
  STDMETHOD(EnumPins)(IEnumPins** enumerator) PURE;
  STDMETHOD(FindPin)(LPCWSTR id, IPin** pin) PURE;
  STDMETHOD(QueryFilterInfo)(FILTER_INFO* info) PURE;
  // A null graph tells the filter it is leaving. The filter keeps the graph pointer without a
  // reference, since the graph already holds the filter and a cycle would keep both alive.
  STDMETHOD(JoinFilterGraph)(IFilterGraph* graph, LPCWSTR name) PURE;
  STDMETHOD(QueryVendorInfo)(LPWSTR* vendorInfo) PURE;
};

struct IFilterGraph : public IUnknown {
  STDMETHOD(AddFilter)(IBaseFilter* filter, LPCWSTR name) PURE;
  STDMETHOD(RemoveFilter)(IBaseFilter* filter) PURE;
  STDMETHOD(EnumFilters)(IEnumFilters** enumerator) PURE;
  STDMETHOD(FindFilterByName)(LPCWSTR name, IBaseFilter** filter) PURE;
  // Joins exactly these two pins, whereas IGraphBuilder::Connect may put further filters between
  // them.
  STDMETHOD(ConnectDirect)(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt) PURE;
  STDMETHOD(Reconnect)(IPin* pin) PURE;
  STDMETHOD(Disconnect)(IPin* pin) PURE;
  STDMETHOD(SetDefaultSyncSource)() PURE;
};

struct IGraphBuilder : public IFilterGraph {
  STDMETHOD(Connect)(IPin* out, IPin* in) PURE;
  STDMETHOD(Render)(IPin* out) PURE;
  STDMETHOD(RenderFile)(LPCWSTR file, LPCWSTR playList) PURE;
  STDMETHOD(AddSourceFilter)(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) PURE;
  STDMETHOD(SetLogFile)(DWORD_PTR file) PURE;
  STDMETHOD(Abort)() PURE;
  STDMETHOD(ShouldOperationContinue)() PURE;
};

// Sample flags of IMemAllocator::GetBuffer.
#define AM_GBF_PREVFRAMESKIPPED 1
#define AM_GBF_NOTASYNCPOINT 2
// GetBuffer fails at once when no buffer is free, where it would otherwise block.
#define AM_GBF_NOWAIT 4
#define AM_GBF_NODDSURFACELOCK 8

struct IMediaSample : public IUnknown {
  STDMETHOD(GetPointer)(BYTE** buffer) PURE;
  STDMETHOD_(long, GetSize)() PURE;
  // Stream times, which may be missing altogether or lack only the end, so check the result before
  // using either value.
  STDMETHOD(GetTime)(REFERENCE_TIME* start, REFERENCE_TIME* end) PURE;
  // Null pointers clear the times and make the sample untimed.
  STDMETHOD(SetTime)(REFERENCE_TIME* start, REFERENCE_TIME* end) PURE;
  // Answers S_OK for yes and S_FALSE for no. Both pass SUCCEEDED, so compare with S_OK; IsPreroll
  // and IsDiscontinuity work the same way.
  STDMETHOD(IsSyncPoint)() PURE;
  STDMETHOD(SetSyncPoint)(BOOL sync) PURE;
  STDMETHOD(IsPreroll)() PURE;
  STDMETHOD(SetPreroll)(BOOL preroll) PURE;
  STDMETHOD_(long, GetActualDataLength)() PURE;
  STDMETHOD(SetActualDataLength)(long length) PURE;
  // S_FALSE with a null type means the format has not changed since the previous sample. Otherwise
  // the caller frees the returned copy.
  STDMETHOD(GetMediaType)(AM_MEDIA_TYPE** pmt) PURE;
  STDMETHOD(SetMediaType)(AM_MEDIA_TYPE* pmt) PURE;
  STDMETHOD(IsDiscontinuity)() PURE;
  STDMETHOD(SetDiscontinuity)(BOOL discontinuity) PURE;
  // Positions in the source's own numbering, such as frame numbers, independent of the stream
  // times from GetTime.
  STDMETHOD(GetMediaTime)(LONGLONG* start, LONGLONG* end) PURE;
  STDMETHOD(SetMediaTime)(LONGLONG* start, LONGLONG* end) PURE;
};

// Sample properties in one block (IMediaSample2).
#define AM_SAMPLE_SPLICEPOINT 0x1
#define AM_SAMPLE_PREROLL 0x2
#define AM_SAMPLE_DATADISCONTINUITY 0x4
#define AM_SAMPLE_TYPECHANGED 0x8
// Says that tStart can be used. tStop has its own bit, AM_SAMPLE_STOPVALID, since a sample may
// have a start and no end.
#define AM_SAMPLE_TIMEVALID 0x10
#define AM_SAMPLE_TIMEDISCONTINUITY 0x40
#define AM_SAMPLE_FLUSH_ON_PAUSE 0x80
#define AM_SAMPLE_STOPVALID 0x100
#define AM_SAMPLE_ENDOFSTREAM 0x200
#define AM_STREAM_MEDIA 0
#define AM_STREAM_CONTROL 1

typedef struct tagAM_SAMPLE2_PROPERTIES {
  DWORD cbData;
  DWORD dwTypeSpecificFlags;
  DWORD dwSampleFlags;
  LONG lActual;
  REFERENCE_TIME tStart;
  REFERENCE_TIME tStop;
  DWORD dwStreamId;
  AM_MEDIA_TYPE* pMediaType;
  BYTE* pbBuffer;
  LONG cbBuffer;
} AM_SAMPLE2_PROPERTIES;

struct IMediaSample2 : public IMediaSample {
  // The size limits how much is copied, so a caller can ask for the leading fields alone: 12 bytes
  // cover cbData, dwTypeSpecificFlags and dwSampleFlags.
  STDMETHOD(GetProperties)(DWORD size, BYTE* properties) PURE;
  STDMETHOD(SetProperties)(DWORD size, const BYTE* properties) PURE;
};

struct IMemAllocator : public IUnknown {
  // The allocator may settle on other values than requested, so the caller must check actual
  // before relying on a size or count.
  STDMETHOD(SetProperties)(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) PURE;
  STDMETHOD(GetProperties)(ALLOCATOR_PROPERTIES* props) PURE;
  STDMETHOD(Commit)() PURE;
  // Makes waiting and later GetBuffer calls fail. Samples still held outside stay valid, and the
  // memory goes only when they have come back.
  STDMETHOD(Decommit)() PURE;
  STDMETHOD(GetBuffer)(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) PURE;
  // Called by a sample when its last reference goes; users of a sample call Release on it instead.
  STDMETHOD(ReleaseBuffer)(IMediaSample* sample) PURE;
};

struct IMemInputPin : public IUnknown {
  STDMETHOD(GetAllocator)(IMemAllocator** allocator) PURE;
  // With readOnly set, the receiver must not change the samples in place, because others may be
  // reading the same buffer.
  STDMETHOD(NotifyAllocator)(IMemAllocator* allocator, BOOL readOnly) PURE;
  STDMETHOD(GetAllocatorRequirements)(ALLOCATOR_PROPERTIES* props) PURE;
  // The sample belongs to the caller; a receiver that keeps it past the call needs its own
  // reference. S_FALSE asks the sender to stop sending.
  STDMETHOD(Receive)(IMediaSample* sample) PURE;
  STDMETHOD(ReceiveMultiple)(IMediaSample** samples, long count, long* processed) PURE;
  STDMETHOD(ReceiveCanBlock)() PURE;
};

struct IAsyncReader : public IUnknown {
  STDMETHOD(RequestAllocator)(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props, IMemAllocator** actual) PURE;
  // The sample's times carry the byte range, scaled by 10,000,000: bytes 512 to 1024 are set as
  // 5,120,000,000 to 10,240,000,000. The result comes back through WaitForNext with the same user
  // value.
  STDMETHOD(Request)(IMediaSample* sample, DWORD_PTR user) PURE;
  STDMETHOD(WaitForNext)(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) PURE;
  // Range and buffer must meet the agreed alignment here, while SyncRead takes any position and
  // length.
  STDMETHOD(SyncReadAligned)(IMediaSample* sample) PURE;
  STDMETHOD(SyncRead)(LONGLONG position, LONG length, BYTE* buffer) PURE;
  STDMETHOD(Length)(LONGLONG* total, LONGLONG* available) PURE;
  STDMETHOD(BeginFlush)() PURE;
  STDMETHOD(EndFlush)() PURE;
};

// IMediaSeeking capabilities and SetPositions flags.
enum AM_SEEKING_SEEKING_CAPABILITIES {
  // Bits that combine: 0x7 means absolute, forward and backward seeking.
  AM_SEEKING_CanSeekAbsolute = 0x1,
  AM_SEEKING_CanSeekForwards = 0x2,
  AM_SEEKING_CanSeekBackwards = 0x4,
  AM_SEEKING_CanGetCurrentPos = 0x8,
  AM_SEEKING_CanGetStopPos = 0x10,
  AM_SEEKING_CanGetDuration = 0x20,
  AM_SEEKING_CanPlayBackwards = 0x40,
  AM_SEEKING_CanDoSegments = 0x80,
  AM_SEEKING_Source = 0x100,
};
enum AM_SEEKING_SEEKING_FLAGS {
  AM_SEEKING_NoPositioning = 0,
  AM_SEEKING_AbsolutePositioning = 0x1,
  AM_SEEKING_RelativePositioning = 0x2,
  AM_SEEKING_IncrementalPositioning = 0x3,
  // The low two bits are one mode number, not separate flags, so mask before comparing: 0x9 & 0x3
  // is 1, absolute positioning, with AM_SEEKING_ReturnTime beside it. A test of bit 0x1 alone
  // would also match incremental positioning.
  AM_SEEKING_PositioningBitsMask = 0x3,
  AM_SEEKING_SeekToKeyFrame = 0x4,
  AM_SEEKING_ReturnTime = 0x8,
  AM_SEEKING_Segment = 0x10,
  AM_SEEKING_NoFlush = 0x20,
};

struct IMediaSeeking : public IUnknown {
  STDMETHOD(GetCapabilities)(DWORD* capabilities) PURE;
  // In and out: the caller passes the bits it wants and gets back those available. S_FALSE means
  // only some of them are.
  STDMETHOD(CheckCapabilities)(DWORD* capabilities) PURE;
  STDMETHOD(IsFormatSupported)(const GUID* format) PURE;
  STDMETHOD(QueryPreferredFormat)(GUID* format) PURE;
  STDMETHOD(GetTimeFormat)(GUID* format) PURE;
  STDMETHOD(IsUsingTimeFormat)(const GUID* format) PURE;
  STDMETHOD(SetTimeFormat)(const GUID* format) PURE;
  STDMETHOD(GetDuration)(LONGLONG* duration) PURE;
  STDMETHOD(GetStopPosition)(LONGLONG* stop) PURE;
  STDMETHOD(GetCurrentPosition)(LONGLONG* current) PURE;
  // A null format pointer stands for the format in use.
  STDMETHOD(ConvertTimeFormat)(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                               const GUID* sourceFormat) PURE;
  // Each position has its own flags. To move to 5 seconds and leave the stop alone, pass
  // 50,000,000 with absolute positioning and AM_SEEKING_NoPositioning for the stop.
  STDMETHOD(SetPositions)(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) PURE;
  STDMETHOD(GetPositions)(LONGLONG* current, LONGLONG* stop) PURE;
  STDMETHOD(GetAvailable)(LONGLONG* earliest, LONGLONG* latest) PURE;
  STDMETHOD(SetRate)(double rate) PURE;
  STDMETHOD(GetRate)(double* rate) PURE;
  STDMETHOD(GetPreroll)(LONGLONG* preroll) PURE;
};

struct IMediaEventSink : public IUnknown {
  STDMETHOD(Notify)(long eventCode, LONG_PTR param1, LONG_PTR param2) PURE;
};

struct IFileSourceFilter : public IUnknown {
  STDMETHOD(Load)(LPCOLESTR fileName, const AM_MEDIA_TYPE* pmt) PURE;
  STDMETHOD(GetCurFile)(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) PURE;
};

struct IAMOpenProgress : public IUnknown {
  STDMETHOD(QueryProgress)(LONGLONG* total, LONGLONG* current) PURE;
  STDMETHOD(AbortOperation)() PURE;
};

#define AMSTREAMSELECTINFO_ENABLED 0x1
#define AMSTREAMSELECTINFO_EXCLUSIVE 0x2
// Enable works on the stream's group: this flag picks the one stream and turns the others in the
// group off, ENABLEALL turns on the whole group, and 0 turns it all off.
#define AMSTREAMSELECTENABLE_ENABLE 0x1
#define AMSTREAMSELECTENABLE_ENABLEALL 0x2

struct IAMStreamSelect : public IUnknown {
  STDMETHOD(Count)(DWORD* streams) PURE;
  // Output pointers may be null for values the caller does not want. Returned types and names are
  // the caller's to free.
  STDMETHOD(Info)(long index, AM_MEDIA_TYPE** pmt, DWORD* flags, LCID* lcid, DWORD* group, WCHAR** name,
                  IUnknown** object, IUnknown** unk) PURE;
  STDMETHOD(Enable)(long index, DWORD flags) PURE;
};

typedef enum tagQualityMessageType { Famine = 0, Flood = 1 } QualityMessageType;
typedef struct tagQuality {
  QualityMessageType Type;
  // In thousandths of the present rate: 1000 keeps it, 800 asks for 80 percent.
  long Proportion;
  // Positive when samples arrive late, negative when they are early.
  REFERENCE_TIME Late;
  REFERENCE_TIME TimeStamp;
} Quality;

struct IQualityControl : public IUnknown {
  STDMETHOD(Notify)(IBaseFilter* self, Quality q) PURE;
  STDMETHOD(SetSink)(IQualityControl* sink) PURE;
};

struct IVideoFrameStep : public IUnknown {
  STDMETHOD(Step)(DWORD frames, IUnknown* stepObject) PURE;
  STDMETHOD(CanStep)(long multiple, IUnknown* stepObject) PURE;
  STDMETHOD(CancelStep)() PURE;
};

struct IAMovieSetup : public IUnknown {
  STDMETHOD(Register)() PURE;
  STDMETHOD(Unregister)() PURE;
};

// Filter registration data (AMOVIESETUP_* are the base classes' names for them).
#define MERIT_PREFERRED 0x800000
#define MERIT_NORMAL 0x600000
#define MERIT_UNLIKELY 0x400000
// Automatic graph building passes over filters with this merit or less. That covers both
// compressor merits, since 0x100050 is below 0x200000.
#define MERIT_DO_NOT_USE 0x200000
#define MERIT_SW_COMPRESSOR 0x100000
#define MERIT_HW_COMPRESSOR 0x100050

typedef struct {
  const CLSID* clsMajorType;
  const CLSID* clsMinorType;
} REGPINTYPES;

typedef struct {
  const WCHAR* strName;
  BOOL bRendered;
  BOOL bOutput;
  BOOL bZero;
  BOOL bMany;
  const CLSID* clsConnectsToFilter;
  const WCHAR* strConnectsToPin;
  UINT nMediaTypes;
  const REGPINTYPES* lpMediaType;
} REGFILTERPINS;

typedef struct {
  CLSID clsMedium;
  DWORD dw1;
  DWORD dw2;
} REGPINMEDIUM;

// These bits take the place of the four BOOL fields in REGFILTERPINS: an output pin that may have
// many instances is 0x8 | 0x4, or 0xC.
#define REG_PINFLAG_B_ZERO 0x1
#define REG_PINFLAG_B_RENDERER 0x2
#define REG_PINFLAG_B_MANY 0x4
#define REG_PINFLAG_B_OUTPUT 0x8

typedef struct {
  DWORD dwFlags;
  UINT cInstances;
  UINT nMediaTypes;
  const REGPINTYPES* lpMediaType;
  UINT nMediums;
  const REGPINMEDIUM* lpMedium;
  const CLSID* clsPinCategory;
} REGFILTERPINS2;

typedef struct {
  // Selects the union member: 1 for cPins and rgPins, 2 for cPins2 and rgPins2. They share
  // storage, so a wrong version makes the array be read with the wrong element layout.
  DWORD dwVersion;
  DWORD dwMerit;
  union {
    struct {
      ULONG cPins;
      const REGFILTERPINS* rgPins;
    };
    struct {
      ULONG cPins2;
      const REGFILTERPINS2* rgPins2;
    };
  };
} REGFILTER2;

// Plain aliases, so setup tables written with these names can be passed where the registration
// structures are expected.
typedef REGPINTYPES AMOVIESETUP_MEDIATYPE, *PAMOVIESETUP_MEDIATYPE;
typedef REGFILTERPINS AMOVIESETUP_PIN, *PAMOVIESETUP_PIN;
typedef struct _AMOVIESETUP_FILTER {
  const CLSID* clsID;
  const WCHAR* strName;
  DWORD dwMerit;
  UINT nPins;
  const AMOVIESETUP_PIN* lpPin;
} AMOVIESETUP_FILTER, *PAMOVIESETUP_FILTER;

struct IFilterMapper2 : public IUnknown {
  STDMETHOD(CreateCategory)(REFCLSID category, DWORD merit, LPCWSTR description) PURE;
  STDMETHOD(UnregisterFilter)(const CLSID* category, LPCOLESTR instance, REFCLSID filter) PURE;
  STDMETHOD(RegisterFilter)(REFCLSID filter, LPCWSTR name, IMoniker** moniker, const CLSID* category,
                            LPCOLESTR instance, const REGFILTER2* data) PURE;
  // The type counts are in pairs of major type and subtype, so inputTypeCount 2 means four GUIDs
  // in inputTypes.
  STDMETHOD(EnumMatchingFilters)(IEnumMoniker** enumerator, DWORD flags, BOOL exactMatch, DWORD minMerit,
                                 BOOL inputNeeded, DWORD inputTypeCount, const GUID* inputTypes,
                                 const REGPINMEDIUM* inputMedium, const CLSID* inputPinCategory, BOOL render,
                                 BOOL outputNeeded, DWORD outputTypeCount, const GUID* outputTypes,
                                 const REGPINMEDIUM* outputMedium, const CLSID* outputPinCategory) PURE;
};

struct ICreateDevEnum : public IUnknown {
  // An empty category gives S_FALSE and a null enumerator, so test for S_OK before using it.
  STDMETHOD(CreateClassEnumerator)(REFCLSID category, IEnumMoniker** enumerator, DWORD flags) PURE;
};

// The identifiers are part of the binary contract and must match the Windows values, since
// QueryInterface compares them whole. Many differ in the first field alone, so a slip there can
// name another interface.
DEFINE_GUID(IID_IPin, 0x56A86891, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IEnumPins, 0x56A86892, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IEnumFilters, 0x56A86893, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IBaseFilter, 0x56A86895, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IReferenceClock, 0x56A86897, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IMediaFilter, 0x56A86899, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IMediaSample, 0x56A8689A, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IMediaSample2, 0x36B73884, 0xC2C8, 0x11CF, 0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60);
DEFINE_GUID(IID_IMemAllocator, 0x56A8689C, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IMemInputPin, 0x56A8689D, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IFilterGraph, 0x56A8689F, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IMediaEventSink, 0x56A868A2, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IQualityControl, 0x56A868A5, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IFileSourceFilter, 0x56A868A6, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IGraphBuilder, 0x56A868A9, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IAsyncReader, 0x56A868AA, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IEnumMediaTypes, 0x89C31040, 0x846B, 0x11CE, 0x97, 0xD3, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A);
DEFINE_GUID(IID_IMediaSeeking, 0x36B73880, 0xC2C8, 0x11CF, 0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60);
DEFINE_GUID(IID_IAMovieSetup, 0xA3D8CEC0, 0x7E5A, 0x11CF, 0xBB, 0xC5, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x20);
DEFINE_GUID(IID_IAMOpenProgress, 0x8E1C39A1, 0xDE53, 0x11CF, 0xAA, 0x63, 0x00, 0x80, 0xC7, 0x44, 0x52, 0x8D);
DEFINE_GUID(IID_IAMStreamSelect, 0xC1960960, 0x17F5, 0x11D1, 0xAB, 0xE1, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x75);
DEFINE_GUID(IID_IVideoFrameStep, 0xE46A9787, 0x2B71, 0x444D, 0xA4, 0xB5, 0x1F, 0xAB, 0x7B, 0x70, 0x8D, 0x6A);
DEFINE_GUID(IID_IFilterMapper2, 0xB79BB0B0, 0x33C1, 0x11D1, 0xAB, 0xE1, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x75);
DEFINE_GUID(IID_ICreateDevEnum, 0x29840822, 0x5B84, 0x11D0, 0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86);
