// The interactive display on an X server of the test's own: shaped windows
// on the screen, the clipboard shared with xclip, the screen saver held off,
// close requests from the desktop and the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "commctrl/listview.h"
#include "commdlg/choose_color.h"
#include "commdlg/open_file_dialog.h"
#include "commdlg/open_file_name.h"
#include "display/framebuffer.h"
#include "paths/pathmap.h"
#include "screen_capture.h"
#include "x_probe.h"
#include "user/clipboard.h"
#include "user/screen_saver.h"
#include "sdl_test_support.h"
#include "xvfb_session.h"

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;  // as the test's X server is started
constexpr COLORREF kTransparent = RGB(255, 0, 255);

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::mutex g_seenLock;
std::vector<Seen> g_seen;

void ForgetSeen() {
  std::lock_guard<std::mutex> hold(g_seenLock);
  g_seen.clear();
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> hold(g_seenLock);
    g_seen.push_back({hwnd, message, wParam, lParam});
  }
  if (message == WM_CLOSE) return 0;  // the test decides when windows go
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow(int x, int y, int width, int height, const WCHAR* title, DWORD style = WS_POPUP | WS_VISIBLE) {
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = u"PelkoSdlTestWindow";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, u"PelkoSdlTestWindow", title, style, x, y, width, height, nullptr, nullptr, nullptr,
                         nullptr);
}

bool Received(HWND hwnd, UINT message) {
  std::lock_guard<std::mutex> hold(g_seenLock);
  for (const Seen& s : g_seen)
    if (s.hwnd == hwnd && s.message == message) return true;
  return false;
}

// A picture with magenta outside a rounded shape and two holes, painted into
// the window; the region is made from its non-magenta runs.
HRGN PaintShapedPicture(HWND hwnd, int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < height; ++y) {
    int runStart = -1;
    for (int x = 0; x <= width; ++x) {
      bool inside = false;
      if (x < width) {
        const int dx = std::max({0, 20 - x, x - (width - 21)}), dy = std::max({0, 20 - y, y - (height - 21)});
        const bool hole = (x / 30 == 2 && y / 30 == 2) || (x > width - 50 && x < width - 35 && y > 60 && y < 100);
        inside = dx * dx + dy * dy <= 400 && !hole;
        const uint32_t colour = inside ? ((x * 255 / width) << 16 | (y * 255 / height) << 8 | ((x ^ y) & 0xFF))
                                       : 0xFF00FF;
        pixels[static_cast<size_t>(y) * width + x] = colour;
      }
      if (inside && runStart < 0) runStart = x;
      if (!inside && runStart >= 0) {
        HRGN run = CreateRectRgn(runStart, y, x, y + 1);
        CombineRgn(region, region, run, RGN_OR);
        DeleteObject(run);
        runStart = -1;
      }
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  HDC dc = GetDC(hwnd);
  SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(hwnd, dc);
  return region;
}

ScreenPicture Screen() { return CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight); }

std::string HomeFile(const char* name) { return std::string(std::getenv("HOME")) + "/" + name; }

TEST(SdlDisplay, ShapedWindowShowsItsFramebufferInsideTheRegionAndTheRootOutside) {
  NEED_XVFB();
  const ScreenPicture root = Screen();
  ASSERT_EQ(root.width, kScreenWidth) << "xwd could not read the screen";
  const RECT at{60, 40, 60 + 240, 40 + 180};
  HWND hwnd = MakeWindow(at.left, at.top, at.right - at.left, at.bottom - at.top, u"shaped");
  ASSERT_NE(hwnd, nullptr);
  HRGN region = PaintShapedPicture(hwnd, at.right - at.left, at.bottom - at.top);
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(shape, region, nullptr, RGN_COPY);
  ASSERT_TRUE(SetWindowRgn(hwnd, region, FALSE));
  PaintShapedPicture(hwnd, at.right - at.left, at.bottom - at.top);

  // The screen matches once the window is mapped, shaped and presented.
  ScreenPicture screen;
  int wrong = 0;
  auto compare = [&] {
    ScreenPicture now = Screen();
    if (now.width != kScreenWidth) return false;
    screen = std::move(now);
    wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        uint32_t expected = root.At(x, y);
        const bool inWindow = x >= at.left && x < at.right && y >= at.top && y < at.bottom;
        if (inWindow && PtInRegion(shape, x - at.left, y - at.top)) {
          DWORD argb = 0;
          PelkoFramebufferPixel(hwnd, x - at.left, y - at.top, &argb);
          expected = argb & 0xFFFFFF;
        }
        if (screen.At(x, y) != expected) ++wrong;
      }
    return wrong == 0;
  };
  const bool matched = PumpUntil(compare, 8000);
  WritePng(HomeFile("shaped_window_screen.png"), screen);
  EXPECT_TRUE(matched) << wrong << " pixels differ; the screen is in " << HomeFile("shaped_window_screen.png");
  DeleteObject(shape);

  // A new region reshapes the window on the screen.
  ASSERT_TRUE(SetWindowRgn(hwnd, CreateRectRgn(0, 0, 50, 50), FALSE));
  EXPECT_TRUE(PumpUntil([&] {
    const ScreenPicture now = Screen();
    DWORD argb = 0;
    PelkoFramebufferPixel(hwnd, 25, 25, &argb);
    return now.width == kScreenWidth && now.At(at.left + 100, at.top + 100) == root.At(at.left + 100, at.top + 100) &&
           now.At(at.left + 25, at.top + 25) == (argb & 0xFFFFFF);
  }));
  DestroyWindow(hwnd);
  EXPECT_TRUE(PumpUntil([&] { return Screen().pixels == root.pixels; }));
}

TEST(SdlDisplay, MonitorsAreTheXScreens) {
  NEED_XVFB();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), kScreenWidth);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), kScreenHeight);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right - work.left, kScreenWidth);  // no panel on the bare server
}

TEST(SdlDisplay, DesktopCloseRequestAndTerminationBecomeWmClose) {
  NEED_XVFB();
  HWND main = MakeWindow(10, 10, 120, 80, u"pelko-main");
  HWND other = MakeWindow(200, 10, 120, 80, u"pelko-other");
  ForgetSeen();
  ASSERT_TRUE(PumpUntil([] { return RunTool({"xdotool", "search", "--name", "pelko-other"}).exitCode == 0; }));
  ASSERT_TRUE(AskToClose(TestXvfb().Display(), "pelko-other"));
  EXPECT_TRUE(PumpUntil([&] { return Received(other, WM_CLOSE); }));
  EXPECT_FALSE(Received(main, WM_CLOSE));

  // SIGTERM (and Ctrl+C) close the main window, so that it saves what it keeps.
  ForgetSeen();
  raise(SIGTERM);
  EXPECT_TRUE(PumpUntil([&] { return Received(main, WM_CLOSE); }));
  EXPECT_FALSE(Received(other, WM_CLOSE));
  DestroyWindow(other);
  DestroyWindow(main);
}

TEST(SdlDisplay, TextCrossesTheClipboardBothWays) {
  NEED_XVFB();
  const std::u16string text = u"ワンセグ 録画 – one segment";
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * 2);
  GlobalUnlock(memory);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, memory), memory);
  ASSERT_TRUE(CloseClipboard());
  const ToolResult pasted = RunTool({"xclip", "-selection", "clipboard", "-o", "-target", "UTF8_STRING"});
  EXPECT_EQ(pasted.out, "ワンセグ 録画 – one segment");

  const pid_t serving = StartTool({"xclip", "-quiet", "-selection", "clipboard", "-i"}, "チャンネル 27ch");
  std::u16string read;
  std::string ansi;
  EXPECT_TRUE(PumpUntil([&] {
    if (!OpenClipboard(nullptr)) return false;
    const auto* wide = static_cast<const char16_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
    const auto* narrow = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
    read = wide ? wide : u"";
    ansi = narrow ? narrow : "";
    CloseClipboard();
    return read == u"チャンネル 27ch";
  }));
  EXPECT_EQ(ansi, "\x83\x60\x83\x83\x83\x93\x83\x6c\x83\x8b 27ch");  // code page 932
  StopTool(serving);
}

TEST(SdlDisplay, PicturesCrossTheClipboardAsPng) {
  NEED_XVFB();
  // A snapshot as the picture export makes it: a screen-compatible bitmap.
  constexpr int kWidth = 64, kHeight = 48;
  std::vector<uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = (x * 4) << 16 | (y * 5) << 8 | ((x + y) * 2);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  SetDIBits(screen, bitmap, 0, kHeight, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  HWND owner = MakeWindow(0, 0, 10, 10, u"", WS_POPUP);
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  ASSERT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
  CloseClipboard();
  EXPECT_EQ(GetClipboardOwner(), owner);

  const ToolResult png = RunTool({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
  std::optional<PngPicture> decoded = DecodePng(png.out);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, kWidth);
  ASSERT_EQ(decoded->height, kHeight);
  for (uint32_t& p : decoded->pixels) p &= 0xFFFFFF;
  EXPECT_EQ(decoded->pixels, pixels);

  // Another program's PNG reads back as CF_DIB and CF_BITMAP.
  const pid_t serving = StartTool({"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i"}, png.out);
  ASSERT_TRUE(PumpUntil([] { return GetClipboardOwner() == nullptr && IsClipboardFormatAvailable(CF_DIB); }));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_NE(dib, nullptr);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  EXPECT_EQ(header->biWidth, kWidth);
  EXPECT_EQ(header->biHeight, kHeight);
  EXPECT_EQ(header->biBitCount, 32);
  const auto* bottomUp = reinterpret_cast<const uint32_t*>(header + 1);
  EXPECT_EQ(bottomUp[0] & 0xFFFFFF, pixels[(kHeight - 1) * kWidth]);
  GlobalUnlock(dib);
  BITMAP shape{};
  ASSERT_TRUE(GetObjectW(GetClipboardData(CF_BITMAP), sizeof shape, &shape));
  EXPECT_EQ(shape.bmWidth, kWidth);
  CloseClipboard();
  StopTool(serving);
  DestroyWindow(owner);
}

TEST(SdlDisplay, ScreenSaverStaysOffWhileAnyFlagIsOff) {
  NEED_XVFB();
  ASSERT_EQ(RunTool({"xset", "-display", TestXvfb().Display(), "s", "1", "1"}).exitCode, 0);
  RunTool({"xset", "-display", TestXvfb().Display(), "s", "reset"});
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETPOWEROFFACTIVE, FALSE, nullptr, 0));
  // Well past the saver's one-second time-out it has not come on.
  const auto held = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while (std::chrono::steady_clock::now() < held) {
    EXPECT_NE(SaverState(TestXvfb().Display()), SaverOn);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETPOWEROFFACTIVE, TRUE, nullptr, 0));
  EXPECT_TRUE(PumpUntil([] { return SaverState(TestXvfb().Display()) == SaverOn; }, 8000));
  RunTool({"xset", "-display", TestXvfb().Display(), "s", "off"});
  RunTool({"xset", "-display", TestXvfb().Display(), "s", "reset"});  // the screen back for the tests after
}

void Fill(HWND hwnd, COLORREF colour) {
  RECT all{};
  GetClientRect(hwnd, &all);
  HDC dc = GetDC(hwnd);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  ReleaseDC(hwnd, dc);
}

uint32_t OnScreen(COLORREF colour) { return GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour); }

// SetWindowPos's order among the windows, topmost ones included, is the X
// server's stacking order, and the screen shows the front one. The window d
// belongs to a and moves with it, right in front of it.
TEST(SdlDisplay, TheOrderOfWindowsIsTheXStackingOrder) {
  NEED_XVFB();
  HWND a = MakeWindow(100, 100, 200, 150, u"stack-a");
  HWND b = MakeWindow(150, 130, 200, 150, u"stack-b");
  HWND c = MakeWindow(200, 160, 200, 150, u"stack-c");
  HWND d = CreateWindowExW(0, u"PelkoSdlTestWindow", u"stack-d", WS_POPUP | WS_VISIBLE, 220, 180, 100, 100, a,
                           nullptr, nullptr, nullptr);
  const std::map<std::string, COLORREF> colours = {{"stack-a", RGB(220, 40, 40)},
                                                   {"stack-b", RGB(40, 200, 60)},
                                                   {"stack-c", RGB(40, 60, 220)},
                                                   {"stack-d", RGB(200, 200, 40)}};
  Fill(a, colours.at("stack-a"));
  Fill(b, colours.at("stack-b"));
  Fill(c, colours.at("stack-c"));
  Fill(d, colours.at("stack-d"));
  constexpr int kX = 250, kY = 200;  // inside all four
  using Order = std::vector<std::string>;
  Order stacked;
  uint32_t front = 0;
  auto shows = [&](const Order& expected) {
    return PumpUntil([&] {
      stacked = StackedTitles(TestXvfb().Display(), "stack-");
      if (stacked != expected) return false;
      const ScreenPicture screen = Screen();  // slow: only once the order is right
      front = screen.width == kScreenWidth ? screen.At(kX, kY) : 0;
      return front == OnScreen(colours.at(expected.front()));
    }, 15000);
  };
  auto said = [&] {
    std::string text;
    for (const std::string& title : stacked) text += title + " ";
    std::ostringstream colour;
    colour << std::hex << front;
    return text + "with " + colour.str() + " in front";
  };
  // Without a window manager SDL gives each window the keyboard as it shows
  // it, and the layer activates them as the desktop says so: the order
  // settles once all three are mapped. Then the test sets its own.
  ASSERT_TRUE(PumpUntil([] { return StackedTitles(TestXvfb().Display(), "stack-").size() == 4; }, 15000));
  PumpUntil([] { return false; }, 500);
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(b, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(shows({"stack-c", "stack-b", "stack-d", "stack-a"})) << said();

  struct Step {
    int line;
    HWND window;
    HWND insertAfter;
    Order expected;
  };
#define ROW __LINE__
  const Step steps[] = {
      // a and d move as one: each is placed right behind the one in front of
      // it on the screen, not behind a neighbour that has moved since.
      {ROW, a, HWND_TOP, {"stack-d", "stack-a", "stack-c", "stack-b"}},
      {ROW, a, HWND_BOTTOM, {"stack-c", "stack-b", "stack-d", "stack-a"}},
      {ROW, b, HWND_TOPMOST, {"stack-b", "stack-c", "stack-d", "stack-a"}},
      {ROW, a, HWND_TOP, {"stack-b", "stack-d", "stack-a", "stack-c"}},  // not over the topmost one
      {ROW, b, HWND_NOTOPMOST, {"stack-b", "stack-d", "stack-a", "stack-c"}},
      {ROW, b, c, {"stack-d", "stack-a", "stack-c", "stack-b"}},  // right behind c
      {ROW, c, HWND_TOPMOST, {"stack-c", "stack-d", "stack-a", "stack-b"}},
  };
#undef ROW
  for (const Step& step : steps) {
    ASSERT_TRUE(SetWindowPos(step.window, step.insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_TRUE(shows(step.expected)) << "line " << step.line << ": " << said();
  }
  WritePng(HomeFile("stacked_windows_screen.png"), Screen());
  DestroyWindow(d);
  DestroyWindow(a);
  DestroyWindow(b);
  DestroyWindow(c);
}

// Waits for `done` without taking this thread's messages: what the display
// does meanwhile happens before the window hears of it.
bool WaitHoldingMessages(const std::function<bool()>& done) {
  for (int tries = 0; tries < 500; ++tries) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool PlacedAt(HWND hwnd, const RECT& expected) {
  RECT now{};
  return GetWindowRect(hwnd, &now) && EqualRect(&now, &expected);
}

// The window manager's maximise, restore and minimise (played by the test on
// the window's X properties) become the window's system commands; a window
// minimised from maximised comes back maximised, filling the work area.
TEST(SdlDisplay, TheDesktopsMaximiseAndRestoreReachTheWindow) {
  NEED_XVFB();
  const RECT normal{120, 90, 320, 240};
  const RECT work{0, 0, kScreenWidth, kScreenHeight};
  HWND hwnd = MakeWindow(normal.left, normal.top, 200, 150, u"desk-max");
  Fill(hwnd, RGB(200, 160, 40));
  ASSERT_TRUE(PumpUntil([] { return RunTool({"xdotool", "search", "--onlyvisible", "--name", "desk-max"}).exitCode == 0; }));
  const std::string& x = TestXvfb().Display();
  ForgetSeen();

  ASSERT_TRUE(SetManagedState(x, "desk-max", true, false, 0, 0, kScreenWidth, kScreenHeight));
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(hwnd) && PlacedAt(hwnd, work); }));
  {
    std::lock_guard<std::mutex> hold(g_seenLock);
    std::vector<Seen> sizes;
    for (const Seen& seen : g_seen)
      if (seen.message == WM_SIZE) sizes.push_back(seen);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, (WPARAM)SIZE_MAXIMIZED);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(kScreenWidth, kScreenHeight));
  }
  Fill(hwnd, RGB(40, 160, 200));
  EXPECT_TRUE(PumpUntil([] {
    const ScreenPicture screen = Screen();
    return screen.width == kScreenWidth &&
           std::all_of(screen.pixels.begin(), screen.pixels.end(), [](uint32_t p) { return p == 0x28A0C8; });
  }));
  WritePng(HomeFile("maximised_window_screen.png"), Screen());

  ASSERT_TRUE(SetManagedState(x, "desk-max", false, false, normal.left, normal.top, 200, 150));
  EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(hwnd) && PlacedAt(hwnd, normal); }));

  // Maximised, restored and maximised again while the window's thread is
  // busy: the display goes on presenting before the window takes the
  // commands, and neither puts the window's older state back on the desktop
  // nor drops the last change.
  auto commandsWaiting = [&](size_t count) {
    return WaitHoldingMessages([&] {
      // Counted by taking them out and putting them back in their order.
      MSG command{};
      std::vector<MSG> taken;
      while (PeekMessageW(&command, hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) taken.push_back(command);
      for (const MSG& put : taken) PostMessageW(put.hwnd, put.message, put.wParam, put.lParam);
      return taken.size() == count;
    });
  };
  const COLORREF marks[] = {RGB(90, 200, 60), RGB(200, 60, 90), RGB(60, 90, 200)};
  const bool maximised[] = {true, false, true};
  for (size_t step = 0; step < 3; ++step) {
    const RECT& to = maximised[step] ? work : normal;
    ASSERT_TRUE(SetManagedState(x, "desk-max", maximised[step], false, to.left, to.top, to.right - to.left,
                                to.bottom - to.top));
    ASSERT_TRUE(commandsWaiting(step + 1)) << "step " << step;
    Fill(hwnd, marks[step]);
    ASSERT_TRUE(WaitHoldingMessages([&] {
      const ScreenPicture screen = Screen();
      return screen.width == kScreenWidth &&
             screen.pixels[static_cast<size_t>(normal.top + 10) * kScreenWidth + normal.left + 10] ==
                 OnScreen(marks[step]);
    })) << "step " << step;
  }
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(hwnd) && PlacedAt(hwnd, work); }));
  ASSERT_TRUE(SetManagedState(x, "desk-max", false, false, normal.left, normal.top, 200, 150));
  EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(hwnd) && PlacedAt(hwnd, normal); }));

  // Minimised from maximised, then shown again: maximised once more.
  ASSERT_TRUE(SetManagedState(x, "desk-max", true, false, 0, 0, kScreenWidth, kScreenHeight));
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(hwnd) != FALSE; }));
  ASSERT_TRUE(SetManagedState(x, "desk-max", true, true, 0, 0, kScreenWidth, kScreenHeight));
  EXPECT_TRUE(PumpUntil([&] { return IsIconic(hwnd) != FALSE; }));
  ASSERT_TRUE(SetManagedState(x, "desk-max", true, false, 0, 0, kScreenWidth, kScreenHeight));
  EXPECT_TRUE(PumpUntil([&] { return !IsIconic(hwnd) && IsZoomed(hwnd) && PlacedAt(hwnd, work); }));

  // The program's own restore puts the desktop's window back in place.
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_TRUE(PlacedAt(hwnd, normal));
  std::string geometry;
  EXPECT_TRUE(PumpUntil([&] {
    geometry = RunTool({"xdotool", "search", "--name", "desk-max", "getwindowgeometry"}).out;
    return geometry.find("Position: 120,90") != std::string::npos && geometry.find("Geometry: 200x150") != std::string::npos;
  })) << geometry;
  DestroyWindow(hwnd);
}

}  // namespace

namespace {

// Threads that each own a window paint, move, reshape and hide it while the
// display thread presents them (run under ThreadSanitizer too).
TEST(SdlDisplay, WindowsOfManyThreadsPresentWhileTheyChange) {
  NEED_XVFB();
  constexpr int kThreads = 4, kRounds = 40;
  std::vector<std::thread> threads;
  std::atomic<int> painted{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &painted] {
      HWND hwnd = MakeWindow(20 + 150 * t, 300, 120, 90, u"busy");
      HBRUSH brush = CreateSolidBrush(RGB(40 * t, 255 - 40 * t, 128));
      for (int round = 0; round < kRounds; ++round) {
        HDC dc = GetDC(hwnd);
        RECT all{0, 0, 120, 90};
        FillRect(dc, &all, brush);
        ReleaseDC(hwnd, dc);
        SetWindowPos(hwnd, nullptr, 20 + 150 * t + round % 7, 300 + round % 5, 120 - round % 9, 90, SWP_NOZORDER);
        if (round % 10 == 3) SetWindowRgn(hwnd, CreateRectRgn(0, 0, 60 + round, 80), FALSE);
        if (round % 10 == 6) ShowWindow(hwnd, SW_HIDE);
        if (round % 10 == 8) ShowWindow(hwnd, SW_SHOWNA);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++painted;
      }
      DeleteObject(brush);
      DestroyWindow(hwnd);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(painted, kThreads * kRounds);
  // The display is still there and shows the next window.
  HWND last = MakeWindow(0, 0, 10, 10, u"after");
  EXPECT_TRUE(PumpUntil([] { return RunTool({"xdotool", "search", "--name", "after"}).exitCode == 0; }));
  DestroyWindow(last);
}

// The X id of the window of that title once it shows, empty after a minute without it.
std::string VisibleWindowId(const char* title) {
  for (int i = 0; i < 600; ++i) {
    const ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name", title});
    const std::string id = found.out.substr(0, found.out.find('\n'));
    if (!id.empty()) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// An open-file dialog for .ksv files titled `title`, choosing into `buffer`.
OPENFILENAMEW MediaFileDialog(std::u16string& buffer, const std::u16string& folder, const char16_t* title) {
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = u"Media\0*.ksv\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = (DWORD)buffer.size();
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = title;
  return ofn;
}

// Without a policy the open-file dialog is a window on the screen: it shows
// its framebuffer there and takes a name typed by the user.
TEST(SdlDisplay, TheOpenFileDialogIsAWindowThatTakesATypedName) {
  NEED_XVFB();
  char folder[] = "/tmp/pelko-open-sdl-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  FILE* file = std::fopen((std::string(folder) + "/chosen.ksv").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  const std::u16string windowsFolder = PelkoFromNativePath(folder);

  std::atomic<int> wrong{-1};
  std::thread hand([&] {
    const std::string id = VisibleWindowId("open-file-sdl");
    HWND dialog = FindWindowW(u"#32770", u"open-file-sdl");
    RECT at{};
    GetWindowRect(dialog, &at);
    // What the screen shows of the window is its framebuffer.
    for (int i = 0; i < 300 && wrong != 0; ++i) {
      const ScreenPicture screen = Screen();
      if (screen.width != kScreenWidth) continue;
      int differing = 0;
      for (int y = std::max<int>(at.top, 0); y < std::min<int>(at.bottom, kScreenHeight); ++y)
        for (int x = std::max<int>(at.left, 0); x < std::min<int>(at.right, kScreenWidth); ++x) {
          DWORD argb = 0;
          PelkoFramebufferPixel(dialog, x - at.left, y - at.top, &argb);
          if (screen.At(x, y) != (argb & 0xFFFFFF)) ++differing;
        }
      wrong = differing;
      if (wrong == 0) WritePng(HomeFile("open_file_dialog_screen.png"), screen);
      else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    RunTool({"xdotool", "windowfocus", "--sync", id});
    RunTool({"xdotool", "type", "--delay", "30", "chosen.ksv"});
    RunTool({"xdotool", "key", "Return"});
  });
  std::u16string buffer(260, u'\0');
  OPENFILENAMEW ofn = MediaFileDialog(buffer, windowsFolder, u"open-file-sdl");
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_EXPLORER;
  const BOOL chosen = GetOpenFileNameW(&ofn);
  hand.join();
  EXPECT_EQ(wrong, 0) << "pixels of the window differ on the screen";
  EXPECT_TRUE(chosen);
  EXPECT_EQ(std::u16string(buffer.c_str()), windowsFolder + u"\\chosen.ksv");
  std::system((std::string("rm -rf ") + folder).c_str());
}

// The folder pane's rows as the dialog lists them, and the first one shown.
std::vector<std::u16string> FolderRows(HWND dialog, int& top) {
  HWND list = GetDlgItem(dialog, PELKO_OFD_FOLDERS);
  std::vector<std::u16string> rows;
  const int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    WCHAR text[260] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    std::u16string row = text;
    rows.push_back(row.substr(row.find_first_not_of(u' ')));
  }
  top = (int)SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
  return rows;
}

// The add-file dialog by the mouse alone, as a person uses it: the wheel
// down to a subfolder far down the folder pane, a double click into it, then
// back up to the parent by a double click on the parent's row, which shows
// in the pane without any scrolling.
TEST(SdlDisplay, TheOpenFileDialogGoesIntoAFolderAndBackUpByMouse) {
  NEED_XVFB();
  char folder[] = "/tmp/pelko-open-up-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (int i = 1; i <= 16; ++i) ASSERT_EQ(mkdir((std::string(folder) + "/sub" + std::to_string(100 + i)).c_str(), 0700), 0);
  const std::u16string windowsFolder = PelkoFromNativePath(folder);
  const std::u16string parentName = windowsFolder.substr(windowsFolder.find_last_of(u'\\') + 1);

  std::vector<std::u16string> inside, back;
  std::vector<int> insideInk;  // dark or blue pixels in each row of the pane inside the subfolder
  int insideTop = -1;
  std::atomic<bool> done{false};
  std::thread hand([&] {
    const std::string id = VisibleWindowId("open-up-sdl");
    HWND dialog = FindWindowW(u"#32770", u"open-up-sdl");
    HWND list = GetDlgItem(dialog, PELKO_OFD_FOLDERS);
    // The row's middle on the screen, once it shows in the pane.
    const auto rowPoint = [&](int row) {
      RECT r{LVIR_LABEL};
      SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
      POINT p{r.left + 8, (r.top + r.bottom) / 2};
      ClientToScreen(list, &p);
      return p;
    };
    const auto doubleClick = [&](POINT p) {
      RunTool({"xdotool", "mousemove", "--sync", std::to_string(p.x), std::to_string(p.y), "click", "--repeat", "2",
               "--delay", "80", "1"});
    };
    const auto waitFor = [&](const std::function<bool()>& condition) {
      for (int i = 0; i < 300 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    int top = 0;
    const int count = (int)FolderRows(dialog, top).size();
    const POINT middle = rowPoint(3);
    // A click in the pane gives it the wheel, then the wheel down until the last row shows.
    RunTool({"xdotool", "mousemove", "--sync", std::to_string(middle.x), std::to_string(middle.y), "click", "1"});
    waitFor([&] { return SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) == 3; });
    for (int turn = 0; turn < 20 && SendMessageW(list, LVM_GETTOPINDEX, 0, 0) +
                                            SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0) < count; ++turn) {
      const int before = (int)SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
      RunTool({"xdotool", "click", "5"});  // where the pointer rests: a move there would wait for a move
      waitFor([&] { return SendMessageW(list, LVM_GETTOPINDEX, 0, 0) != before; });
    }
    doubleClick(rowPoint(count - 1));
    // Shown whole once the folder's own row is chosen again.
    const auto shownWith = [&](int rows) {
      return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == rows &&
             SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) >= 0;
    };
    waitFor([&] { return shownWith(count - 16 + 1); });
    inside = FolderRows(dialog, insideTop);
    // On the screen, each row of the folder's chain has its name drawn.
    const ScreenPicture insideScreen = Screen();
    WritePng(HomeFile("open_file_inside_screen.png"), insideScreen);
    for (int row = 0; row < (int)inside.size(); ++row) {
      RECT r{LVIR_LABEL};
      SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
      MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
      int ink = 0;
      for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, kScreenHeight); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, kScreenWidth); ++x)
          ink += (insideScreen.At(x, y) & 0xFF) < 0x80 || ((insideScreen.At(x, y) >> 16) & 0xFF) < 0x80;
      insideInk.push_back(ink);
    }
    // The parent's row: the one before the folder shown now.
    const int parentRow = (int)inside.size() - 2;
    const POINT up = rowPoint(parentRow);
    RECT pane{};
    GetWindowRect(list, &pane);
    if (parentRow >= 0 && PtInRect(&pane, up)) {
      doubleClick(up);
      waitFor([&] { return shownWith(count); });
    }
    int backTop = 0;
    back = FolderRows(dialog, backTop);
    WritePng(HomeFile("open_file_back_up_screen.png"), Screen());
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    done = true;
  });
  std::u16string buffer(260, u'\0');
  const std::u16string initial = windowsFolder + u"\\";  // as the play list's page gives it
  OPENFILENAMEW ofn = MediaFileDialog(buffer, initial, u"open-up-sdl");
  ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  GetOpenFileNameW(&ofn);
  hand.join();
  ASSERT_GE(inside.size(), 2u);
  EXPECT_EQ(inside.back(), u"sub116") << "the double click did not open the last subfolder";
  EXPECT_EQ(inside[inside.size() - 2], parentName);
  EXPECT_EQ(insideTop, 0) << "the pane kept the scroll of the folder before: the parents are above it";
  for (size_t row = 0; row < insideInk.size(); ++row) EXPECT_GE(insideInk[row], 20) << "row " << row << " not drawn";
  ASSERT_GE(back.size(), 16u);
  EXPECT_EQ(back.back(), u"sub116") << "the parent folder was not reached by mouse";
  EXPECT_EQ(back[back.size() - 17], parentName);
  std::system((std::string("rm -rf ") + folder).c_str());
}

// A popup menu is a window of its own on the screen; a click there chooses.
TEST(SdlDisplay, APopupMenuShowsOnTheScreenAndAClickChooses) {
  NEED_XVFB();
  HWND owner = MakeWindow(50, 50, 100, 100, u"menu-owner");
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 101, u"&Open\tCtrl+O");
  AppendMenuW(menu, MF_STRING, 102, u"&Close");
  ForgetSeen();
  std::atomic<int> wrong{-1};
  std::thread hand([&] {
    HWND popup = nullptr;
    for (int i = 0; i < 600 && popup == nullptr; ++i) {
      popup = FindWindowW(u"#32768", nullptr);
      if (popup == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    RECT at{};
    GetWindowRect(popup, &at);
    for (int i = 0; i < 300 && wrong != 0; ++i) {
      const ScreenPicture screen = Screen();
      if (screen.width != kScreenWidth) continue;
      int differing = 0;
      for (int y = at.top; y < at.bottom; ++y)
        for (int x = at.left; x < at.right; ++x) {
          DWORD argb = 0;
          PelkoFramebufferPixel(popup, x - at.left, y - at.top, &argb);
          if (screen.At(x, y) != (argb & 0xFFFFFF)) ++differing;
        }
      wrong = differing;
      if (wrong == 0) WritePng(HomeFile("popup_menu_screen.png"), screen);
      else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // "Close", the second item: 3 px border, 20 px rows.
    const std::string x = std::to_string(at.left + 30), y = std::to_string(at.top + 3 + 20 + 10);
    RunTool({"xdotool", "mousemove", "--sync", x, y});
    RunTool({"xdotool", "click", "1"});
  });
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 300, 200, 0, owner, nullptr));
  hand.join();
  EXPECT_EQ(wrong, 0) << "pixels of the menu differ on the screen";
  EXPECT_TRUE(PumpUntil([&] { return Received(owner, WM_COMMAND); }));
  {
    std::lock_guard<std::mutex> hold(g_seenLock);
    for (const Seen& seen : g_seen) {
      if (seen.message == WM_COMMAND) {
        EXPECT_EQ(seen.wParam, 102u);
      }
    }
  }
  EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);
  DestroyMenu(menu);
  DestroyWindow(owner);
}

// Without a policy the colour dialog is a window on the screen too.
TEST(SdlDisplay, TheColourDialogIsAWindowOnTheScreen) {
  NEED_XVFB();
  std::atomic<int> wrong{-1};
  std::thread hand([&] {
    HWND dialog = nullptr;
    for (int i = 0; i < 600 && dialog == nullptr; ++i) {
      dialog = FindWindowW(u"#32770", u"色の設定");
      if (dialog == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    RECT at{};
    GetWindowRect(dialog, &at);
    for (int i = 0; i < 300 && wrong != 0; ++i) {
      const ScreenPicture screen = Screen();
      if (screen.width != kScreenWidth) continue;
      int differing = 0;
      for (int y = std::max<int>(at.top, 0); y < std::min<int>(at.bottom, kScreenHeight); ++y)
        for (int x = std::max<int>(at.left, 0); x < std::min<int>(at.right, kScreenWidth); ++x) {
          DWORD argb = 0;
          PelkoFramebufferPixel(dialog, x - at.left, y - at.top, &argb);
          if (screen.At(x, y) != (argb & 0xFFFFFF)) ++differing;
        }
      wrong = differing;
      if (wrong == 0) WritePng(HomeFile("colour_dialog_screen.png"), screen);
      else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    RECT ok{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    RunTool({"xdotool", "mousemove", "--sync", std::to_string((ok.left + ok.right) / 2),
             std::to_string((ok.top + ok.bottom) / 2)});
    RunTool({"xdotool", "click", "1"});
  });
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(0, 128, 192);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT;
  const BOOL chosen = ChooseColorW(&cc);
  hand.join();
  EXPECT_EQ(wrong, 0) << "pixels of the window differ on the screen";
  EXPECT_TRUE(chosen);
  EXPECT_EQ(cc.rgbResult, RGB(0, 128, 192));
}

}  // namespace
