#include "dshow/videorenderer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "com/builtin.h"
#include "dshow/formats.h"
#include "dshow/renderhooks.h"
#include "dshow/uuids.h"
#include "display/paint.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"

namespace {

constexpr REFERENCE_TIME kDropLateness = 100 * 10000;  // a sample this late is not drawn...
constexpr REFERENCE_TIME kDrawAtLeastEvery = 500 * 10000;  // ...unless nothing was drawn for this long

const BITMAPINFOHEADER* HeaderOf(const CMediaType* type) {
  if (*type->FormatType() == FORMAT_VideoInfo && type->FormatLength() >= sizeof(VIDEOINFOHEADER)) {
    return &reinterpret_cast<const VIDEOINFOHEADER*>(type->Format())->bmiHeader;
  }
  if (*type->FormatType() == FORMAT_VideoInfo2 && type->FormatLength() >= sizeof(VIDEOINFOHEADER2)) {
    return &reinterpret_cast<const VIDEOINFOHEADER2*>(type->Format())->bmiHeader;
  }
  return nullptr;
}

size_t FrameBytes(const BITMAPINFOHEADER& h) {
  size_t stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  return stride * static_cast<size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
}

REFERENCE_TIME TimeOf(IReferenceClock* clock, bool* haveClock) {
  REFERENCE_TIME now = 0;
  *haveClock = clock != nullptr && SUCCEEDED(clock->GetTime(&now));
  return now;
}

}  // namespace

CVideoRenderer::CVideoRenderer(LPUNKNOWN outer, HRESULT* phr)
    : CBaseFilter(u"Video Renderer", outer, &m_filterLock, CLSID_VideoRenderer, phr),
      m_pin(this, &m_filterLock, phr),
      // The window's own handle: m_window is not to be read while it is being reset.
      m_window(std::make_unique<CVideoWindow>([this](HWND window, HDC dc) {
        std::lock_guard<std::mutex> guard(m_frameLock);
        PaintShown(window, dc);
      })) {
  if (m_window->Handle() == nullptr && phr != nullptr) *phr = E_FAIL;
}

CVideoRenderer::~CVideoRenderer() { m_window.reset(); }

CUnknown* CVideoRenderer::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
  return new (std::nothrow) CVideoRenderer(outer, phr);
}

STDMETHODIMP CVideoRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IBasicVideo) return GetInterface(static_cast<IBasicVideo*>(this), ppv);
  if (riid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
  if (riid == IID_IVideoFrameStep) return GetInterface(static_cast<IVideoFrameStep*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CVideoRenderer::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

// ------------------------------------------------------------ formats

HRESULT CVideoRenderer::CheckFormat(const CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  if (*type->Type() != MEDIATYPE_Video) return VFW_E_TYPE_NOT_ACCEPTED;
  const GUID& subtype = *type->Subtype();
  WORD bits = subtype == MEDIASUBTYPE_RGB32 ? 32 : subtype == MEDIASUBTYPE_RGB24 ? 24 : 0;
  if (bits == 0 || type->Format() == nullptr) return VFW_E_TYPE_NOT_ACCEPTED;
  const BITMAPINFOHEADER* h = HeaderOf(type);
  if (h == nullptr || h->biCompression != BI_RGB || h->biBitCount != bits || h->biWidth <= 0 ||
      h->biHeight == 0 || h->biWidth > 8192 || h->biHeight > 8192 || h->biHeight < -8192) {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  return S_OK;
}

void CVideoRenderer::SetFormat(const CMediaType* type) {
  const BITMAPINFOHEADER* h = HeaderOf(type);
  if (h == nullptr) return;
  std::lock_guard<std::mutex> guard(m_lock);
  m_format = *h;
  m_format.biSizeImage = static_cast<DWORD>(FrameBytes(*h));
  m_avgTimePerFrame = reinterpret_cast<const VIDEOINFOHEADER*>(type->Format())->AvgTimePerFrame;
  std::lock_guard<std::mutex> frameGuard(m_frameLock);
  if (m_defaultSource) m_source = RECT{0, 0, h->biWidth, std::abs(h->biHeight)};
}

// ------------------------------------------------------------ state

STDMETHODIMP CVideoRenderer::Stop() {
  {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return !m_drawing; });
    m_accepting = false;
    m_stopped = true;
    m_haveWaiting = false;
    m_cued = false;
    m_endOfStream = false;
    m_completeSent = false;
    m_stepRemaining = 0;
  }
  m_changed.notify_all();
  return CBaseFilter::Stop();
}

STDMETHODIMP CVideoRenderer::Pause() {
  CAutoLock lock(&m_filterLock);
  FILTER_STATE before = m_State;
  HRESULT hr = CBaseFilter::Pause();
  if (FAILED(hr)) return hr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stepRemaining = 0;  // a pause ends a step
    if (before == State_Stopped) {
      m_accepting = true;
      m_stopped = false;
      m_cued = false;
      m_endOfStream = false;
      m_completeSent = false;
      m_drewAny = false;
    } else if (before == State_Running) {
      // A paused renderer shows what it holds: a sample waiting for its time
      // is drawn now, or else the next one when it comes (one being drawn as
      // the pause came is gone once drawn). The picture then stays, and the
      // one after it waits.
      m_cued = m_endOfStream;
    }
  }
  m_changed.notify_all();
  if (before == State_Stopped && m_autoShow != 0 && m_pin.IsConnected()) {
    ShowWindow(m_window->Handle(), SW_SHOWNOACTIVATE);
  }
  return S_OK;
}

STDMETHODIMP CVideoRenderer::Run(REFERENCE_TIME start) {
  CAutoLock lock(&m_filterLock);
  HRESULT hr = CBaseFilter::Run(start);
  if (FAILED(hr)) return hr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_runStart = start;
    m_stepRemaining = 0;
  }
  m_changed.notify_all();
  return S_OK;
}

STDMETHODIMP CVideoRenderer::GetState(DWORD msTimeout, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  *state = m_State;
  if (m_State != State_Paused || !m_pin.IsConnected()) return S_OK;
  std::unique_lock<std::mutex> guard(m_lock);
  uint64_t deadline = msTimeout == INFINITE ? UINT64_MAX : PelkoNow() + msTimeout;
  while (!m_cued && !m_endOfStream && m_accepting && m_State == State_Paused) {
    if (msTimeout == INFINITE) {
      m_changed.wait(guard);
    } else if (!PelkoWaitUntil(m_changed, guard, deadline)) {
      break;
    }
  }
  return m_cued || m_endOfStream || !m_accepting ? S_OK : VFW_S_STATE_INTERMEDIATE;
}

// ------------------------------------------------------------ streaming

// The base keeps its clock under the filter lock, which streaming never
// takes; streaming reads its own reference under m_lock.
STDMETHODIMP CVideoRenderer::SetSyncSource(IReferenceClock* clock) {
  HRESULT hr = CBaseFilter::SetSyncSource(clock);
  ComPtr<IReferenceClock> previous(clock);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_graphClock.Swap(previous);
  }
  m_changed.notify_all();  // a wait for a time of the previous clock looks again
  return hr;
}

REFERENCE_TIME CVideoRenderer::ClockNow(bool* haveClock) { return TimeOf(m_graphClock.Get(), haveClock); }

void CVideoRenderer::WaitUntil(std::unique_lock<std::mutex>& lock, REFERENCE_TIME due) {
  bool haveClock = false;
  REFERENCE_TIME now = ClockNow(&haveClock);
  REFERENCE_TIME left = due - now;
  if (!haveClock || left <= 0) return;
  // One wait on the layer clock, woken early by any change, until the first
  // whole millisecond at or after the due time: never early, one wake-up.
  const int64_t dueNs = PelkoNowNs() + left * 100;
  PelkoWaitUntil(m_changed, lock, static_cast<uint64_t>((dueNs + 999999) / 1000000));
}

HRESULT CVideoRenderer::OnReceive(IMediaSample* sample) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || data == nullptr) return E_POINTER;
  long length = std::clamp(sample->GetActualDataLength(), 0L, sample->GetSize());
  std::unique_lock<std::mutex> lock(m_lock);
  if (!m_accepting) return m_pin.IsFlushing() ? S_FALSE : VFW_E_WRONG_STATE;
  size_t bytes = FrameBytes(m_format);
  if (bytes == 0 || static_cast<size_t>(length) < bytes) return S_OK;  // short: never drawn
  if (m_pin.AllocatorBuffers() >= 2) {
    // Upstream fills another buffer meanwhile: the sample itself waits and is shown.
    m_waiting.sample = ComPtr<IMediaSample>(sample);
    m_waiting.pixels = data;
  } else {
    // Upstream's only buffer goes back at once; the copy waits for its time.
    m_waiting.copy.assign(data, data + bytes);
    m_waiting.pixels = m_waiting.copy.data();
  }
  m_waiting.header = m_format;
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT timed = sample->GetTime(&start, &stop);
  m_waiting.timed = SUCCEEDED(timed);
  m_waiting.start = m_waiting.timed ? start : -1;
  m_waiting.stop = timed == S_OK ? stop : m_waiting.start;
  m_haveWaiting = true;
  m_waitingDrawn = false;
  const HRESULT hr = Schedule(lock);
  // A sample not shown goes back now: upstream may have no other buffer.
  m_waiting.sample.Reset();
  m_waiting.pixels = nullptr;
  return hr;
}

HRESULT CVideoRenderer::Schedule(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    if (!m_accepting || !m_haveWaiting) {
      m_haveWaiting = false;
      return S_FALSE;  // flushed or stopped
    }
    if (m_stepRemaining > 0) {
      if (m_waitingDrawn) break;  // shown before the step: let the next one come
      DrawWaiting(lock);
      // A run, pause or cancel while the frame was drawn ended the step; the
      // count taken down past it would step through every later frame.
      if (m_stepRemaining == 0) continue;
      if (--m_stepRemaining > 0) break;
      m_cued = true;
      REFERENCE_TIME at = m_waiting.start;
      lock.unlock();
      NotifyEvent(EC_STEP_COMPLETE, FALSE, static_cast<LONG_PTR>(at));
      lock.lock();
      continue;  // held until the next step, run, flush or stop
    }
    FILTER_STATE state = m_State;
    if (state == State_Paused) {
      if (!m_cued) {
        if (!m_waitingDrawn) DrawWaiting(lock);  // a paused renderer shows what it holds
        m_cued = true;
        m_changed.notify_all();
        continue;  // the state may have changed while drawing
      }
      m_changed.wait(lock);
      continue;
    }
    if (state != State_Running) {
      m_haveWaiting = false;
      return VFW_E_WRONG_STATE;
    }
    if (m_waitingDrawn) break;
    bool haveClock = false;
    REFERENCE_TIME now = ClockNow(&haveClock);
    if (!m_waiting.timed || !haveClock) {
      DrawWaiting(lock);
      break;
    }
    REFERENCE_TIME due = m_runStart + m_waiting.start;
    if (now - due > kDropLateness && m_drewAny && now - m_lastDrawnAt < kDrawAtLeastEvery) {
      ++m_dropped;
      break;
    }
    if (now < due) {
      // The first picture of a start or after a flush is shown as it comes,
      // as a pausing renderer shows what it holds: a live graph runs before
      // its first sample comes, and its clock may stand while sound gathers.
      if (!m_drewAny) {
        DrawWaiting(lock);
        break;
      }
      WaitUntil(lock, due);
      continue;
    }
    DrawWaiting(lock, due);
    break;
  }
  if (m_waiting.timed) m_lastStop = m_waiting.stop;
  m_haveWaiting = false;
  return S_OK;
}

void CVideoRenderer::DrawWaiting(std::unique_lock<std::mutex>& lock, REFERENCE_TIME due) {
  Frame frame = std::move(m_waiting);
  m_waiting.copy = std::move(m_spare);
  m_waiting.copy.clear();
  m_waiting.pixels = nullptr;
  m_waiting.header = frame.header;
  m_waiting.start = frame.start;
  m_waiting.stop = frame.stop;
  m_waiting.timed = frame.timed;
  m_waitingDrawn = true;
  m_drawing = true;
  // Held while m_lock is let go: the clock may be changed meanwhile.
  const ComPtr<IReferenceClock> clock = m_graphClock;
  lock.unlock();
  REFERENCE_TIME drawnAt = 0;
  {
    std::lock_guard<std::mutex> guard(m_frameLock);
    std::swap(m_shown, frame);
    m_haveShown = true;
    HWND window = m_window->Handle();
    // A hidden window has nothing to draw into; showing it paints the picture.
    if (IsWindowVisible(window)) {
      HDC dc = GetDC(window);
      PaintShown(window, dc);
      ReleaseDC(window, dc);
    }
    bool haveClock = false;
    drawnAt = TimeOf(clock.Get(), &haveClock);
    ReportDrawn(drawnAt, due);
  }
  frame.sample.Reset();  // the picture no longer shown: its buffer goes back upstream
  lock.lock();
  // The picture no longer shown holds the next sample's copy: a frame's
  // worth of memory is not given back and taken again for every frame.
  m_spare = std::move(frame.copy);
  m_drawing = false;
  m_lastDrawnAt = drawnAt;
  m_drewAny = true;
  m_changed.notify_all();
}

void CVideoRenderer::ReportDrawn(REFERENCE_TIME drawnAt, REFERENCE_TIME due) {
  if (!PelkoDrawnFrameHookSet()) return;
  const BITMAPINFOHEADER& h = m_shown.header;
  int height = std::abs(h.biHeight);
  const REFERENCE_TIME sampleStart = m_shown.timed ? m_shown.start : -1;
  if (!PelkoDrawnFrameHookWantsPixels()) {
    PelkoReportDrawnFrame(PelkoDrawnFrame{nullptr, h.biWidth, height, 0, sampleStart, drawnAt, due});
    return;
  }
  int stride = static_cast<int>(((h.biWidth * h.biBitCount + 31) / 32) * 4);
  std::vector<BYTE>& top = m_reported;
  top.resize(static_cast<size_t>(h.biWidth) * 4 * height);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = m_shown.pixels + static_cast<size_t>(h.biHeight < 0 ? y : height - 1 - y) * stride;
    BYTE* out = top.data() + static_cast<size_t>(y) * h.biWidth * 4;
    if (h.biBitCount == 32) {
      std::memcpy(out, row, static_cast<size_t>(h.biWidth) * 4);
      for (int x = 0; x < h.biWidth; ++x) out[x * 4 + 3] = 0xFF;
      continue;
    }
    for (int x = 0; x < h.biWidth; ++x) {
      const BYTE* p = row + x * (h.biBitCount / 8);
      out[x * 4] = p[0];
      out[x * 4 + 1] = p[1];
      out[x * 4 + 2] = p[2];
      out[x * 4 + 3] = 0xFF;
    }
  }
  PelkoDrawnFrame frame{top.data(), h.biWidth, height, h.biWidth * 4, sampleStart, drawnAt, due};
  PelkoReportDrawnFrame(frame);
}

void CVideoRenderer::PaintShown(HWND window, HDC dc) {
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  RECT target = m_defaultDestination ? client : m_destination;
  if (!m_haveShown) {
    HBRUSH black = CreateSolidBrush(0);
    FillRect(dc, &client, black);
    DeleteObject(black);
    return;
  }
  if (!m_defaultDestination) {
    // Around the picture: the border colour.
    HBRUSH border = CreateSolidBrush(m_borderColor);
    HRGN around = CreateRectRgnIndirect(&client);
    HRGN picture = CreateRectRgnIndirect(&target);
    CombineRgn(around, around, picture, RGN_DIFF);
    FillRgn(dc, around, border);
    DeleteObject(around);
    DeleteObject(picture);
    DeleteObject(border);
  }
  const BITMAPINFOHEADER& h = m_shown.header;
  RECT source = m_defaultSource ? RECT{0, 0, h.biWidth, std::abs(h.biHeight)} : m_source;
  BITMAPINFO info{};
  info.bmiHeader = h;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, source.left,
                h.biHeight < 0 ? source.top : std::abs(h.biHeight) - source.bottom, source.right - source.left,
                source.bottom - source.top, m_shown.pixels, &info, DIB_RGB_COLORS, SRCCOPY);
}

void CVideoRenderer::OnEndOfStream() {
  std::unique_lock<std::mutex> lock(m_lock);
  if (!m_accepting) return;
  m_endOfStream = true;
  m_changed.notify_all();  // end of stream counts as cued
  while (m_accepting && m_endOfStream && !m_completeSent) {
    if (m_State != State_Running) {
      m_changed.wait(lock);
      continue;
    }
    // EC_COMPLETE once the last frame's time has passed.
    bool haveClock = false;
    REFERENCE_TIME now = ClockNow(&haveClock);
    if (haveClock && m_lastStop >= 0 && now < m_runStart + m_lastStop) {
      WaitUntil(lock, m_runStart + m_lastStop);
      continue;
    }
    m_completeSent = true;
    lock.unlock();
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    return;
  }
}

void CVideoRenderer::OnBeginFlush() {
  {
    std::unique_lock<std::mutex> guard(m_lock);
    // A frame on its way to the window gets there first: none arrives after the flush.
    m_changed.wait(guard, [this] { return !m_drawing; });
    m_accepting = false;
    m_haveWaiting = false;  // the held sample goes; the picture stays
    m_cued = false;         // a paused renderer cues again
    m_endOfStream = false;
    m_completeSent = false;
    m_stepRemaining = 0;
    m_lastStop = -1;
  }
  m_changed.notify_all();
}

void CVideoRenderer::OnEndFlush() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_accepting = !m_stopped;
  m_drewAny = false;
}

// ------------------------------------------------------------ frame step

STDMETHODIMP CVideoRenderer::Step(DWORD frames, IUnknown* stepObject) {
  if (stepObject != nullptr || frames == 0) return E_INVALIDARG;
  if (!m_pin.IsConnected()) return VFW_E_NOT_CONNECTED;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_State != State_Paused) return VFW_E_WRONG_STATE;
    m_stepRemaining = frames;
    m_cued = false;
  }
  m_changed.notify_all();
  return S_OK;
}

STDMETHODIMP CVideoRenderer::CanStep(long, IUnknown* stepObject) {
  if (stepObject != nullptr) return E_INVALIDARG;
  return m_pin.IsConnected() ? S_OK : S_FALSE;
}

STDMETHODIMP CVideoRenderer::CancelStep() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stepRemaining = 0;
    if (m_haveWaiting) m_cued = true;
  }
  m_changed.notify_all();
  return S_OK;
}

// ------------------------------------------------------------ test hook

bool CVideoRenderer::SaveCurrentFrame(const char* path) {
  std::lock_guard<std::mutex> guard(m_frameLock);
  if (!m_haveShown) return false;
  return PelkoWriteFramePng(path, m_shown.pixels, m_shown.header);
}

static PelkoBuiltinClass g_videoRendererClass(CLSID_VideoRenderer, &CVideoRenderer::CreateInstance);
