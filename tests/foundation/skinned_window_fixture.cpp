/*
 * Drives skinned controls with injected mouse and key input and records what they report to their
 * parent window. SetUp speeds up the clock, the test makes the parent, and injected input takes
 * effect when Pump dispatches the queued messages. The parent's WindowProc appends what it is told
 * to heard, which TakeHeard hands over and empties. Pixel paints and pumps before it reads the
 * picture, while PixelAsIs only reads. TearDown needs the parent's window for the picture of a
 * failed test, so it destroys it afterwards.
 */
#include "skinned_window_fixture.h"

#include <string>

#include "MainWindowMessages.h"
#include "SkinChannelListCtrl.h"
#include "SplitterControl.h"
#include "base/unicode.h"
#include "display/framebuffer.h"
#include "kernel/clock.h"
#include "user/input_injection.h"

namespace foundation_test {
namespace {

constexpr double kClockSpeed = 10;

// A command from a menu has no window; the name then stays empty and the answer is false.
bool IsButton(HWND window) {
  WCHAR name[16] = {};
  ::GetClassNameW(window, name, 16);
  return std::u16string_view(name) == u"Button";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Heard& h) {
  return out << "{" << h.message << ", " << h.code << ", " << h.value << "}";
}

void RecordingParent::Make(int width, int height) {
  static const LPCTSTR className = AfxRegisterWndClass(0, nullptr, CreateSolidBrush(kParentColour));
  // WS_CLIPCHILDREN keeps the parent's erasing off the area of its controls.
  CreateEx(0, className, u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 300, 200, width, height, nullptr, nullptr);
  ::SetForegroundWindow(m_hWnd);
}

LRESULT RecordingParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The position is a signed 16-bit value: 0xFFFF is recorded as -1.
  if (message == WM_VSCROLL || message == WM_HSCROLL) heard.push_back({message, LOWORD(wParam), (short)HIWORD(wParam)});
  // Statics with SS_NOTIFY report their clicks too; only the buttons' count here.
  if (message == WM_COMMAND && IsButton((HWND)lParam)) heard.push_back({message, HIWORD(wParam), LOWORD(wParam)});
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only this code comes with the larger structure, so delta is read for no other.
    const int delta = header->code == SPLITTER_MOVED ? reinterpret_cast<const SplitterNotify*>(lParam)->delta : 0;
    heard.push_back({message, header->code, delta});
  }
  if (message == WM_KEYDOWN) heard.push_back({message, (UINT)wParam, 0});
  // Relies on the list messages having consecutive numbers between these two.
  if (message >= WM_CHLIST_CLICK && message <= WM_CHLIST_PROGRAMMENU) {
    heard.push_back({message, 0, (int)wParam});
    if (lParam != 0) menuPoint = *reinterpret_cast<const POINT*>(lParam);
  }
  if (message == WM_ADD_RESERVATION) {
    heard.push_back({message, 0, 0});
    // The parent takes over the item from the message and frees it with the vector.
    reservations.emplace_back(reinterpret_cast<CChannelItem*>(wParam));
  }
  if (message == WM_LBUTTONDOWN) ++clicksOnItself;
  if (message == WM_PAINT) {  // erased with the class brush
    PAINTSTRUCT paint;
    ::BeginPaint(m_hWnd, &paint);
    ::EndPaint(m_hWnd, &paint);
    // BeginPaint has marked the window as painted; without it WM_PAINT would keep coming.
    return 0;
  }
  return CScrollStepOwner::WindowProc(message, wParam, lParam);
}

void SkinnedWindowTest::SetUp() { PelkoSetClockSpeed(kClockSpeed); }

void SkinnedWindowTest::TearDown() {
  if (HasFailure() && parent.m_hWnd != nullptr) {
    const std::string path =
        ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    PelkoSaveWindowImage(parent.m_hWnd, PelkoUtf8ToUtf16(path).c_str());
    ADD_FAILURE() << "picture saved as " << path;
  }
  ::ReleaseCapture();
  parent.DestroyWindow();
  // Runs what is still queued after the window is gone, so that nothing reaches the next test.
  Pump();
  AfxDeleteTempWindows();  // the idle time that frees FromHandle's wrappers never comes here
  PelkoSetClockSpeed(1);
}

void SkinnedWindowTest::Pump() {
  CWinThread thread;  // only for its walk through the windows' PreTranslateMessage
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (thread.PreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void SkinnedWindowTest::PumpFor(unsigned ms) {
  // The queue is run before the time is checked, so even 0 ms handles the waiting messages once.
  const uint64_t until = PelkoNow() + ms;
  for (;;) {
    Pump();
    // Read once: a slow pump may have run past the end, and the time left must not wrap.
    const uint64_t now = PelkoNow();
    if (now >= until) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, (DWORD)(until - now), QS_ALLINPUT);
  }
}

COLORREF SkinnedWindowTest::Pixel(int x, int y) {
  ::UpdateWindow(parent.m_hWnd);
  Pump();
  return PixelAsIs(x, y);
}

COLORREF SkinnedWindowTest::PixelAsIs(int x, int y) {
  DWORD argb = 0;
  // CLR_INVALID has a non-zero top byte, so it equals no RGB value a test could expect.
  if (!PelkoFramebufferPixel(parent.m_hWnd, x, y, &argb)) return CLR_INVALID;
  // Red and blue change places: 0xFF14508C becomes RGB(0x14, 0x50, 0x8C), which is kParentColour.
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

POINT SkinnedWindowTest::OnScreen(HWND window, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(window, &p);
  return p;
}

void SkinnedWindowTest::MoveTo(HWND window, int x, int y) {
  const POINT p = OnScreen(window, x, y);
  PelkoInjectMouseMove(p.x, p.y);
  Pump();
}

uint64_t SkinnedWindowTest::Press(HWND window, int x, int y) {
  PumpFor(::GetDoubleClickTime() + 10);
  MoveTo(window, x, y);
  const POINT p = OnScreen(window, x, y);
  const uint64_t down = PelkoNow();
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, p.x, p.y);
  Pump();
  return down;
}

void SkinnedWindowTest::Release(HWND window, int x, int y) {
  const POINT p = OnScreen(window, x, y);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, p.x, p.y);
  Pump();
}

void SkinnedWindowTest::Tap(UINT key) {
  PelkoInjectKey(key, 0, TRUE, 0);
  PelkoInjectKey(key, 0, FALSE, 0);
  Pump();
}

std::vector<Heard> SkinnedWindowTest::TakeHeard() { return std::exchange(parent.heard, {}); }

}  // namespace foundation_test
