// The surface's back buffer, its redraw thread and the composition of one
// redraw; the text layers are in DDrawObjectText.cpp.
#include "DDrawObject.h"

#include <pthread.h>

#include <algorithm>

namespace {

// What the main window shows outside the video rectangle (never the colour key).
constexpr COLORREF kOutsideColour = RGB(1, 0, 0);
constexpr RECT kNoRect{-1, -1, -1, -1};

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  UniqueGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  FillRect(dc, &rect, brush.Get());
}

// The four bands of outer around inner: above, below, left, right.
void Bands(const RECT& outer, const RECT& inner, RECT bands[4]) {
  // The edges are clamped so that no band leaves outer, and bottom starts from top so that an
  // inverted inner cannot make the bands overlap. With outer {0, 0, 640, 480} and inner {1, 61,
  // 639, 419} the bands are rows 0 to 61, rows 419 to 480 and a one-pixel column on each side.
  // With an inner of all -1, top and bottom are 0 and the second band is the whole of outer.
  const LONG top = std::clamp(inner.top, outer.top, outer.bottom);
  const LONG bottom = std::clamp(inner.bottom, top, outer.bottom);
  bands[0] = {outer.left, outer.top, outer.right, top};
  bands[1] = {outer.left, bottom, outer.right, outer.bottom};
  bands[2] = {outer.left, top, std::clamp(inner.left, outer.left, outer.right), bottom};
  bands[3] = {std::clamp(inner.right, outer.left, outer.right), top, outer.right, bottom};
}

void Copy(HDC to, HDC from, const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  BitBlt(to, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, from, rect.left, rect.top, SRCCOPY);
}

}  // namespace

CDDrawObject::CDDrawObject(HWND window) : m_window(window) {}

CDDrawObject::~CDDrawObject() {
  // ThreadProc returns only on this event or a failed wait, so it has to be set before waiting for
  // the thread.
  if (m_exitEvent) SetEvent(m_exitEvent.Get());
  m_redrawThread.wait(0);
  ResetOSD();
  ResetCaption();
}

bool CDDrawObject::Initialize(COLORREF colorKey, int /*reserved*/) {
  m_colorKey = colorKey;
  m_redrawEvent = UniqueHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  m_exitEvent = UniqueHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  // The events must exist first: ThreadProc copies both handles once, when it starts.
  m_redrawThread.create(&CDDrawObject::ThreadEntry, this, 0);
  m_redrawThread.setPriority(THREAD_PRIORITY_BELOW_NORMAL);
  return true;
}

int CDDrawObject::ThreadEntry(void* self) { return static_cast<CDDrawObject*>(self)->ThreadProc(); }

int CDDrawObject::ThreadProc() {
  pthread_setname_np(pthread_self(), "redraw");
  // When both are set the wait reports the lower index, so an exit goes ahead of a pending redraw.
  const HANDLE events[2] = {m_exitEvent.Get(), m_redrawEvent.Get()};
  for (;;) {
    const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (woken != WAIT_OBJECT_0 + 1) return 0;
    UpdateSurfaceReal(m_fullUpdate.load());
  }
}

int CDDrawObject::UpdateSurface(int full) {
  // Stored before the event is set, so that the woken thread reads the new value.
  m_fullUpdate = full;
  if (m_redrawEvent) SetEvent(m_redrawEvent.Get());
  return 1;
}

// Until this has made a back buffer, UpdateSurfaceReal draws nothing. The buffer has the size of
// the whole client area, not of rect, because Copy uses the same coordinates in the buffer and in
// the window.
void CDDrawObject::SetWindowRect(const RECT& rect) {
  std::lock_guard<std::recursive_mutex> lock(m_surfaceLock);
  m_windowRect = rect;
  RECT client{};
  GetClientRect(m_window, &client);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = client.right - client.left;
  info.bmiHeader.biHeight = client.bottom - client.top;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_backBuffer.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
}

void CDDrawObject::SetVideoRect(const RECT& rect) {
  std::lock_guard<std::recursive_mutex> lock(m_surfaceLock);
  // {0, 60, 640, 420} is stored as {1, 61, 639, 419}; caption and OSD sizes are reckoned from that
  // width, 638.
  m_videoRect = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  // The fonts scale with the width of the video rectangle, so they are made again.
  CreateCaptionFonts();
}

bool CDDrawObject::SetFullScreen(BYTE on) {
  std::lock_guard<std::recursive_mutex> lock(m_surfaceLock);
  m_fullScreen = on;
  // The old place means nothing in the new layout and must not be joined to the next caption's
  // area.
  m_captionRect = kNoRect;
  return true;
}

void CDDrawObject::SetBackground(HBITMAP picture, CWnd* repaint, int stretch) {
  std::lock_guard<std::recursive_mutex> lock(m_surfaceLock);
  // The bitmap is not copied, so it must live until another picture or null is set.
  m_background = picture;
  BITMAP size{};
  if (picture != nullptr && GetObjectW(picture, sizeof(size), &size) != 0) {
    m_backgroundWidth = size.bmWidth;
    m_backgroundHeight = size.bmHeight;
  }
  m_repaintWindow = repaint;
  m_stretchBackground = stretch;
}

void CDDrawObject::SetOSDStyle(const OsdStyle& style) {
  std::lock_guard<std::recursive_mutex> lock(m_surfaceLock);
  m_osdStyle = style;
}

RECT CDDrawObject::CaptionRect() {
  std::lock_guard<std::recursive_mutex> lock(m_surfaceLock);
  return m_captionRect;
}

RECT CDDrawObject::OsdRect() {
  std::lock_guard<std::recursive_mutex> lock(m_surfaceLock);
  return m_osdRect;
}

CString CDDrawObject::CaptionText() {
  std::lock_guard<std::recursive_mutex> lock(m_textLock);
  return m_captionText;
}

size_t CDDrawObject::CaptionLineCount() {
  std::lock_guard<std::recursive_mutex> lock(m_textLock);
  return m_captionBlock.m_lines.size();
}

void CDDrawObject::PaintBackground(HDC dc) {
  RECT bands[4];
  Bands(m_windowRect, m_videoRect, bands);
  if (m_background != nullptr) {
    // An unstretched picture may be smaller than the window, so the rest has to be black. It is
    // centred: a width of 400 in 640 leaves 120 on each side.
    Fill(dc, m_windowRect, RGB(0, 0, 0));
    HDC pictureDc = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(pictureDc, m_background);
    const int width = m_windowRect.right - m_windowRect.left;
    const int height = m_windowRect.bottom - m_windowRect.top;
    if (m_stretchBackground != 0) {
      SetStretchBltMode(dc, HALFTONE);
      StretchBlt(dc, m_windowRect.left, m_windowRect.top, width, height, pictureDc, 0, 0, m_backgroundWidth,
                 m_backgroundHeight, SRCCOPY);
    } else {
      BitBlt(dc, m_windowRect.left + (width - m_backgroundWidth) / 2, m_windowRect.top + (height - m_backgroundHeight) / 2,
             m_backgroundWidth, m_backgroundHeight, pictureDc, 0, 0, SRCCOPY);
    }
    SelectObject(pictureDc, old);
    DeleteDC(pictureDc);
    return;
  }
  if (m_colorKeyFill != 0) Fill(dc, m_videoRect, m_colorKey);
  for (const RECT& band : bands) Fill(dc, band, kOutsideColour);
}

bool CDDrawObject::UpdateSurfaceReal(int full) {
  if (m_player == nullptr || m_window == nullptr) return false;
  if (m_drawEnabled == 0) return true;
  // surfaceLock is taken first and textLock inside it. Code that holds textLock must therefore not
  // ask for surfaceLock, or the two threads could block each other.
  std::lock_guard<std::recursive_mutex> lock(m_surfaceLock);
  if (!m_backBuffer) return false;
  HDC windowDc = GetDC(m_window);
  HDC dc = CreateCompatibleDC(windowDc);
  HGDIOBJ old = SelectObject(dc, m_backBuffer.Get());

  PaintBackground(dc);
  if (m_showCaptions != 0) {
    std::lock_guard<std::recursive_mutex> text(m_textLock);
    RECT painted{};
    if (DrawCaption(dc, m_captionRect, painted)) {
      RECT shown{};
      // The caption is copied on its own because neither a partial redraw nor the bands below need
      // include it.
      if (IntersectRect(&shown, &painted, &m_windowRect)) Copy(windowDc, dc, shown);
    } else {
      m_captionRect = kNoRect;
    }
  }
  if (m_colorKeyFill != 0) {
    // Stays empty when no OSD line is drawn, and IntersectRect then lets nothing be copied in a
    // partial redraw.
    RECT painted = kNoRect;
    if (m_osdStyle.hide == 0) {
      std::lock_guard<std::recursive_mutex> text(m_textLock);
      if (DrawOSD(dc, m_osdRect, painted) == 0) m_osdRect = kNoRect;
    }
    RECT shown{};
    if (full != 0) {
      Copy(windowDc, dc, m_windowRect);
    } else if (IntersectRect(&shown, &painted, &m_windowRect)) {
      Copy(windowDc, dc, shown);
    }
  } else {
    // The renderer's window covers the video rectangle.
    RECT bands[4];
    Bands(m_windowRect, m_videoRect, bands);
    for (const RECT& band : bands) Copy(windowDc, dc, band);
  }

  // The back buffer must be out of the device context before SetWindowRect can replace and delete
  // it.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(m_window, windowDc);
  if (m_repaintWindow != nullptr) InvalidateRect(m_repaintWindow->GetSafeHwnd(), nullptr, TRUE);
  return true;
}
