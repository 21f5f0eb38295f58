// A plain visible window of the headless display that a test paints into
// through its DC and reads back from its framebuffer; its picture is saved
// as PNG when the test has failed.
#pragma once

#include <windows.h>

#include <string>

namespace foundation_test {

class PictureWindow {
 public:
  PictureWindow(int width, int height, const std::string& name);
  ~PictureWindow();
  PictureWindow(const PictureWindow&) = delete;
  PictureWindow& operator=(const PictureWindow&) = delete;

  HWND Hwnd() const { return m_hwnd; }
  HDC Dc() const { return m_dc; }
  // The pixel as a COLORREF.
  COLORREF Pixel(int x, int y) const;
  // Saves the picture as <temp>/<name>.png now.
  std::string Save() const;

 private:
  HWND m_hwnd;
  HDC m_dc;
  std::string m_name;
};

}  // namespace foundation_test
