// A captioned window on the screen: its caption with its icon, frame and
// close box are part of what the screen shows; dragging the caption moves it, a click on
// the close box asks it to close. Its menu bar takes the real keyboard.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "display/framebuffer.h"
#include "screen_capture.h"
#include "sdl_test_support.h"
#include "user/non_client.h"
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

std::string HomeFile(const char* name) { return std::string(std::getenv("HOME")) + "/" + name; }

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
  // The player's own icon, at the caption's left.
  const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
  ASSERT_NE(icon, nullptr) << "the player's icon 128 is not in the test program";
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  UpdateWindow(window);

  // The screen shows the frame, the caption and its icon as the layer drew them.
  int wrong = -1;
  for (int i = 0; i < 300 && wrong != 0; ++i) {
    PumpUntil([] { return false; }, 100);
    wrong = DifferingPixels(window);
  }
  EXPECT_EQ(wrong, 0) << "pixels of the framed window differ on the screen; it is in " << HomeFile("framed_icon_screen.png");
  WritePng(HomeFile("framed_icon_screen.png"), CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
  DWORD caption = 0, client = 0;
  PelkoFramebufferPixel(window, 150, 4, &caption);
  PelkoFramebufferPixel(window, 40, 60, &client);
  EXPECT_NE(caption & 0xFFFFFF, client & 0xFFFFFF);
  const PelkoFrameParts parts = PelkoFramePartsFor((DWORD)GetWindowLongW(window, GWL_STYLE),
                                                   (DWORD)GetWindowLongW(window, GWL_EXSTYLE), 240, 140, false, true);
  ASSERT_FALSE(IsRectEmpty(&parts.icon));
  ASSERT_LT(parts.captionBar.top, parts.icon.top);
  // The icon's square, against the bar's colour in the same column: the
  // player's icon is a dark set with a blue screen.
  std::set<DWORD> iconColours;
  int iconPixels = 0;
  for (int x = parts.icon.left; x < parts.icon.right; ++x) {
    DWORD bar = 0;
    PelkoFramebufferPixel(window, x, parts.captionBar.top, &bar);
    for (int y = parts.icon.top; y < parts.icon.bottom; ++y) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window, x, y, &argb);
      if ((argb & 0xFFFFFF) == (bar & 0xFFFFFF)) continue;
      ++iconPixels;
      iconColours.insert(argb & 0xFFFFFF);
    }
  }
  EXPECT_GE(iconPixels, 100) << "the caption shows no icon";
  EXPECT_GE(iconColours.size(), 2u);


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
// item's menu; a click opens a menu, and the pointer slides along the bar
// from it. A bordered child shows its border too.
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
    for (int i = 0; i < 300 && wrong != 0; ++i) {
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

  // A click opens File's menu; the pointer slid onto Help closes it, back
  // onto File opens it again, and a click on Help chooses that.
  RECT r{};
  GetWindowRect(window, &r);
  const std::string barY = std::to_string(r.top + itemY), fileX = std::to_string(r.left + itemX);
  const std::string helpX = std::to_string(r.left + itemX + 40);
  std::atomic<bool> openAfterClick{false}, openOverHelp{true}, openBackOnFile{false};
  auto menuOpen = [] { return FindWindowExW(nullptr, nullptr, u"#32768", nullptr) != nullptr; };
  std::thread slide([&] {
    RunTool({"xdotool", "mousemove", "--sync", fileX, barY});
    RunTool({"xdotool", "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    openAfterClick = menuOpen();
    RunTool({"xdotool", "mousemove", "--sync", helpX, barY});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    openOverHelp = menuOpen();
    RunTool({"xdotool", "mousemove", "--sync", fileX, barY});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    openBackOnFile = menuOpen();
    RunTool({"xdotool", "mousemove", "--sync", helpX, barY});
    RunTool({"xdotool", "click", "1"});
  });
  EXPECT_TRUE(PumpUntil([] { return g_command.load() != 0; }));
  slide.join();
  EXPECT_TRUE(openAfterClick.load());
  EXPECT_FALSE(openOverHelp.load());
  EXPECT_TRUE(openBackOnFile.load());
  EXPECT_EQ(g_command.exchange(0), kHelp);
  DestroyWindow(window);
}

}  // namespace
