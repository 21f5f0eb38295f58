// IVideoWindow of the video renderer: its window's owner, style, visibility,
// place (in the owner's client coordinates), border colour and message drain.
#include "dshow/videorenderer.h"

namespace {

// Automation booleans have all bits set for true, so the setters that compare with these two
// values accept -1 and 0 and refuse 1.
constexpr long kOaTrue = -1;
constexpr long kOaFalse = 0;
// Styles a video window cannot take.
constexpr long kRefusedStyles = WS_DISABLED | WS_MAXIMIZE | WS_MINIMIZE | WS_HSCROLL | WS_VSCROLL;

}  // namespace

STDMETHODIMP CVideoRenderer::put_Caption(BSTR caption) {
  // A null BSTR stands for an empty string by COM convention, so it clears the caption.
  return SetWindowTextW(m_window->Handle(), caption != nullptr ? caption : u"") ? S_OK : E_FAIL;
}

STDMETHODIMP CVideoRenderer::get_Caption(BSTR* caption) {
  if (caption == nullptr) return E_POINTER;
  WCHAR text[256];
  // At most 255 characters and a terminator fit, so a longer caption comes back cut. The copy is
  // made by length, and the caller frees it with SysFreeString.
  int length = GetWindowTextW(m_window->Handle(), text, 256);
  *caption = SysAllocStringLen(text, static_cast<UINT>(length));
  return *caption != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CVideoRenderer::put_WindowStyle(long style) {
  // One refused bit fails the whole call before the window is touched.
  if (style & kRefusedStyles) return E_INVALIDARG;
  HWND window = m_window->Handle();
  // Visibility stays as it is: put_Visible decides it.
  long visible = GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE;
  // Apart from WS_VISIBLE the new value replaces the whole style, so a caller adding one bit has
  // to start from get_WindowStyle.
  SetWindowLongW(window, GWL_STYLE, (style & ~WS_VISIBLE) | visible);
  // SWP_FRAMECHANGED makes the window work out its frame again, since borders and caption are
  // cached when the style changes. The other flags make the zero position and size count for
  // nothing.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::get_WindowStyle(long* style) {
  if (style == nullptr) return E_POINTER;
  *style = GetWindowLongW(m_window->Handle(), GWL_STYLE);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::put_WindowStyleEx(long style) {
  SetWindowLongW(m_window->Handle(), GWL_EXSTYLE, style);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::get_WindowStyleEx(long* style) {
  if (style == nullptr) return E_POINTER;
  *style = GetWindowLongW(m_window->Handle(), GWL_EXSTYLE);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::put_AutoShow(long autoShow) {
  if (autoShow != kOaTrue && autoShow != kOaFalse) return E_INVALIDARG;
  m_autoShow = autoShow;
  return S_OK;
}

STDMETHODIMP CVideoRenderer::get_AutoShow(long* autoShow) {
  if (autoShow == nullptr) return E_POINTER;
  *autoShow = m_autoShow;
  return S_OK;
}

STDMETHODIMP CVideoRenderer::put_WindowState(long state) {
  // The value goes on unchanged as a ShowWindow command (SW_...), not as an automation boolean.
  ShowWindow(m_window->Handle(), static_cast<int>(state));
  return S_OK;
}

// The answer comes from visibility alone: SW_SHOW or SW_HIDE, whichever command put_WindowState
// was given.
STDMETHODIMP CVideoRenderer::get_WindowState(long* state) {
  if (state == nullptr) return E_POINTER;
  *state = IsWindowVisible(m_window->Handle()) ? SW_SHOW : SW_HIDE;
  return S_OK;
}

STDMETHODIMP CVideoRenderer::put_BackgroundPalette(long palette) {
  if (palette != kOaTrue && palette != kOaFalse) return E_INVALIDARG;
  m_backgroundPalette = palette;
  return S_OK;
}

STDMETHODIMP CVideoRenderer::get_BackgroundPalette(long* palette) {
  if (palette == nullptr) return E_POINTER;
  *palette = m_backgroundPalette;
  return S_OK;
}

STDMETHODIMP CVideoRenderer::put_Visible(long visible) {
  if (visible != kOaTrue && visible != kOaFalse) return E_INVALIDARG;
  // SW_SHOWNOACTIVATE shows the window without taking activation from the one the user is working
  // in.
  ShowWindow(m_window->Handle(), visible ? SW_SHOWNOACTIVATE : SW_HIDE);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::get_Visible(long* visible) {
  if (visible == nullptr) return E_POINTER;
  *visible = IsWindowVisible(m_window->Handle()) ? kOaTrue : kOaFalse;
  return S_OK;
}

// One side of the window's place at a time, through the four-value setter.
#define WINDOW_PROPERTY(Name, Field)                          \
  STDMETHODIMP CVideoRenderer::put_##Name(long value) {       \
    long l = 0, t = 0, w = 0, h = 0;                          \
    GetWindowPosition(&l, &t, &w, &h);                        \
    Field = value;                                            \
    return SetWindowPosition(l, t, w, h);                     \
  }                                                           \
  STDMETHODIMP CVideoRenderer::get_##Name(long* value) {      \
    if (value == nullptr) return E_POINTER;                   \
    long l = 0, t = 0, w = 0, h = 0;                          \
    HRESULT hr = GetWindowPosition(&l, &t, &w, &h);           \
    *value = Field;                                           \
    return hr;                                                \
  }

// The second argument names one of the macro's locals, so each setter reads all four values,
// replaces one and moves the window. With the window at (50, 20) and 320 by 240, put_Left(10)
// calls SetWindowPosition(10, 20, 320, 240): the window moves and keeps its size. A negative width
// or height is refused there with E_INVALIDARG.
WINDOW_PROPERTY(Left, l)
WINDOW_PROPERTY(Top, t)
WINDOW_PROPERTY(Width, w)
WINDOW_PROPERTY(Height, h)

#undef WINDOW_PROPERTY

// With an owner the window becomes its child; without one, a top-level window again.
STDMETHODIMP CVideoRenderer::put_Owner(OAHWND owner) {
  HWND window = m_window->Handle();
  HWND parent = reinterpret_cast<HWND>(owner);
  long style = GetWindowLongW(window, GWL_STYLE);
  if (parent != nullptr) {
    // WS_CHILD excludes WS_POPUP, and SetParent changes neither bit itself, so the style is
    // switched here by hand.
    SetWindowLongW(window, GWL_STYLE, (style & ~(WS_POPUP | WS_OVERLAPPEDWINDOW)) | WS_CHILD);
  } else {
    SetWindowLongW(window, GWL_STYLE, (style & ~WS_CHILD) | WS_OVERLAPPEDWINDOW);
  }
  SetParent(window, parent);
  // GetWindowPosition picks its coordinate system by this field, so it has to change together with
  // the real parent.
  m_owner = parent;
  return S_OK;
}

STDMETHODIMP CVideoRenderer::get_Owner(OAHWND* owner) {
  if (owner == nullptr) return E_POINTER;
  *owner = reinterpret_cast<OAHWND>(m_owner);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::put_MessageDrain(OAHWND drain) {
  // The drain is kept in CVideoWindow as an atomic, because the window's own thread can read it
  // while a caller replaces it here.
  m_window->SetDrain(reinterpret_cast<HWND>(drain));
  return S_OK;
}

STDMETHODIMP CVideoRenderer::get_MessageDrain(OAHWND* drain) {
  if (drain == nullptr) return E_POINTER;
  *drain = reinterpret_cast<OAHWND>(m_window->Drain());
  return S_OK;
}

STDMETHODIMP CVideoRenderer::get_BorderColor(long* color) {
  if (color == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> guard(m_frameLock);
  *color = static_cast<long>(m_borderColor);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::put_BorderColor(long color) {
  {
    // The inner block ends the lock before InvalidateRect, so m_frameLock is not held during the
    // call to the window.
    std::lock_guard<std::mutex> guard(m_frameLock);
    m_borderColor = static_cast<COLORREF>(color);
  }
  // A null rectangle marks the whole client area for repainting, which brings out the new colour;
  // FALSE leaves the background unerased.
  InvalidateRect(m_window->Handle(), nullptr, FALSE);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::get_FullScreenMode(long* mode) {
  if (mode == nullptr) return E_POINTER;
  *mode = kOaFalse;
  return S_OK;
}

STDMETHODIMP CVideoRenderer::SetWindowForeground(long focus) {
  HWND window = m_window->Handle();
  BringWindowToTop(window);
  // Raising the window happens in either case; any nonzero value, not just -1, also asks for the
  // foreground.
  if (focus != kOaFalse) SetForegroundWindow(window);
  return S_OK;
}

// In the owner's client coordinates (screen coordinates without an owner).
STDMETHODIMP CVideoRenderer::SetWindowPosition(long left, long top, long width, long height) {
  // Zero is a valid size; only negative ones are refused, before the window moves.
  if (width < 0 || height < 0) return E_INVALIDARG;
  MoveWindow(m_window->Handle(), left, top, width, height, TRUE);
  return S_OK;
}

STDMETHODIMP CVideoRenderer::GetWindowPosition(long* left, long* top, long* width, long* height) {
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
  RECT r{};
  HWND window = m_window->Handle();
  // MoveWindow places a child relative to its parent's client area, so the position must be read
  // in the same terms. With the owner's client area at screen (100, 100) and the child at (10, 10)
  // inside it, this gives 10, 10. Screen coordinates would give 110, 110, and put_Width would then
  // shift the window as well.
  if (m_owner != nullptr) {
    PelkoGetWindowRectInParent(window, &r);
  } else {
    GetWindowRect(window, &r);
  }
  *left = r.left;
  *top = r.top;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return S_OK;
}

STDMETHODIMP CVideoRenderer::GetRestorePosition(long* left, long* top, long* width, long* height) {
  // No separate restore rectangle is kept, so the current place is the answer.
  return GetWindowPosition(left, top, width, height);
}

STDMETHODIMP CVideoRenderer::HideCursor(long hide) {
  // Any nonzero value is stored as -1, so IsCursorHidden returns a proper automation boolean even
  // after HideCursor(1).
  m_cursorHidden = hide != kOaFalse ? kOaTrue : kOaFalse;
  return S_OK;
}

STDMETHODIMP CVideoRenderer::IsCursorHidden(long* hidden) {
  if (hidden == nullptr) return E_POINTER;
  *hidden = m_cursorHidden;
  return S_OK;
}
