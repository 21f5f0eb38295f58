// The main window on a real X screen (the SDL display on the test's own
// Xvfb) playing the simulated tuner: the screen shows the skinned frame as
// the window's framebuffer has it, cut to its shape, and the live picture
// inside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ChannelLookup.h"
#include "device/tuner_control.h"
#include "display/framebuffer.h"
#include "engine_test_support.h"
#include "screen_capture.h"
#include "sdl_test_support.h"
#include "shell_test_support.h"

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;  // the size sdl_test_support starts Xvfb with
constexpr int kPatienceMs = 20000;

std::string HomeFile(const char* name) { return std::string(std::getenv("HOME")) + "/" + name; }

class MainWindowOnScreen : public testing::Test {
 protected:
  static void SetUpTestSuite() { LiveEnvironment::Register(); }
  static void TearDownTestSuite() { LiveEnvironment::Unregister(); }
  void SetUp() override {
    LiveEnvironment::PlaySampleBroadcast();
  }
  void TearDown() override {
    if (shell_test::App().GetMainWndHandle() != nullptr) shell_test::ClosePlayer();
  }
};

TEST_F(MainWindowOnScreen, ShowsTheFrameAndTheLivePicture) {
  NEED_XVFB();
  // The region's channels are there from the start: no scan question on the
  // screen waits for a person. The application has no profile key before it
  // starts, so the value goes straight into the registry.
  HKEY general = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &general, nullptr),
            ERROR_SUCCESS);
  const DWORD region = 31;
  ASSERT_EQ(RegSetValueExW(general, u"region", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&region), sizeof region),
            ERROR_SUCCESS);
  RegCloseKey(general);
  CMenuWnd* window = shell_test::StartPlayer();
  ASSERT_NE(window, nullptr);
  shell_test::KeepPlaylistInHome(window);
  const HWND hwnd = window->m_hWnd;
  const int index = app_test::StationIndex(kStationKHz);
  ASSERT_GE(index, 0);
  DrawnFrames frames;
  window->OnChannelCommand(ID_CHANNEL_FIRST + index);
  ASSERT_NE(window->Player(), nullptr);
  ASSERT_TRUE(shell_test::PumpUntil([&] { return frames.Count() >= 8; }, kPatienceMs)) << "pictures";

  RECT at{};
  GetWindowRect(hwnd, &at);
  ASSERT_LE(at.right, kScreenWidth);
  ASSERT_LE(at.bottom, kScreenHeight);
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(hwnd, shape), ERROR);
  const RECT picture = window->VideoRect();

  // The frame (outside the live picture) as the framebuffer has it, inside
  // the window's shape; the picture's area shows something other than black.
  ScreenPicture screen;
  int wrongFrame = 0, blackPicture = 0;
  auto compare = [&] {
    ScreenPicture now = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
    if (now.width != kScreenWidth) return false;
    screen = std::move(now);
    wrongFrame = blackPicture = 0;
    for (int y = 0; y < at.bottom - at.top; ++y)
      for (int x = 0; x < at.right - at.left; ++x) {
        if (!PtInRegion(shape, x, y)) continue;
        const uint32_t shown = screen.At(at.left + x, at.top + y);
        const POINT p{x, y};
        if (PtInRect(&picture, p)) {
          blackPicture += shown == 0;
          continue;
        }
        DWORD argb = 0;
        PelkoFramebufferPixel(hwnd, x, y, &argb);
        wrongFrame += shown != (argb & 0xFFFFFF);
      }
    const int pictureArea = (picture.right - picture.left) * (picture.bottom - picture.top);
    return wrongFrame == 0 && blackPicture < pictureArea / 2;
  };
  const bool matched = ::PumpUntil(compare, 8000);
  WritePng(HomeFile("main_window_screen.png"), screen);
  if (const char* keep = std::getenv("PELKO_KEEP_SHOTS")) WritePng(std::string(keep) + "/main_window_screen.png", screen);
  EXPECT_TRUE(matched) << wrongFrame << " frame pixels differ, " << blackPicture
                       << " picture pixels black; the screen is in " << HomeFile("main_window_screen.png");
  DeleteObject(shape);
}

}  // namespace
