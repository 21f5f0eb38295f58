// LockWindowUpdate on the headless display: a locked window and its
// children draw nothing until the lock ends, then they are painted anew;
// one window at a time holds the lock.
#include <gtest/gtest.h>

#include <windows.h>

#include "display/framebuffer.h"
#include "display/window_update_lock.h"

namespace {

// Tells from single framebuffer pixels whether drawing got through: this window procedure paints
// red, and the test then fills black through GetDC, first under the lock and again after it. Each
// step relies on the pixels and update regions the one before it left.
LRESULT CALLBACK RedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &ps.rcPaint, red);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

DWORD PixelOf(HWND top, int x, int y) {
  DWORD v = 0;
  EXPECT_TRUE(PelkoFramebufferPixel(top, x, y, &v));
  // The mask leaves 0xRRGGBB, so red reads as 0xFF0000, although RGB(255, 0, 0) as a COLORREF is
  // 0x0000FF.
  return v & 0xFFFFFF;
}

void PaintPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(WindowUpdateLock, ALockedWindowAndItsChildrenDrawNothingUntilUnlocked) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RedProc;
  wc.lpszClassName = u"PelkoLockTestWindow";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&wc);
  HWND top = CreateWindowExW(0, u"PelkoLockTestWindow", u"", WS_POPUP, 0, 0, 60, 40, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 40, 0, 20, 20, top, nullptr, nullptr, nullptr);
  HWND other = CreateWindowExW(0, u"PelkoLockTestWindow", u"", WS_POPUP, 100, 0, 20, 20, nullptr, nullptr, nullptr,
                               nullptr);
  ShowWindow(top, SW_SHOWNA);
  PaintPending();
  ASSERT_EQ(PixelOf(top, 5, 5), 0xFF0000u);

  ASSERT_TRUE(LockWindowUpdate(top));
  EXPECT_FALSE(LockWindowUpdate(other));  // one at a time
  for (HWND window : {top, child}) {
    HDC dc = GetDC(window);
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
  }
  EXPECT_EQ(PixelOf(top, 5, 5), 0xFF0000u);
  // The child starts at x = 40 in its parent, so its own point (5, 5) is (45, 5) here; a black
  // fill that got through would read 0.
  EXPECT_NE(PixelOf(top, 45, 5), 0u);  // the child drew nothing either

  ASSERT_TRUE(LockWindowUpdate(nullptr));
  RECT update{};
  // Ask before any message is dispatched: BeginPaint would validate the window and empty its
  // update region. For the same reason the black pixel below isn't painted over in red.
  EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
  EXPECT_TRUE(GetUpdateRect(child, &update, FALSE));
  HDC dc = GetDC(top);
  RECT all{0, 0, 20, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  EXPECT_EQ(PixelOf(top, 5, 5), 0u);
  EXPECT_TRUE(LockWindowUpdate(other));
  EXPECT_TRUE(LockWindowUpdate(nullptr));
  DestroyWindow(other);
  DestroyWindow(top);
  PaintPending();
}

}  // namespace
