// The paint cycle on the headless display: windows paint into the framebuffer
// of their top-level window, clipped by window regions and child windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "base/unicode.h"
#include "canvas.h"
#include "display/window_surfaces.h"
#include "gdi/object_table.h"
#include "scratch_folder.h"

namespace {

LRESULT CALLBACK FillingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

const WCHAR* FillingClass() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = FillingProc;
    wc.lpszClassName = u"PelkoFillingWindow";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&wc);
    registered = true;
  }
  return u"PelkoFillingWindow";
}

HWND MakeWindow(DWORD style, int x, int y, int w, int h, HWND parent, COLORREF color) {
  HWND hwnd = CreateWindowExW(0, FillingClass(), u"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(color));
  return hwnd;
}

uint32_t Pixel(HWND top, int x, int y) {
  DWORD v = 0xDEADBEEF;
  EXPECT_TRUE(PelkoFramebufferPixel(top, x, y, &v));
  return v & 0xFFFFFF;
}

// The region a skin cuts from a bitmap: every run of pixels that is not the
// transparent colour 0xFF00FF.
HRGN RegionFromBitmap(const Canvas& skin) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < skin.height(); ++y)
    for (int x = 0; x < skin.width();) {
      while (x < skin.width() && (skin.At(x, y) & 0xFFFFFF) == 0xFF00FF) ++x;
      const int start = x;
      while (x < skin.width() && (skin.At(x, y) & 0xFFFFFF) != 0xFF00FF) ++x;
      if (x > start) {
        HRGN run = CreateRectRgn(start, y, x, y + 1);
        CombineRgn(region, region, run, RGN_OR);
        DeleteObject(run);
      }
    }
  return region;
}

TEST(PaintCycle, RegionShapedWindowPaintsAndHitsOnlyInside) {
  // A 20x20 skin: magenta everywhere except a disc of radius 8 at the centre.
  Canvas skin(20, 20);
  skin.Fill(0x00FF00FF);
  SelectObject(skin.dc(), GetStockObject(BLACK_BRUSH));
  SelectObject(skin.dc(), GetStockObject(NULL_PEN));
  Ellipse(skin.dc(), 2, 2, 19, 19);

  HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, 300, 200, 20, 20, nullptr, RGB(255, 0, 0));
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(SetWindowRgn(hwnd, RegionFromBitmap(skin), TRUE), 1);
  ASSERT_TRUE(UpdateWindow(hwnd));

  EXPECT_EQ(Pixel(hwnd, 10, 10), 0xFF0000u);  // inside the disc
  EXPECT_EQ(Pixel(hwnd, 0, 0), 0u);           // a magenta corner: never painted
  EXPECT_EQ(Pixel(hwnd, 19, 10), 0u);

  EXPECT_EQ(WindowFromPoint(POINT{310, 210}), hwnd);
  EXPECT_NE(WindowFromPoint(POINT{300, 200}), hwnd);
  EXPECT_NE(WindowFromPoint(POINT{319, 219}), hwnd);

  // GetDC drawing is clipped the same way.
  HDC dc = GetDC(hwnd);
  RECT all{0, 0, 20, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(hwnd, dc);
  EXPECT_EQ(Pixel(hwnd, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(Pixel(hwnd, 0, 0), 0u);

  // The framebuffer saves as an image file.
  ScratchFolder folder("pelko-gdi");
  const std::string path = folder.Native("region_window.png");
  ASSERT_TRUE(PelkoSaveWindowImage(hwnd, PelkoUtf8ToUtf16(path).c_str()));
  std::ifstream png(path, std::ios::binary);
  char signature[4] = {};
  png.read(signature, 4);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  DestroyWindow(hwnd);
}

TEST(PaintCycle, ChildrenPaintIntoTheTopLevelFramebufferAndParentsClipThem) {
  HWND parent = MakeWindow(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 40, 30, nullptr, RGB(0, 0, 255));
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 10, 5, 50, 10, parent, RGB(0, 255, 0));
  ASSERT_NE(child, nullptr);
  UpdateWindow(child);
  UpdateWindow(parent);  // painted after the child, but clipped around it
  EXPECT_EQ(Pixel(parent, 0, 0), 0x0000FFu);
  EXPECT_EQ(Pixel(parent, 10, 5), 0x00FF00u);   // child at its place on the parent's framebuffer
  EXPECT_EQ(Pixel(parent, 39, 14), 0x00FF00u);  // and cut off at the parent's edge
  EXPECT_EQ(Pixel(parent, 10, 15), 0x0000FFu);

  // Invalidating part of a window repaints only that part.
  SetWindowLongPtrW(parent, GWLP_USERDATA, static_cast<LONG_PTR>(RGB(9, 9, 9)));
  RECT part{0, 20, 5, 30};
  InvalidateRect(parent, &part, FALSE);
  UpdateWindow(parent);
  EXPECT_EQ(Pixel(parent, 0, 25), 0x090909u);
  EXPECT_EQ(Pixel(parent, 0, 0), 0x0000FFu);
  DestroyWindow(parent);
  DWORD v;
  EXPECT_FALSE(PelkoFramebufferPixel(parent, 0, 0, &v));
}

void PumpPaints() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// A parent that does not clip its children paints over them; they paint
// again after it, whether it is updated at once, by the queue, or shown.
TEST(PaintCycle, ChildrenPaintAgainOverTheirParent) {
  // A window made before its parent and adopted: the queue still paints the parent first.
  HWND adopted = MakeWindow(WS_POPUP, 0, 20, 10, 10, nullptr, RGB(255, 0, 0));
  HWND parent = MakeWindow(WS_POPUP, 0, 0, 40, 30, nullptr, RGB(0, 0, 255));
  ASSERT_NE(MakeWindow(WS_CHILD | WS_VISIBLE, 10, 5, 20, 10, parent, RGB(0, 255, 0)), nullptr);
  SetWindowLongW(adopted, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  SetParent(adopted, parent);
  ASSERT_EQ(GetParent(adopted), parent);
  ShowWindow(parent, SW_SHOWNA);
  PumpPaints();
  const struct {
    int line;
    void (*repaint)(HWND parent);
  } rows[] = {
      {__LINE__, [](HWND) {}},  // shown
      {__LINE__,
       [](HWND parent) {
         InvalidateRect(parent, nullptr, TRUE);
         UpdateWindow(parent);
       }},
      {__LINE__, [](HWND parent) { InvalidateRect(parent, nullptr, TRUE); }},
      {__LINE__,
       [](HWND parent) {
         ShowWindow(parent, SW_HIDE);
         ShowWindow(parent, SW_SHOWNA);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    row.repaint(parent);
    PumpPaints();
    EXPECT_EQ(Pixel(parent, 0, 0), 0x0000FFu);
    EXPECT_EQ(Pixel(parent, 15, 10), 0x00FF00u);
    EXPECT_EQ(Pixel(parent, 5, 25), 0xFF0000u);
  }
  DestroyWindow(parent);
}

TEST(PaintCycle, SiblingsPaintInTheirZOrder) {
  HWND parent = MakeWindow(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 40, 30, nullptr, RGB(0, 0, 255));
  HWND first = MakeWindow(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 20, 20, parent, RGB(255, 0, 0));
  HWND second = MakeWindow(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 20, 20, parent, RGB(0, 255, 0));
  auto order = [&] {
    std::vector<HWND> children;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    return children;
  };
  UpdateWindow(parent);
  UpdateWindow(first);
  UpdateWindow(second);
  EXPECT_EQ(Pixel(parent, 15, 15), 0xFF0000u);  // the first child lies above the second

  ASSERT_TRUE(BringWindowToTop(second));
  EXPECT_EQ(order(), (std::vector<HWND>{second, first}));
  UpdateWindow(second);
  EXPECT_EQ(Pixel(parent, 15, 15), 0x00FF00u);
  EXPECT_EQ(Pixel(parent, 5, 5), 0xFF0000u);

  SetWindowPos(second, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{first, second}));
  SetWindowPos(first, second, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // below the given sibling
  EXPECT_EQ(order(), (std::vector<HWND>{second, first}));
  SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(order(), (std::vector<HWND>{second, first}));
  DestroyWindow(parent);
}

TEST(PaintCycle, EraseBackgroundUsesTheClassBrush) {
  HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 8, 8, nullptr, RGB(0, 0, 0));
  HDC dc = GetDC(hwnd);
  EXPECT_EQ(SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  ReleaseDC(hwnd, dc);
  EXPECT_EQ(Pixel(hwnd, 3, 3), 0xFFFFFFu);
  DestroyWindow(hwnd);
}

// The screen DC shows the windows and hands what is drawn on it back to the
// window under each pixel: the topmost one, unless its region cuts it away.
TEST(PaintCycle, ScreenDrawingLandsOnTheWindowUnderEachPixel) {
  HWND lower = MakeWindow(WS_POPUP | WS_VISIBLE, 600, 400, 50, 50, nullptr, RGB(255, 0, 0));
  HWND upper = MakeWindow(WS_POPUP | WS_VISIBLE, 630, 430, 50, 50, nullptr, RGB(0, 255, 0));
  // The upper window's top-left 10 x 10 corner is cut away.
  HRGN shape = CreateRectRgn(0, 0, 50, 50);
  HRGN corner = CreateRectRgn(0, 0, 10, 10);
  CombineRgn(shape, shape, corner, RGN_DIFF);
  DeleteObject(corner);
  ASSERT_EQ(SetWindowRgn(upper, shape, TRUE), 1);
  ASSERT_TRUE(UpdateWindow(lower));
  ASSERT_TRUE(UpdateWindow(upper));
  ASSERT_EQ(GetWindow(upper, GW_HWNDNEXT), lower);

  auto drawDragLine = [] {
    HDC screen = GetDC(nullptr);
    const int old = SetROP2(screen, R2_NOTXORPEN);
    SelectObject(screen, GetStockObject(BLACK_PEN));  // NOTXOR with black inverts
    MoveToEx(screen, 590, 445, nullptr);
    LineTo(screen, 700, 445);
    SetROP2(screen, old);
    ReleaseDC(nullptr, screen);
  };
  drawDragLine();
  EXPECT_EQ(Pixel(lower, 10, 45), 0x00FFFFu);  // inverted red
  EXPECT_EQ(Pixel(lower, 45, 45), 0xFF0000u);  // under the upper window: untouched
  EXPECT_EQ(Pixel(upper, 15, 15), 0xFF00FFu);  // inverted green
  // Drawn a second time, the line leaves both windows as they were.
  drawDragLine();
  for (int x = 0; x < 50; ++x) {
    EXPECT_EQ(Pixel(lower, x, 45), 0xFF0000u) << x;
    EXPECT_EQ(Pixel(upper, x, 15), 0x00FF00u) << x;
  }

  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, 610, 410), RGB(255, 0, 0));  // the screen shows the windows
  EXPECT_EQ(GetPixel(screen, 640, 440), RGB(0, 255, 0));
  SetPixel(screen, 632, 432, RGB(1, 2, 3));  // in the cut-away corner: over the lower window
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(Pixel(lower, 32, 32), 0x010203u);
  EXPECT_EQ(Pixel(upper, 2, 2), 0u);  // cut away: never painted
  DestroyWindow(upper);
  DestroyWindow(lower);
}

// A screen DC asked for only to measure text or to make bitmaps of the
// screen's format, as at every start, composes no screen: its pixels come
// with the first call that reads or draws them.
TEST(PaintCycle, ScreenDcThatNoOneDrawsOnComposesNothing) {
  {
    std::lock_guard<std::recursive_mutex> hold(pelko::gdi::GdiLock());
    pelko::display::State().screen.reset();
  }
  HWND window = MakeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, RGB(0, 0, 255));
  ASSERT_TRUE(UpdateWindow(window));
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1920);
  SIZE extent{};
  EXPECT_TRUE(GetTextExtentPoint32W(screen, u"Pelko", 5, &extent));
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 32);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
  {
    std::lock_guard<std::recursive_mutex> hold(pelko::gdi::GdiLock());
    ASSERT_TRUE(pelko::display::State().screen);
    EXPECT_TRUE(pelko::display::State().screen->storage.empty());
  }
  EXPECT_EQ(Pixel(window, 150, 100), 0x0000FFu);
  // The first look at the pixels shows the windows.
  screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, 250, 200), RGB(0, 0, 255));
  ReleaseDC(nullptr, screen);
  DestroyWindow(window);
}

}  // namespace
