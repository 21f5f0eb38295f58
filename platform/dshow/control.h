// The automation-style control interfaces of the filter graph: run control,
// events, positions, audio, video and the video window.
#pragma once

#include "com/com.h"

typedef long OAFilterState;
// Handles travel as pointer-sized integers through these interfaces and have to be cast back
// before use.
typedef LONG_PTR OAHWND;
typedef LONG_PTR OAEVENT;
// Seconds, unlike REFERENCE_TIME, which counts 100 ns units: 1.5 here is 15,000,000 there.
typedef double REFTIME;

// Automation booleans of the video window's properties.
#define OATRUE (-1)
// OATRUE has every bit set, so compare with OAFALSE or zero: a test against 1 fails for it.
#define OAFALSE (0)

// Runs, pauses and stops the graph. As in each interface here, the order of the methods fixes
// their vtable slots, after the seven inherited from IDispatch; moving or inserting one breaks
// callers built against the old order.
struct IMediaControl : public IDispatch {
  STDMETHOD(Run)() PURE;
  STDMETHOD(Pause)() PURE;
  STDMETHOD(Stop)() PURE;
  // A state change can finish later than the call that asked for it; this waits up to msTimeout
  // and can return a success code other than S_OK when the change is still under way.
  STDMETHOD(GetState)(LONG msTimeout, OAFilterState* state) PURE;
  STDMETHOD(RenderFile)(BSTR fileName) PURE;
  STDMETHOD(AddSourceFilter)(BSTR fileName, IDispatch** filterInfo) PURE;
  STDMETHOD(get_FilterCollection)(IDispatch** collection) PURE;
  STDMETHOD(get_RegFilterCollection)(IDispatch** collection) PURE;
  STDMETHOD(StopWhenReady)() PURE;
};

struct IMediaEvent : public IDispatch {
  STDMETHOD(GetEventHandle)(OAEVENT* event) PURE;
  STDMETHOD(GetEvent)(long* eventCode, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) PURE;
  STDMETHOD(WaitForCompletion)(long msTimeout, long* eventCode) PURE;
  STDMETHOD(CancelDefaultHandling)(long eventCode) PURE;
  STDMETHOD(RestoreDefaultHandling)(long eventCode) PURE;
  // To be called for each event got from GetEvent, with the same code and values: some codes carry
  // a BSTR or an interface pointer that would leak otherwise.
  STDMETHOD(FreeEventParams)(long eventCode, LONG_PTR param1, LONG_PTR param2) PURE;
};

#define AM_MEDIAEVENT_NONOTIFY 0x01

struct IMediaEventEx : public IMediaEvent {
  // The message says that events are waiting, not how many, so the window should call GetEvent
  // until it fails. instanceData comes back as the message's lParam.
  STDMETHOD(SetNotifyWindow)(OAHWND hwnd, long message, LONG_PTR instanceData) PURE;
  STDMETHOD(SetNotifyFlags)(long noNotifyFlags) PURE;
  STDMETHOD(GetNotifyFlags)(long* noNotifyFlags) PURE;
};

struct IMediaPosition : public IDispatch {
  STDMETHOD(get_Duration)(REFTIME* length) PURE;
  STDMETHOD(put_CurrentPosition)(REFTIME time) PURE;
  STDMETHOD(get_CurrentPosition)(REFTIME* time) PURE;
  STDMETHOD(get_StopTime)(REFTIME* time) PURE;
  STDMETHOD(put_StopTime)(REFTIME time) PURE;
  STDMETHOD(get_PrerollTime)(REFTIME* time) PURE;
  STDMETHOD(put_PrerollTime)(REFTIME time) PURE;
  STDMETHOD(put_Rate)(double rate) PURE;
  STDMETHOD(get_Rate)(double* rate) PURE;
  STDMETHOD(CanSeekForward)(LONG* can) PURE;
  STDMETHOD(CanSeekBackward)(LONG* can) PURE;
};

// Both values are in hundredths of a decibel. Volume runs from -10000, silence, to 0, full volume,
// so -600 is 6 dB down, about half the amplitude. Balance runs from -10000 to 10000 with 0 in the
// middle.
struct IBasicAudio : public IDispatch {
  STDMETHOD(put_Volume)(long volume) PURE;
  STDMETHOD(get_Volume)(long* volume) PURE;
  STDMETHOD(put_Balance)(long balance) PURE;
  STDMETHOD(get_Balance)(long* balance) PURE;
};

// Two rectangles govern the picture: the source selects part of the video, and the destination
// places it in the window, stretching it where the sizes differ.
struct IBasicVideo : public IDispatch {
  STDMETHOD(get_AvgTimePerFrame)(REFTIME* time) PURE;
  STDMETHOD(get_BitRate)(long* rate) PURE;
  STDMETHOD(get_BitErrorRate)(long* rate) PURE;
  STDMETHOD(get_VideoWidth)(long* width) PURE;
  STDMETHOD(get_VideoHeight)(long* height) PURE;
  STDMETHOD(put_SourceLeft)(long value) PURE;
  STDMETHOD(get_SourceLeft)(long* value) PURE;
  STDMETHOD(put_SourceWidth)(long value) PURE;
  STDMETHOD(get_SourceWidth)(long* value) PURE;
  STDMETHOD(put_SourceTop)(long value) PURE;
  STDMETHOD(get_SourceTop)(long* value) PURE;
  STDMETHOD(put_SourceHeight)(long value) PURE;
  STDMETHOD(get_SourceHeight)(long* value) PURE;
  STDMETHOD(put_DestinationLeft)(long value) PURE;
  STDMETHOD(get_DestinationLeft)(long* value) PURE;
  STDMETHOD(put_DestinationWidth)(long value) PURE;
  STDMETHOD(get_DestinationWidth)(long* value) PURE;
  STDMETHOD(put_DestinationTop)(long value) PURE;
  STDMETHOD(get_DestinationTop)(long* value) PURE;
  STDMETHOD(put_DestinationHeight)(long value) PURE;
  STDMETHOD(get_DestinationHeight)(long* value) PURE;
  STDMETHOD(SetSourcePosition)(long left, long top, long width, long height) PURE;
  STDMETHOD(GetSourcePosition)(long* left, long* top, long* width, long* height) PURE;
  STDMETHOD(SetDefaultSourcePosition)() PURE;
  STDMETHOD(SetDestinationPosition)(long left, long top, long width, long height) PURE;
  STDMETHOD(GetDestinationPosition)(long* left, long* top, long* width, long* height) PURE;
  STDMETHOD(SetDefaultDestinationPosition)() PURE;
  STDMETHOD(GetVideoSize)(long* width, long* height) PURE;
  STDMETHOD(GetVideoPaletteEntries)(long start, long count, long* retrieved, long* palette) PURE;
  // Meant to be called twice: a null image gets the needed size, then a buffer of that size gets
  // the picture.
  STDMETHOD(GetCurrentImage)(long* bufferSize, long* image) PURE;
  // The answer is the HRESULT itself, S_OK for yes and S_FALSE for no; SUCCEEDED is true for both.
  STDMETHOD(IsUsingDefaultSource)() PURE;
  STDMETHOD(IsUsingDefaultDestination)() PURE;
};

struct IVideoWindow : public IDispatch {
  STDMETHOD(put_Caption)(BSTR caption) PURE;
  STDMETHOD(get_Caption)(BSTR* caption) PURE;
  STDMETHOD(put_WindowStyle)(long style) PURE;
  STDMETHOD(get_WindowStyle)(long* style) PURE;
  STDMETHOD(put_WindowStyleEx)(long style) PURE;
  STDMETHOD(get_WindowStyleEx)(long* style) PURE;
  STDMETHOD(put_AutoShow)(long autoShow) PURE;
  STDMETHOD(get_AutoShow)(long* autoShow) PURE;
  STDMETHOD(put_WindowState)(long state) PURE;
  STDMETHOD(get_WindowState)(long* state) PURE;
  STDMETHOD(put_BackgroundPalette)(long palette) PURE;
  STDMETHOD(get_BackgroundPalette)(long* palette) PURE;
  STDMETHOD(put_Visible)(long visible) PURE;
  STDMETHOD(get_Visible)(long* visible) PURE;
  STDMETHOD(put_Left)(long value) PURE;
  STDMETHOD(get_Left)(long* value) PURE;
  STDMETHOD(put_Width)(long value) PURE;
  STDMETHOD(get_Width)(long* value) PURE;
  STDMETHOD(put_Top)(long value) PURE;
  STDMETHOD(get_Top)(long* value) PURE;
  STDMETHOD(put_Height)(long value) PURE;
  STDMETHOD(get_Height)(long* value) PURE;
  // The owner becomes the parent of the video window; set this back to 0 before the owner is
  // destroyed.
  STDMETHOD(put_Owner)(OAHWND owner) PURE;
  STDMETHOD(get_Owner)(OAHWND* owner) PURE;
  STDMETHOD(put_MessageDrain)(OAHWND drain) PURE;
  STDMETHOD(get_MessageDrain)(OAHWND* drain) PURE;
  STDMETHOD(get_BorderColor)(long* color) PURE;
  STDMETHOD(put_BorderColor)(long color) PURE;
  STDMETHOD(get_FullScreenMode)(long* mode) PURE;
  STDMETHOD(put_FullScreenMode)(long mode) PURE;
  STDMETHOD(SetWindowForeground)(long focus) PURE;
  // Child windows do not get some messages that go to top-level windows, so the owner passes them
  // on here.
  STDMETHOD(NotifyOwnerMessage)(OAHWND hwnd, long message, LONG_PTR wParam, LONG_PTR lParam) PURE;
  STDMETHOD(SetWindowPosition)(long left, long top, long width, long height) PURE;
  STDMETHOD(GetWindowPosition)(long* left, long* top, long* width, long* height) PURE;
  STDMETHOD(GetMinIdealImageSize)(long* width, long* height) PURE;
  STDMETHOD(GetMaxIdealImageSize)(long* width, long* height) PURE;
  STDMETHOD(GetRestorePosition)(long* left, long* top, long* width, long* height) PURE;
  STDMETHOD(HideCursor)(long hide) PURE;
  STDMETHOD(IsCursorHidden)(long* hidden) PURE;
};

// Callers ask for an interface by these bytes, so each must stay bound to its exact method layout
// above. They differ in the first field alone.
DEFINE_GUID(IID_IMediaControl, 0x56A868B1, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IMediaPosition, 0x56A868B2, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IBasicAudio, 0x56A868B3, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IVideoWindow, 0x56A868B4, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IBasicVideo, 0x56A868B5, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IMediaEvent, 0x56A868B6, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(IID_IMediaEventEx, 0x56A868C0, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
