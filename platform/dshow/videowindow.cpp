#include "dshow/videowindow.h"

#include <pthread.h>

#include "display/paint.h"
#include "kernel/kernel.h"

namespace {

constexpr const char16_t* kClassName = u"VideoRenderer";
constexpr UINT kCloseWindow = WM_APP + 1;
constexpr UINT kKeyFirst = 0x0100;  // WM_KEYDOWN
constexpr UINT kKeyLast = 0x0109;

}  // namespace

CVideoWindow::CVideoWindow(std::function<void(HWND, HDC)> paint) : m_paint(std::move(paint)) {
  HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_thread = std::thread(&CVideoWindow::Serve, this, created);
  WaitForSingleObject(created, INFINITE);
  CloseHandle(created);
}

CVideoWindow::~CVideoWindow() {
  if (m_window != nullptr) PostMessageW(m_window, kCloseWindow, 0, 0);
  m_thread.join();
}

void CVideoWindow::Serve(HANDLE created) {
  pthread_setname_np(pthread_self(), "video window");
  static const ATOM atom = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &CVideoWindow::WindowProc;
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
  }();
  (void)atom;
  m_window = CreateWindowExW(0, kClassName, u"ActiveMovie Window", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN |
                             WS_CLIPSIBLINGS, 0, 0, 320, 240, nullptr, nullptr, nullptr, this);
  SetEvent(created);
  if (m_window == nullptr) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}

LRESULT CALLBACK CVideoWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<CVideoWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  HWND drain = self->m_drain;
  if (drain != nullptr && ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                           (message >= kKeyFirst && message <= kKeyLast))) {
    PostMessageW(drain, message, wParam, lParam);  // unchanged, as the owner would get it
    return 0;
  }
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the picture covers it all
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      self->m_paint(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      ShowWindow(window, SW_HIDE);  // the renderer's window goes only with the renderer
      return 0;
    case kCloseWindow:
      DestroyWindow(window);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
