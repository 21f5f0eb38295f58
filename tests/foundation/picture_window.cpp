/*
 * Opens a popup window to paint into, reads its pixels back from the framebuffer and, when the
 * test has failed, saves its picture on destruction.
 */
#include "picture_window.h"

#include <gtest/gtest.h>

#include "base/unicode.h"
#include "display/framebuffer.h"

namespace foundation_test {
namespace {

const WCHAR* PictureClass() {
  // The static runs the registration once per process, because registering the same class name
  // again would fail.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"PelkoFoundationPicture";
    return RegisterClassW(&wc) != 0;
  }();
  return registered ? u"PelkoFoundationPicture" : nullptr;
}

}  // namespace

// m_hwnd is declared before m_dc, so the window exists when GetDC asks for it.
PictureWindow::PictureWindow(int width, int height, const std::string& name)
    : m_hwnd(CreateWindowExW(0, PictureClass(), u"", WS_POPUP | WS_VISIBLE, 40, 40, width, height, nullptr, nullptr,
                             nullptr, nullptr)),
      m_dc(GetDC(m_hwnd)),
      m_name(name) {}

PictureWindow::~PictureWindow() {
  // The picture must be saved while the window still exists.
  if (::testing::Test::HasFailure()) ADD_FAILURE() << "picture saved as " << Save();
  ReleaseDC(m_hwnd, m_dc);
  DestroyWindow(m_hwnd);
}

COLORREF PictureWindow::Pixel(int x, int y) const {
  DWORD argb = 0;
  if (!PelkoFramebufferPixel(m_hwnd, x, y, &argb)) return CLR_INVALID;
  // Red moves from bits 16 to 23 down to the lowest byte: 0xFF8000 becomes 0x0080FF.
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

std::string PictureWindow::Save() const {
  const std::string path = ::testing::TempDir() + m_name + ".png";
  PelkoSaveWindowImage(m_hwnd, PelkoUtf8ToUtf16(path).c_str());
  return path;
}

}  // namespace foundation_test
