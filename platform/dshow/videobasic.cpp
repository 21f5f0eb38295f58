// IBasicVideo of the video renderer: the video size and the source and
// destination rectangles (source in video pixels, destination in the
// window's client area).
#include <cstdlib>

#include "dshow/videorenderer.h"

// GetSourcePosition calls this with m_frameLock held, and a std::mutex can't be locked twice by
// one thread, so no lock is taken here. A bitmap height is negative for top-down rows, hence the
// absolute value: 640 by -480 gives {0, 0, 640, 480}.
RECT CVideoRenderer::SourceRect() {
  if (!m_defaultSource) return m_source;
  return RECT{0, 0, m_format.biWidth, std::abs(m_format.biHeight)};
}

// The default is read from the window at each call, so it follows a resize without any stored
// rectangle being updated.
RECT CVideoRenderer::DestinationRect() {
  if (!m_defaultDestination) return m_destination;
  RECT client{};
  GetClientRect(m_window->Handle(), &client);
  return client;
}

// The stored time is in units of 100 nanoseconds and the result in seconds: 400000 becomes 0.04,
// or 25 frames per second.
STDMETHODIMP CVideoRenderer::get_AvgTimePerFrame(REFTIME* time) {
  if (time == nullptr) return E_POINTER;
  if (!m_pin.IsConnected()) return VFW_E_NOT_CONNECTED;
  *time = m_avgTimePerFrame / 10000000.0;
  return S_OK;
}

// Both pointers are required, so the single-value getters below pass a local for the side they
// don't need.
STDMETHODIMP CVideoRenderer::GetVideoSize(long* width, long* height) {
  if (width == nullptr || height == nullptr) return E_POINTER;
  if (!m_pin.IsConnected()) return VFW_E_NOT_CONNECTED;
  std::lock_guard<std::mutex> guard(m_lock);
  *width = m_format.biWidth;
  *height = std::abs(m_format.biHeight);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::get_VideoWidth(long* width) {
  long height = 0;
  return GetVideoSize(width, &height);
}

STDMETHODIMP CVideoRenderer::get_VideoHeight(long* height) {
  long width = 0;
  return GetVideoSize(&width, height);
}

// The rectangle must lie wholly inside the video, so this fails while the pin is unconnected. With
// a video 640 wide, left 600 and width 40 just fit, while width 41 is rejected. GetVideoSize takes
// and releases m_lock before m_frameLock is taken, so the two are not held together here.
STDMETHODIMP CVideoRenderer::SetSourcePosition(long left, long top, long width, long height) {
  long videoWidth = 0, videoHeight = 0;
  HRESULT hr = GetVideoSize(&videoWidth, &videoHeight);
  if (FAILED(hr)) return hr;
  if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > videoWidth || top + height > videoHeight) {
    return E_INVALIDARG;
  }
  {
    std::lock_guard<std::mutex> guard(m_frameLock);
    m_source = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
                    static_cast<LONG>(top + height)};
    m_defaultSource = false;
  }
  // Called after the block has released m_frameLock. FALSE leaves the background unerased, which
  // avoids a flash before the frame is painted.
  InvalidateRect(m_window->Handle(), nullptr, FALSE);
  return S_OK;
}

// Reports the rectangle in force, default or set, and turns its edges back into sizes: left 10 and
// right 110 give width 100.
STDMETHODIMP CVideoRenderer::GetSourcePosition(long* left, long* top, long* width, long* height) {
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> guard(m_frameLock);
  RECT r = SourceRect();
  *left = r.left;
  *top = r.top;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return S_OK;
}

STDMETHODIMP CVideoRenderer::SetDefaultSourcePosition() {
  {
    std::lock_guard<std::mutex> guard(m_frameLock);
    // m_source keeps its old value but is ignored while this flag is set.
    m_defaultSource = true;
  }
  InvalidateRect(m_window->Handle(), nullptr, FALSE);
  return S_OK;
}

// Both answers are success codes, so a caller has to compare with S_OK; SUCCEEDED would be true
// either way.
STDMETHODIMP CVideoRenderer::IsUsingDefaultSource() { return m_defaultSource ? S_OK : S_FALSE; }

// Only the size is checked. Negative positions and rectangles reaching past the client area are
// accepted, and no connection is needed.
STDMETHODIMP CVideoRenderer::SetDestinationPosition(long left, long top, long width, long height) {
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> guard(m_frameLock);
    m_destination = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
                         static_cast<LONG>(top + height)};
    m_defaultDestination = false;
  }
  InvalidateRect(m_window->Handle(), nullptr, FALSE);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::GetDestinationPosition(long* left, long* top, long* width, long* height) {
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> guard(m_frameLock);
  RECT r = DestinationRect();
  *left = r.left;
  *top = r.top;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return S_OK;
}

STDMETHODIMP CVideoRenderer::SetDefaultDestinationPosition() {
  {
    std::lock_guard<std::mutex> guard(m_frameLock);
    // From here on DestinationRect returns the current client area.
    m_defaultDestination = true;
  }
  InvalidateRect(m_window->Handle(), nullptr, FALSE);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::IsUsingDefaultDestination() { return m_defaultDestination ? S_OK : S_FALSE; }

// One side of a rectangle at a time, through the four-value setters.
#define RECT_PROPERTY(Name, Get, Set, Field)                                  \
  STDMETHODIMP CVideoRenderer::put_##Name(long value) {                       \
    long l = 0, t = 0, w = 0, h = 0;                                          \
    HRESULT hr = Get(&l, &t, &w, &h);                                         \
    if (FAILED(hr)) return hr;                                                \
    Field = value;                                                            \
    return Set(l, t, w, h);                                                   \
  }                                                                           \
  STDMETHODIMP CVideoRenderer::get_##Name(long* value) {                      \
    if (value == nullptr) return E_POINTER;                                   \
    long l = 0, t = 0, w = 0, h = 0;                                          \
    HRESULT hr = Get(&l, &t, &w, &h);                                         \
    *value = Field;                                                           \
    return hr;                                                                \
  }

// Each put reads all four values, replaces one and sets them again, so it also ends default mode.
// Setting left or top moves the rectangle and keeps its size. Every step must pass the setter's
// checks, so order matters: with the full 640 by 480 source, SourceLeft 100 fails because 100 +
// 640 exceeds 640, but SourceWidth 540 followed by SourceLeft 100 works.
RECT_PROPERTY(SourceLeft, GetSourcePosition, SetSourcePosition, l)
RECT_PROPERTY(SourceTop, GetSourcePosition, SetSourcePosition, t)
RECT_PROPERTY(SourceWidth, GetSourcePosition, SetSourcePosition, w)
RECT_PROPERTY(SourceHeight, GetSourcePosition, SetSourcePosition, h)
RECT_PROPERTY(DestinationLeft, GetDestinationPosition, SetDestinationPosition, l)
RECT_PROPERTY(DestinationTop, GetDestinationPosition, SetDestinationPosition, t)
RECT_PROPERTY(DestinationWidth, GetDestinationPosition, SetDestinationPosition, w)
RECT_PROPERTY(DestinationHeight, GetDestinationPosition, SetDestinationPosition, h)

#undef RECT_PROPERTY
