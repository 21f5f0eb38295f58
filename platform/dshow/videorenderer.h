// The Video Renderer (CLSID_VideoRenderer): draws RGB32 or RGB24 samples at
// their stream time, scaled (bilinear) into its window, keeps the last frame
// for repaints, and answers IVideoWindow, IBasicVideo and IVideoFrameStep.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "dshow/amfilter.h"
#include "base/bitmapinfo.h"
#include "com/comptr.h"
#include "dshow/control.h"
#include "dshow/videoinputpin.h"
#include "dshow/videowindow.h"

class CVideoRenderer : public CBaseFilter, public IBasicVideo, public IVideoWindow, public IVideoFrameStep {
 public:
  CVideoRenderer(LPUNKNOWN outer, HRESULT* phr);
  ~CVideoRenderer() override;
  static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD msTimeout, FILTER_STATE* state) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;

  // IDispatch (of both automation interfaces): no type library.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IBasicVideo (videobasic.cpp)
  STDMETHODIMP get_AvgTimePerFrame(REFTIME* time) override;
  STDMETHODIMP get_BitRate(long*) override { return E_NOTIMPL; }
  STDMETHODIMP get_BitErrorRate(long*) override { return E_NOTIMPL; }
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
  STDMETHODIMP GetVideoPaletteEntries(long, long, long*, long*) override { return E_NOTIMPL; }
  STDMETHODIMP GetCurrentImage(long*, long*) override { return E_NOTIMPL; }
  STDMETHODIMP IsUsingDefaultSource() override;
  STDMETHODIMP IsUsingDefaultDestination() override;

  // IVideoWindow (videowindowcontrol.cpp)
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
  STDMETHODIMP put_FullScreenMode(long) override { return E_NOTIMPL; }
  STDMETHODIMP SetWindowForeground(long focus) override;
  STDMETHODIMP NotifyOwnerMessage(OAHWND, long, LONG_PTR, LONG_PTR) override { return S_OK; }
  STDMETHODIMP SetWindowPosition(long left, long top, long width, long height) override;
  STDMETHODIMP GetWindowPosition(long* left, long* top, long* width, long* height) override;
  STDMETHODIMP GetMinIdealImageSize(long*, long*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMaxIdealImageSize(long*, long*) override { return E_NOTIMPL; }
  STDMETHODIMP GetRestorePosition(long* left, long* top, long* width, long* height) override;
  STDMETHODIMP HideCursor(long hide) override;
  STDMETHODIMP IsCursorHidden(long* hidden) override;

  // IVideoFrameStep
  STDMETHODIMP Step(DWORD frames, IUnknown* stepObject) override;
  STDMETHODIMP CanStep(long multiple, IUnknown* stepObject) override;
  STDMETHODIMP CancelStep() override;

  // RGB32 or RGB24 video in a VideoInfo or VideoInfo2 block, either row order.
  static HRESULT CheckFormat(const CMediaType* type);
  // Test hook: the current frame as a PNG file.
  bool SaveCurrentFrame(const char* path);

 private:
  friend class CVideoInputPin;

  // A picture as the renderer keeps it: the sample itself when upstream has
  // buffers to spare, else a copy of its bytes; and their header.
  struct Frame {
    ComPtr<IMediaSample> sample;
    std::vector<BYTE> copy;
    const BYTE* pixels = nullptr;  // the sample's buffer or the copy
    BITMAPINFOHEADER header{};
    REFERENCE_TIME start = -1;
    REFERENCE_TIME stop = -1;
    bool timed = false;
  };

  void SetFormat(const CMediaType* type);
  HRESULT OnReceive(IMediaSample* sample);
  // Shows, holds or drops the waiting sample as state and clock say; m_lock held.
  HRESULT Schedule(std::unique_lock<std::mutex>& lock);
  void OnEndOfStream();
  void OnBeginFlush();
  void OnEndFlush();
  // Makes the waiting sample the shown frame and draws it (m_lock is let go meanwhile).
  void DrawWaiting(std::unique_lock<std::mutex>& lock, REFERENCE_TIME due = -1);
  // Draws the shown frame into the window's DC (m_frameLock held).
  void PaintShown(HWND window, HDC dc);
  void ReportDrawn(REFERENCE_TIME drawnAt, REFERENCE_TIME due);
  // The streaming clock's time; m_lock held.
  REFERENCE_TIME ClockNow(bool* haveClock);
  // Waits until the clock reaches `due` or something changes; m_lock held.
  void WaitUntil(std::unique_lock<std::mutex>& lock, REFERENCE_TIME due);
  RECT SourceRect();
  RECT DestinationRect();

  CCritSec m_filterLock;
  CVideoInputPin m_pin;

  std::mutex m_lock;  // streaming state below
  std::condition_variable m_changed;
  ComPtr<IReferenceClock> m_graphClock;  // the graph's clock as streaming reads it (m_lock)
  BITMAPINFOHEADER m_format{};
  REFERENCE_TIME m_avgTimePerFrame = 0;
  Frame m_waiting;               // the sample being scheduled or held
  bool m_haveWaiting = false;
  bool m_waitingDrawn = false;   // it is on screen already (cued or stepped)
  bool m_drawing = false;        // a frame is going to the window right now
  bool m_accepting = false;      // paused or running, not flushing
  // Set as Stop begins, before the filter's state says so: a flush that ends
  // during the stop does not take samples again.
  bool m_stopped = true;
  bool m_cued = false;
  bool m_endOfStream = false;
  bool m_completeSent = false;
  REFERENCE_TIME m_lastStop = -1;
  REFERENCE_TIME m_runStart = 0;
  REFERENCE_TIME m_lastDrawnAt = 0;
  bool m_drewAny = false;
  DWORD m_stepRemaining = 0;
  long m_dropped = 0;

  std::mutex m_frameLock;  // the shown frame and the rectangles
  Frame m_shown;
  std::vector<BYTE> m_spare;     // the last shown picture's copy, for the next sample's (m_lock)
  std::vector<BYTE> m_reported;  // the drawn-frame hook's top-down copy (m_frameLock)
  bool m_haveShown = false;
  RECT m_source{};
  RECT m_destination{};
  bool m_defaultSource = true;
  bool m_defaultDestination = true;
  COLORREF m_borderColor = 0;

  // Window settings of IVideoWindow.
  long m_autoShow = -1;  // OATRUE
  long m_backgroundPalette = 0;
  long m_cursorHidden = 0;
  HWND m_owner = nullptr;

  std::unique_ptr<CVideoWindow> m_window;
};
