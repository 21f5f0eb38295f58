// A captioned window on the screen: its caption, frame and close box are
// part of what the screen shows; dragging the caption moves it, a click on
// the close box asks it to close. Its menu bar takes the real keyboard.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "display/framebuffer.h"
#include "screen_capture.h"
#include "sdl_test_support.h"
#include "xvfb_session.h"

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;  // as the test's X server is started

std::atomic<bool> g_closeAsked{false};
std::atomic<UINT> g_command{0};

LRESULT CALLBACK FramedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) g_command = LOWORD(wParam);
  if (message == WM_CLOSE) {
    g_closeAsked = true;
    return 0;  // the test decides when the window goes
  }
  if (message == WM_PAINT) {  // the class brush fills the client area
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Pixels of the window's rectangle on the screen that differ from its framebuffer.
int DifferingPixels(HWND window) {
  RECT at{};
  GetWindowRect(window, &at);
  const ScreenPicture screen = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
  if (screen.width != kScreenWidth) return -1;
  int differing = 0;
  for (int y = std::max<int>(at.top, 0); y < std::min<int>(at.bottom, kScreenHeight); ++y)
    for (int x = std::max<int>(at.left, 0); x < std::min<int>(at.right, kScreenWidth); ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window, x - at.left, y - at.top, &argb);
      if (screen.At(x, y) != (argb & 0xFFFFFF)) ++differing;
    }
  return differing;
}

TEST(SdlDialogFrame, TheCaptionShowsMovesTheWindowAndItsCloseBoxAsksToClose) {
  NEED_XVFB();
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = FramedProc;
  wc.lpszClassName = u"PelkoSdlFramedWindow";
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, u"PelkoSdlFramedWindow", u"frame-sdl",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 100, 120, 240, 140,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  UpdateWindow(window);

  // The screen shows the frame and caption the layer drew.
  int wrong = -1;
  for (int i = 0; i < 40 && wrong != 0; ++i) {
    PumpUntil([] { return false; }, 100);
    wrong = DifferingPixels(window);
  }
  EXPECT_EQ(wrong, 0) << "pixels of the framed window differ on the screen";
  DWORD caption = 0, client = 0;
  PelkoFramebufferPixel(window, 150, 4, &caption);
  PelkoFramebufferPixel(window, 40, 60, &client);
  EXPECT_NE(caption & 0xFFFFFF, client & 0xFFFFFF);


  // A person drags the caption 40 px right and 30 px down.
  std::thread drag([] {
    RunTool({"xdotool", "mousemove", "--sync", "150", "130"});
    RunTool({"xdotool", "mousedown", "1"});
    RunTool({"xdotool", "mousemove", "--sync", "170", "145"});
    RunTool({"xdotool", "mousemove", "--sync", "190", "160"});
    RunTool({"xdotool", "mouseup", "1"});
  });
  EXPECT_TRUE(PumpUntil([&] {
    RECT r{};
    GetWindowRect(window, &r);
    return r.left == 140 && r.top == 150;
  }));
  drag.join();
  PumpUntil([] { return false; }, 200);
  RECT moved{};
  GetWindowRect(window, &moved);
  EXPECT_EQ(moved.left, 140);
  EXPECT_EQ(moved.top, 150);

  // And clicks the close box: 3 px frame, the box 2 px in from the bar's end.
  std::thread click([&] {
    const std::string x = std::to_string(moved.right - 3 - 2 - 8), y = std::to_string(moved.top + 3 + 2 + 7);
    RunTool({"xdotool", "mousemove", "--sync", x, y});
    RunTool({"xdotool", "click", "1"});
  });
  EXPECT_TRUE(PumpUntil([] { return g_closeAsked.load(); }));
  click.join();
  DestroyWindow(window);
}

// F10 puts the bar on its first item, highlighted on the screen; Right and
// Enter choose the next item; Alt alone, Down and Enter choose in the first
// item's menu. A bordered child shows its border too.
TEST(SdlDialogFrame, TheMenuBarTakesTheKeyboardOnTheScreen) {
  NEED_XVFB();
  constexpr UINT kOpen = 301, kExit = 302, kHelp = 303;
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kOpen, u"&Open");
  AppendMenuW(file, MF_STRING, kExit, u"E&xit");
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, (UINT_PTR)file, u"&File");
  AppendMenuW(bar, MF_STRING, kHelp, u"&Help");
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = FramedProc;
  wc.lpszClassName = u"PelkoSdlMenuBarWindow";
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, u"PelkoSdlMenuBarWindow", u"menubar-sdl", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                100, 120, 240, 140, nullptr, bar, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 40, window, nullptr, nullptr,
                  nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  std::string xwindow;
  ASSERT_TRUE(PumpUntil([&] {
    const ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "menubar-sdl"});
    xwindow = found.out.substr(0, found.out.find('\n'));
    return found.exitCode == 0 && !xwindow.empty();
  }));
  RunTool({"xdotool", "windowfocus", "--sync", xwindow});
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == window; }));

  // The first item's middle: 3 px frame, 19 px caption, then the 19 px bar.
  const int itemX = 3 + 10, itemY = 3 + 19 + 9;
  DWORD before = 0;
  PelkoFramebufferPixel(window, itemX, itemY, &before);
  std::atomic<int> wrong{-1};
  std::atomic<bool> highlighted{false};
  std::thread hand([&] {
    RunTool({"xdotool", "key", "F10"});
    for (int i = 0; i < 40 && wrong != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      DWORD now = 0;
      PelkoFramebufferPixel(window, itemX, itemY, &now);
      highlighted = (now & 0xFFFFFF) != (before & 0xFFFFFF);
      if (highlighted) wrong = DifferingPixels(window);
    }
    RunTool({"xdotool", "key", "--delay", "50", "Right", "Return"});
  });
  EXPECT_TRUE(PumpUntil([] { return g_command.load() != 0; }));
  hand.join();
  EXPECT_TRUE(highlighted.load()) << "the bar's first item was not highlighted";
  EXPECT_EQ(wrong, 0) << "pixels of the window with its bar taken differ on the screen";
  EXPECT_EQ(g_command.exchange(0), kHelp);

  std::thread alt([] { RunTool({"xdotool", "key", "--delay", "80", "alt", "Down", "Return"}); });
  EXPECT_TRUE(PumpUntil([] { return g_command.load() != 0; }));
  alt.join();
  EXPECT_EQ(g_command.exchange(0), kOpen);
  DestroyWindow(window);
}

}  // namespace
