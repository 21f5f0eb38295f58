#include "dshow/videowindow.h"

#include <pthread.h>

#include "display/paint.h"
#include "kernel/kernel.h"
#include "user/serving_wait.h"

namespace {

constexpr const char16_t* kClassName = u"VideoRenderer";
constexpr UINT kCloseWindow = WM_APP + 1;
constexpr UINT kKeyFirst = 0x0100;  // WM_KEYDOWN
constexpr UINT kKeyLast = 0x0109;

struct ThreadStart {
  CVideoWindow* window;
  HANDLE created;
};

}  // namespace

CVideoWindow::CVideoWindow(std::function<void(HWND, HDC)> paint) : m_paint(std::move(paint)) {
  ThreadStart start{this, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  m_thread = CreateThread(nullptr, 0, &CVideoWindow::ThreadEntry, &start, 0, &m_threadId);
  if (m_thread != nullptr) WaitForSingleObject(start.created, INFINITE);
  CloseHandle(start.created);
}

// Told through its thread: the window may be gone already, destroyed with
// the parent it was given. Until the thread ends it may send to the parent
// (the pointer over the picture asks it for the cursor), so this thread
// serves what is sent to it while it waits.
CVideoWindow::~CVideoWindow() {
  if (m_thread == nullptr) return;
  PostThreadMessageW(m_threadId, kCloseWindow, 0, 0);
  PelkoWaitServingSentMessages(1, &m_thread, INFINITE);
  CloseHandle(m_thread);
}

DWORD WINAPI CVideoWindow::ThreadEntry(LPVOID start) {
  const ThreadStart& s = *static_cast<ThreadStart*>(start);
  s.window->Serve(s.created);
  return 0;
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
  while (GetMessageW(&message, nullptr, 0, 0) > 0 && !(message.hwnd == nullptr && message.message == kCloseWindow))
    DispatchMessageW(&message);
  // The window never outlives this object, whose address it keeps.
  if (IsWindow(m_window)) DestroyWindow(m_window);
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
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
