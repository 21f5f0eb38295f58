#include "sdl_test_support.h"

#ifdef TEST_WINDOW_MANAGER
#include "x_probe.h"
#endif

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;
bool g_managerReady = false;

class XvfbEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (!TestXvfb().Start(kScreenWidth, kScreenHeight)) return;
    setenv("DISPLAY", TestXvfb().Display().c_str(), 1);
    setenv("PELKO_DISPLAY", "sdl", 1);
#ifdef TEST_WINDOW_MANAGER
    // Before SDL starts: it asks once whether a manager runs. The test checks it does.
    g_managerReady = StartWindowManager(TestXvfb().Display(), TEST_WINDOW_MANAGER);
#endif
  }
};
const testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace

XvfbSession& TestXvfb() {
  // The server stays until the process ends: the layer's connections to it
  // live as long as the process.
  static XvfbSession* session = new XvfbSession;
  return *session;
}

bool TestWindowManagerReady() { return g_managerReady; }

HWND MakeTestWindow(WNDPROC proc, const WCHAR* className, const WCHAR* title, DWORD style, int x, int y, int width,
                    int height, HWND owner) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassExW(&wc);  // fails harmlessly when the class stands already
  return CreateWindowExW(0, className, title, style, x, y, width, height, owner, nullptr, nullptr, nullptr);
}

void PaintInOneColour(HWND hwnd, COLORREF colour) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &paint.rcPaint, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &paint);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
