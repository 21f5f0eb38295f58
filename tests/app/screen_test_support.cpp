/*
 * Compares what the X server displays with the player window's own framebuffer, and starts and
 * drives that player in the test's process. StartOnAStation writes the region to the registry
 * before the player starts, then tunes it through a channel command. FrameOnScreen pumps messages
 * and takes new screenshots until the two sides agree, while WholeOnScreen judges one screenshot
 * its caller already took; both accept up to 60 differing pixels.
 */
#include "screen_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "MainWindowCommands.h"
#include "MenuWnd.h"
#include "first_start_support.h"
#include "display/framebuffer.h"
#include "sdl_test_support.h"
#include "shell_test_support.h"

namespace screen_test {

std::string HomeFile(const std::string& name) { return std::string(std::getenv("HOME")) + "/" + name; }

void Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), args.begin(), args.end());
  RunTool(command);
}

void GiveTheFirstStartARegion(DWORD region) {
  HKEY general = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &general, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(general, u"region", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&region), sizeof region),
            ERROR_SUCCESS);
  RegCloseKey(general);
}

CMenuWnd* StartOnAStation(int khz) {
  GiveTheFirstStartARegion(31);
  CMenuWnd* window = shell_test::StartPlayer();
  if (window == nullptr) return nullptr;
  shell_test::KeepPlaylistInHome(window);
  // The index is an offset from ID_CHANNEL_FIRST, so index 2 sends ID_CHANNEL_FIRST + 2; a
  // negative one gives null although the player already runs.
  const int index = app_test::StationIndex(khz);
  if (index < 0) return nullptr;
  window->OnChannelCommand(ID_CHANNEL_FIRST + index);
  return window;
}

ScreenPicture FrameOnScreen(CMenuWnd* window, const std::string& name) {
  const HWND hwnd = window->m_hWnd;
  RECT at{};
  GetWindowRect(hwnd, &at);
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  // A window without a region yields ERROR, and then its whole rectangle is compared.
  const bool shaped = GetWindowRgn(hwnd, shape) != ERROR;
  const RECT picture = window->VideoRect();
  ScreenPicture screen;
  int wrong = 0;
  const bool matched = shell_test::PumpUntil([&] {
    ScreenPicture now = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
    // A capture of another size is retried and leaves the last good one in place.
    if (now.width != kScreenWidth) return false;
    screen = std::move(now);
    wrong = 0;
    for (int y = 0; y < at.bottom - at.top; ++y)
      for (int x = 0; x < at.right - at.left; ++x) {
        const POINT p{x, y};
        if ((shaped && !PtInRegion(shape, x, y)) || PtInRect(&picture, p)) continue;
        DWORD argb = 0;
        PelkoFramebufferPixel(hwnd, x, y, &argb);
        // The mask drops the top byte: 0xFF102030 matches a screen pixel of 0x102030.
        wrong += screen.At(at.left + x, at.top + y) != (argb & 0xFFFFFF);
      }
    return wrong <= 60;  // the clock's digits may turn between the two reads
  }, 8000);
  DeleteObject(shape);
  WritePng(HomeFile(name + "_screen.png"), screen);
  EXPECT_TRUE(matched) << name << ": " << wrong << " frame pixels differ from the framebuffer";
  return screen;
}

std::string Utf8Title(HWND window) {
  WCHAR title[256] = {};
  GetWindowTextW(window, title, 256);
  char utf8[1024] = {};
  WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
  return utf8;
}

bool HoldsTheKeyboardAtX(HWND window) {
  const std::string title = Utf8Title(window);
  // xdotool ends the name with a newline; an empty title would match any unnamed window.
  return !title.empty() && RunTool({"xdotool", "getwindowfocus", "getwindowname"}).out == title + "\n";
}

bool WholeOnScreen(HWND window, const ScreenPicture& screen) {
  RECT at{};
  GetWindowRect(window, &at);
  // An empty rectangle would compare no pixels and so pass.
  if (screen.width != kScreenWidth || at.right <= at.left) return false;
  int wrong = 0;
  // Only the part on the screen is compared: with at.left at -10, x starts at 0 and reads
  // framebuffer column 10.
  for (int y = std::max<int>(at.top, 0); y < std::min<int>(at.bottom, kScreenHeight); ++y)
    for (int x = std::max<int>(at.left, 0); x < std::min<int>(at.right, kScreenWidth); ++x) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window, x - at.left, y - at.top, &argb);
      wrong += screen.At(x, y) != (argb & 0xFFFFFF);
    }
  return wrong <= 60;
}

}  // namespace screen_test
