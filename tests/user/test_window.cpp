/*
 * Supplies the tests with one window class whose procedure stores each message in a log shared by
 * the whole process; a test empties that log, acts, and then reads what its windows were sent.
 */
#include "test_window.h"

MessageLog& TestLog() {
  static MessageLog log;
  return log;
}

namespace {
LRESULT CALLBACK TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TestLog().Add({hwnd, message, wParam, lParam, GetCurrentThreadId()});
  if (message == WM_USER + 1) return (LRESULT)(wParam + lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
}  // namespace

const WCHAR* TestWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = TestProc;
    // Room for two pointer-sized values, at offsets 0 and sizeof(LONG_PTR).
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    wc.lpszClassName = u"PelkoTestWindow";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return u"PelkoTestWindow";
}

HWND MakeTestWindow(HWND parent, DWORD style, int id, const WCHAR* title) {
  return CreateWindowExW(0, TestWindowClass(), title, style, 0, 0, 100, 50, parent, (HMENU)(intptr_t)id, nullptr,
                         nullptr);
}
