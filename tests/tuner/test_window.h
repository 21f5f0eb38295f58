// A window of the test thread that records the messages it is sent or posted.
#pragma once

#include <windows.h>

#include <vector>

namespace tuner_test {

class TestWindow {
 public:
  TestWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"TunerTestWindow";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, u"TunerTestWindow", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    Received().clear();
  }
  ~TestWindow() { DestroyWindow(hwnd_); }
  HWND Handle() const { return hwnd_; }

  // Pumps the thread's queue until a message `id` arrived or `tries` turns of 10 ms passed.
  bool WaitFor(UINT id, int tries = 3000) { return WaitFor(id, [](const MSG&) { return true; }, tries); }
  // The same for a message with the given wParam.
  bool WaitFor(UINT id, WPARAM wParam) {
    return WaitFor(id, [wParam](const MSG& m) { return m.wParam == wParam; }, 3000);
  }
  template <typename Match>
  bool WaitFor(UINT id, Match match, int tries) {
    for (int i = 0; i < tries; ++i) {
      Pump();
      for (const MSG& m : Received())
        if (m.message == id && match(m)) return true;
      Sleep(10);
    }
    return false;
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  static std::vector<MSG>& Received() {
    static std::vector<MSG> received;
    return received;
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER || message == WM_DEVICECHANGE) {
      MSG m{};
      m.hwnd = hwnd;
      m.message = message;
      m.wParam = wParam;
      m.lParam = lParam;
      Received().push_back(m);
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
};

}  // namespace tuner_test
