// The filter graph manager (CLSID_FilterGraph): holds the filters, builds
// connections, drives state changes downstream first, queues events, and
// forwards seeking, audio, video and frame stepping to the filters that
// implement them.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "com/combase.h"
#include "dshow/control.h"
#include "dshow/fgevents.h"
#include "dshow/strmif.h"

// Presents one COM object that answers for the whole graph, with NonDelegatingQueryInterface
// handing out the interface a client asks for. The filter list is the shared core: list changes,
// direct connections and graph walks all work on m_filters under m_lock. State, clock and position
// fields sit beside it, while completion tracking has a lock of its own. Private helpers that
// return filters or interfaces pass references to the caller, who must release them.
class CFilterGraph : public CUnknown,
                     public IGraphBuilder,
                     public IMediaControl,
                     public IMediaEventEx,
                     public IMediaEventSink,
                     public IMediaSeeking,
                     public IBasicAudio,
                     public IBasicVideo,
                     public IVideoWindow,
                     public IVideoFrameStep {
 public:
  // A non-null outer makes the graph part of an aggregate, and CUnknown is given that outer
  // object. The graph starts stopped, empty and without a clock.
  explicit CFilterGraph(LPUNKNOWN outer);
  // Stops the graph and removes all filters, so filters that clients still hold outlive it
  // disconnected and no longer joined to it.
  ~CFilterGraph() override;
  // Has the signature the class registration expects, and returns null if the allocation fails.
  static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

  // Each interface base declares its own QueryInterface, AddRef and Release; this one set of
  // overrides serves them all. Interface lookup ends up in NonDelegatingQueryInterface, so a new
  // interface must be added there as well as to the base list.
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IFilterGraph
  STDMETHODIMP AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  // Works in any state: a filter is stopped first if the graph is not. The pointer may be dead
  // after the call unless the caller holds a reference of its own. An unknown filter gives
  // VFW_E_NOT_FOUND.
  STDMETHODIMP RemoveFilter(IBaseFilter* filter) override;
  // The enumerator works on a copy of the list taken now and reports VFW_E_ENUM_OUT_OF_SYNC after
  // a later add or remove. The caller releases it.
  STDMETHODIMP EnumFilters(IEnumFilters** enumerator) override;
  // The match is exact, including case, and is made against the stored name, which AddFilter may
  // have shortened or numbered. On success the caller owns a reference; otherwise the result is
  // set to null.
  STDMETHODIMP FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
  // Connects exactly these two pins and puts no filter between them. Both owners must already be
  // in the graph, and the pins must be passed in output, input order.
  STDMETHODIMP ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt) override;
  // Accepts either end of an existing connection and requires a stopped graph. The error from
  // ConnectedTo is passed on if the pin is not connected.
  STDMETHODIMP Reconnect(IPin* pin) override;
  // Breaks only the end it is given, so a caller has to make a second call for the peer.
  // RemoveFilter handles both ends itself.
  STDMETHODIMP Disconnect(IPin* pin) override;
  STDMETHODIMP SetDefaultSyncSource() override;
  // IGraphBuilder
  STDMETHODIMP Connect(IPin* out, IPin* in) override;
  STDMETHODIMP Render(IPin* out) override;
  // This overload and the three-argument AddSourceFilter below return E_NOTIMPL. The overloads of
  // the same names under IMediaControl are separate functions, told apart by their parameters.
  STDMETHODIMP RenderFile(LPCWSTR file, LPCWSTR playList) override;
  STDMETHODIMP AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) override;
  STDMETHODIMP SetLogFile(DWORD_PTR file) override;
  STDMETHODIMP Abort() override;
  // Returns S_FALSE once Abort has been called. That is also a success code, so callers must
  // compare with S_OK and not use SUCCEEDED.
  STDMETHODIMP ShouldOperationContinue() override;

  // IDispatch (shared by the automation-style interfaces): no type library.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  // GetTypeInfoCount reports 0, so a well-behaved automation client does not get as far as this
  // call. One override covers the IDispatch part of each interface that has one.
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IMediaControl
  STDMETHODIMP Run() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP GetState(LONG msTimeout, OAFilterState* state) override;
  STDMETHODIMP RenderFile(BSTR fileName) override;
  STDMETHODIMP AddSourceFilter(BSTR fileName, IDispatch** filterInfo) override;
  // Neither collection is provided, and the output pointer is left unwritten, so callers must
  // check the result before using it. EnumFilters is the way to list the filters.
  STDMETHODIMP get_FilterCollection(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_RegFilterCollection(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP StopWhenReady() override;

  // IMediaEvent(Ex)
  STDMETHODIMP GetEventHandle(OAEVENT* event) override;
  STDMETHODIMP GetEvent(long* eventCode, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) override;
  STDMETHODIMP WaitForCompletion(long msTimeout, long* eventCode) override;
  STDMETHODIMP CancelDefaultHandling(long eventCode) override;
  STDMETHODIMP RestoreDefaultHandling(long eventCode) override;
  STDMETHODIMP FreeEventParams(long eventCode, LONG_PTR param1, LONG_PTR param2) override;
  STDMETHODIMP SetNotifyWindow(OAHWND hwnd, long message, LONG_PTR instanceData) override;
  STDMETHODIMP SetNotifyFlags(long noNotifyFlags) override;
  STDMETHODIMP GetNotifyFlags(long* noNotifyFlags) override;

  // IMediaEventSink
  STDMETHODIMP Notify(long eventCode, LONG_PTR param1, LONG_PTR param2) override;

  // IMediaSeeking, over the seeking of every rendered stream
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

  // IBasicAudio
  STDMETHODIMP put_Volume(long volume) override;
  STDMETHODIMP get_Volume(long* volume) override;
  STDMETHODIMP put_Balance(long balance) override;
  STDMETHODIMP get_Balance(long* balance) override;

  // IBasicVideo
  STDMETHODIMP get_AvgTimePerFrame(REFTIME* time) override;
  STDMETHODIMP get_BitRate(long* rate) override;
  STDMETHODIMP get_BitErrorRate(long* rate) override;
  STDMETHODIMP get_VideoWidth(long* width) override;
  STDMETHODIMP get_VideoHeight(long* height) override;
  STDMETHODIMP put_SourceLeft(long value) override;
  STDMETHODIMP get_SourceLeft(long* value) override;
  STDMETHODIMP put_SourceWidth(long value) override;
  STDMETHODIMP get_SourceWidth(long* value) override;
  STDMETHODIMP put_SourceTop(long value) override;
  STDMETHODIMP get_SourceTop(long* value) override;
  STDMETHODIMP put_SourceHeight(long value) override;
  STDMETHODIMP get_SourceHeight(long* value) override;
  STDMETHODIMP put_DestinationLeft(long value) override;
  STDMETHODIMP get_DestinationLeft(long* value) override;
  STDMETHODIMP put_DestinationWidth(long value) override;
  STDMETHODIMP get_DestinationWidth(long* value) override;
  STDMETHODIMP put_DestinationTop(long value) override;
  STDMETHODIMP get_DestinationTop(long* value) override;
  STDMETHODIMP put_DestinationHeight(long value) override;
  STDMETHODIMP get_DestinationHeight(long* value) override;
  STDMETHODIMP SetSourcePosition(long left, long top, long width, long height) override;
  STDMETHODIMP GetSourcePosition(long* left, long* top, long* width, long* height) override;
  STDMETHODIMP SetDefaultSourcePosition() override;
  STDMETHODIMP SetDestinationPosition(long left, long top, long width, long height) override;
  STDMETHODIMP GetDestinationPosition(long* left, long* top, long* width, long* height) override;
  STDMETHODIMP SetDefaultDestinationPosition() override;
  STDMETHODIMP GetVideoSize(long* width, long* height) override;
  STDMETHODIMP GetVideoPaletteEntries(long start, long count, long* retrieved, long* palette) override;
  STDMETHODIMP GetCurrentImage(long* bufferSize, long* image) override;
  STDMETHODIMP IsUsingDefaultSource() override;
  STDMETHODIMP IsUsingDefaultDestination() override;

  // IVideoWindow
  STDMETHODIMP put_Caption(BSTR caption) override;
  STDMETHODIMP get_Caption(BSTR* caption) override;
  STDMETHODIMP put_WindowStyle(long style) override;
  STDMETHODIMP get_WindowStyle(long* style) override;
  STDMETHODIMP put_WindowStyleEx(long style) override;
  STDMETHODIMP get_WindowStyleEx(long* style) override;
  STDMETHODIMP put_AutoShow(long autoShow) override;
  STDMETHODIMP get_AutoShow(long* autoShow) override;
  STDMETHODIMP put_WindowState(long state) override;
  STDMETHODIMP get_WindowState(long* state) override;
  STDMETHODIMP put_BackgroundPalette(long palette) override;
  STDMETHODIMP get_BackgroundPalette(long* palette) override;
  STDMETHODIMP put_Visible(long visible) override;
  STDMETHODIMP get_Visible(long* visible) override;
  STDMETHODIMP put_Left(long value) override;
  STDMETHODIMP get_Left(long* value) override;
  STDMETHODIMP put_Width(long value) override;
  STDMETHODIMP get_Width(long* value) override;
  STDMETHODIMP put_Top(long value) override;
  STDMETHODIMP get_Top(long* value) override;
  STDMETHODIMP put_Height(long value) override;
  STDMETHODIMP get_Height(long* value) override;
  STDMETHODIMP put_Owner(OAHWND owner) override;
  STDMETHODIMP get_Owner(OAHWND* owner) override;
  STDMETHODIMP put_MessageDrain(OAHWND drain) override;
  STDMETHODIMP get_MessageDrain(OAHWND* drain) override;
  STDMETHODIMP get_BorderColor(long* color) override;
  STDMETHODIMP put_BorderColor(long color) override;
  STDMETHODIMP get_FullScreenMode(long* mode) override;
  STDMETHODIMP put_FullScreenMode(long mode) override;
  STDMETHODIMP SetWindowForeground(long focus) override;
  STDMETHODIMP NotifyOwnerMessage(OAHWND hwnd, long message, LONG_PTR wParam, LONG_PTR lParam) override;
  STDMETHODIMP SetWindowPosition(long left, long top, long width, long height) override;
  STDMETHODIMP GetWindowPosition(long* left, long* top, long* width, long* height) override;
  STDMETHODIMP GetMinIdealImageSize(long* width, long* height) override;
  STDMETHODIMP GetMaxIdealImageSize(long* width, long* height) override;
  STDMETHODIMP GetRestorePosition(long* left, long* top, long* width, long* height) override;
  STDMETHODIMP HideCursor(long hide) override;
  STDMETHODIMP IsCursorHidden(long* hidden) override;

  // IVideoFrameStep
  STDMETHODIMP Step(DWORD frames, IUnknown* stepObject) override;
  STDMETHODIMP CanStep(long multiple, IUnknown* stepObject) override;
  STDMETHODIMP CancelStep() override;

 private:
  // A plain record that does not manage the reference it holds: copying or erasing an entry
  // changes no count. AddFilter takes the reference and RemoveFilter gives it back.
  struct Entry {
    IBaseFilter* filter;  // counted
    std::u16string name;
  };

  // The filters with a counted reference each, in the order state changes
  // reach them: every filter before the filters upstream of it.
  std::vector<IBaseFilter*> DownstreamFirst();
  // Each returned filter carries a reference, to be given back with ReleaseAll. A filter counts
  // only while one of its inputs is connected, so the result can change with every connection.
  std::vector<IBaseFilter*> Renderers();
  // Also empties the vector, so a second call on the same one does nothing.
  static void ReleaseAll(std::vector<IBaseFilter*>& filters);
  // The first filter that implements `iid` (renderers first), with a reference.
  HRESULT FindFilterInterface(REFIID iid, void** ppv);
  // The seeking interfaces of every rendered stream, with references.
  std::vector<IMediaSeeking*> RenderedSeeking();
  // Compares pointers only and never calls into the filter, so it can be asked about a null or
  // uncounted pointer.
  bool Contains(IBaseFilter* filter);
  // Needs m_lock held until the name is in the list, or another thread could take the same name in
  // between.
  std::u16string UniqueName(LPCWSTR wanted);

  // Connection building (fgbuild.cpp).
  HRESULT ConnectVia(IPin* out, IPin* in, int depth);
  HRESULT RenderFrom(IPin* out, int depth);
  HRESULT RenderOutputs(IBaseFilter* filter, int depth);
  HRESULT TryFilterBetween(IPin* out, IBaseFilter* middle, IPin* in, int depth);
  bool IsUpstreamOf(IBaseFilter* candidate, IBaseFilter* filter);

  // State changes (fgcontrol.cpp).
  HRESULT PauseFilters();
  HRESULT RunFilters(REFERENCE_TIME start);
  void StopPauseWatcher();
  void StartPauseWatcher();
  // Being static and given its list, it has no graph object to read from. The filters must be kept
  // alive by the caller for as long as it runs.
  static HRESULT FiltersState(const std::vector<IBaseFilter*>& filters, DWORD msTimeout);
  std::vector<IBaseFilter*> Snapshot();
  void ResetCompletion();
  HRESULT DistributeClock();
  REFERENCE_TIME ClockTime();

  // Recursive because locked methods call one another: ConnectDirect calls Contains, and the
  // destructor's RemoveFilter may lead filters to call back on the same thread.
  std::recursive_mutex m_lock;  // filters, connections and state
  std::vector<Entry> m_filters;   // newest first
  // Compared only for equality, so the value itself means nothing. Connecting or disconnecting
  // pins leaves it alone, and enumerators stay valid across those calls.
  LONG m_version = 0;             // changes with every add and remove
  // Atomic, so reading it without m_lock is not a data race; a decision that must hold while
  // filters change still needs the lock.
  std::atomic<FILTER_STATE> m_state{State_Stopped};
  // Holds a counted reference when not null. New filters receive it on joining, and it is dropped
  // early if the filter that provides it is removed.
  IReferenceClock* m_clock = nullptr;
  // Cleared together with m_clock when the clock's filter leaves, so the two must be kept in step.
  bool m_clockChosen = false;
  // Counted in units of 100 nanoseconds. If the clock reads 5,000,000 and this is 3,000,000, the
  // stream time is 2,000,000, or 0.2 seconds.
  REFERENCE_TIME m_start = 0;          // stream time 0 in clock time
  REFERENCE_TIME m_pausedAt = 0;       // stream time when the graph last paused
  // The start of the frame a completed step left on screen (-1: none); the
  // paused position from then on. Set from the streaming thread.
  std::atomic<REFERENCE_TIME> m_steppedTo{-1};
  // The media position the graph reports: where the last seek or rate change
  // left it, at which stream time, and the rate since (fgseeking.cpp).
  REFERENCE_TIME m_segmentStart = 0;
  // Belongs with m_segmentStart and m_rate: the three describe one point and the speed from there,
  // so changing one alone would make the reported position jump.
  REFERENCE_TIME m_segmentStreamTime = 0;
  double m_rate = 1.0;
  REFERENCE_TIME StreamTimeNow();
  REFERENCE_TIME MediaPosition();
  std::atomic<bool> m_abort{false};

  CGraphEventQueue m_events;
  // Not recursive, and taken by RemoveFilter while m_lock is held. Code that needs both must take
  // m_lock first, or two threads can deadlock.
  std::mutex m_completionLock;
  // RemoveFilter erases the filter from here before releasing it, which keeps stale addresses out
  // of the set.
  std::set<IBaseFilter*> m_pendingRenderers;  // not counted; identity only
  bool m_defaultCompletion = true;
  bool m_completionReported = false;
  HRESULT m_completionResult = S_OK;

  // Must be joined or detached before the graph is destroyed, because destroying a joinable
  // std::thread terminates the process. The destructor calls StopPauseWatcher for this reason.
  std::thread m_pauseWatcher;
  std::atomic<bool> m_stopWatcher{false};

  // Lets the enumerator read the lock, the version and the private Entry list. The declaration
  // names a class in the enclosing namespace, so CEnumFilters cannot move into the unnamed
  // namespace of fgraph.cpp without losing this access.
  friend class CEnumFilters;
};
