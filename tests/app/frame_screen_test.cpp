// The main window on a real X screen (the SDL display on the test's own
// Xvfb) playing the simulated tuner: the screen shows the skinned frame as
// the window's framebuffer has it, cut to its shape, and the live picture
// inside it; bursts of full-screen toggles end with the moving picture
// filling the video area.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ChannelLookup.h"
#include "device/tuner_control.h"
#include "display/framebuffer.h"
#include "engine_test_support.h"
#include "live_screen_fixture.h"
#include "screen_capture.h"
#include "screen_test_support.h"
#include "sdl_test_support.h"
#include "shell_test_support.h"

namespace {

using screen_test::HomeFile;
using screen_test::kScreenHeight;
using screen_test::kScreenWidth;
constexpr int kPatienceMs = 20000;

class MainWindowOnScreen : public LiveScreenTest {
 protected:
  // The player started on the sample station, its pictures coming; NULL when it did not start.
  CMenuWnd* StartOnTheStation(DrawnFrames& frames) {
    CMenuWnd* window = screen_test::StartOnAStation(kStationKHz);
    if (window == nullptr || window->Player() == nullptr) return nullptr;
    if (!shell_test::PumpUntil([&] { return frames.Count() >= 8; }, kPatienceMs)) return nullptr;
    return window;
  }
};

TEST_F(MainWindowOnScreen, ShowsTheFrameAndTheLivePicture) {
  NEED_XVFB();
  DrawnFrames frames;
  CMenuWnd* window = StartOnTheStation(frames);
  ASSERT_NE(window, nullptr) << "the station did not play";
  const HWND hwnd = window->m_hWnd;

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

// The video area of the window's framebuffer, every other pixel of every other row.
struct VideoArea {
  RECT rect{};  // in the framebuffer's (the window's) coordinates
  std::vector<uint32_t> pixels;
};

VideoArea GrabVideoArea(CMenuWnd* window) {
  VideoArea area;
  const CRect video = window->VideoRect();
  RECT at{};
  GetWindowRect(window->m_hWnd, &at);
  POINT origin{0, 0};
  ClientToScreen(window->m_hWnd, &origin);
  area.rect = RECT{video.left + origin.x - at.left, video.top + origin.y - at.top, video.right + origin.x - at.left,
                   video.bottom + origin.y - at.top};
  for (int y = area.rect.top; y < area.rect.bottom; y += 2)
    for (int x = area.rect.left; x < area.rect.right; x += 2) {
      DWORD argb = 0;
      PelkoFramebufferPixel(window->m_hWnd, x, y, &argb);
      area.pixels.push_back(argb & 0xFFFFFF);
    }
  return area;
}

// What is wrong with the picture in the video area, empty when nothing: the
// renderer's window must cover the area exactly, and each quarter of the
// area must show the picture (not mostly black) and change between the two
// grabs, as the sample's sliding stripes do.
std::string PictureFault(CMenuWnd* window, const VideoArea& before, const VideoArea& after) {
  const CRect video = window->VideoRect();
  if (video.IsRectEmpty()) return "no video area";
  HWND renderer = FindWindowExW(window->m_hWnd, nullptr, u"VideoRenderer", nullptr);
  if (renderer == nullptr) return "no renderer window";
  if (!IsWindowVisible(renderer)) return "the renderer's window is hidden";
  RECT placed{};
  PelkoGetWindowRectInParent(renderer, &placed);
  char text[160];
  if (!EqualRect(&placed, &video)) {
    std::snprintf(text, sizeof text, "the renderer's window is at %d,%d-%d,%d, the video area %d,%d-%d,%d",
                  placed.left, placed.top, placed.right, placed.bottom, video.left, video.top, video.right,
                  video.bottom);
    return text;
  }
  if (!EqualRect(&before.rect, &after.rect) || before.pixels.size() != after.pixels.size())
    return "the video area moved between the grabs";
  const int columns = (before.rect.right - before.rect.left + 1) / 2;
  const int rows = columns == 0 ? 0 : int(before.pixels.size()) / columns;
  for (int quarter = 0; quarter < 4; ++quarter) {
    int samples = 0, black = 0, changed = 0;
    for (int row = (quarter / 2) * rows / 2; row < (quarter / 2 + 1) * rows / 2; ++row)
      for (int column = (quarter % 2) * columns / 2; column < (quarter % 2 + 1) * columns / 2; ++column) {
        const size_t i = size_t(row) * size_t(columns) + size_t(column);
        ++samples;
        black += before.pixels[i] == 0;
        changed += before.pixels[i] != after.pixels[i];
      }
    if (samples == 0 || black * 10 > samples * 6 || changed * 20 < samples) {
      std::snprintf(text, sizeof text, "quarter %d of the video area: %d of %d samples black, %d changed", quarter,
                    black, samples, changed);
      return text;
    }
  }
  return "";
}

// Alt+Enter typed in bursts 20 ms apart, odd and even counts: whatever mode
// a burst ends in, the moving picture is scaled to that mode's video area.
TEST_F(MainWindowOnScreen, BurstsOfFullScreenTogglesEndWithTheMovingPictureFillingTheVideoArea) {
  NEED_XVFB();
  DrawnFrames frames;
  CMenuWnd* window = StartOnTheStation(frames);
  ASSERT_NE(window, nullptr) << "the station did not play";
  constexpr int kBursts = 50;
  int faults = 0, endedFull = 0;
  for (int burst = 0; burst < kBursts && faults < 3; ++burst) {
    const int presses = 1 + burst % 10;
    std::vector<std::string> keys{"xdotool", "key", "--delay", "20"};
    for (int i = 0; i < presses; ++i) keys.push_back("alt+Return");
    std::atomic<bool> typed{false};
    std::thread hand([&] {
      RunTool(keys);
      typed = true;
    });
    shell_test::PumpUntil([&] { return typed.load(); }, kPatienceMs);
    hand.join();
    app_test::PumpFor(100);  // the last keys' messages
    const bool full = window->m_nScreenMode >= 2;
    endedFull += full;
    const std::string where = "burst " + std::to_string(burst) + " of " + std::to_string(presses) + " presses" +
                              (full ? " (full screen)" : " (window)");
    // A few pictures later, and a few more: the picture moves where it should be.
    std::string fault;
    const bool settled = shell_test::PumpUntil([&] {
      const int now = frames.Count();
      const VideoArea first = GrabVideoArea(window);
      shell_test::PumpUntil([&] { return frames.Count() >= now + 3; }, kPatienceMs);
      fault = PictureFault(window, first, GrabVideoArea(window));
      return fault.empty();
    }, 6000);
    if (!settled) {
      ++faults;
      const std::string shot = HomeFile(("full_screen_burst_" + std::to_string(burst) + "_screen.png").c_str());
      WritePng(shot, CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight));
      ADD_FAILURE() << where << ": " << fault << "; player state "
                    << (window->Player() != nullptr ? window->Player()->State() : -1) << ", window "
                    << (IsWindowVisible(window->m_hWnd) ? "shown" : "hidden")
                    << (IsIconic(window->m_hWnd) ? " iconic" : "")
                    << "; the screen is in " << shot;
    }
  }
  EXPECT_GT(endedFull, 0) << "no burst ended in full screen";
  EXPECT_LT(endedFull, kBursts) << "no burst ended in the window";
  // The screen itself shows what the framebuffer has: the picture, moving, in the video area.
  const ScreenPicture first = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
  const int now = frames.Count();
  shell_test::PumpUntil([&] { return frames.Count() >= now + 3; }, kPatienceMs);
  const ScreenPicture second = CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight);
  WritePng(HomeFile("full_screen_bursts_screen.png"), second);
  if (const char* keep = std::getenv("PELKO_KEEP_SHOTS"))
    WritePng(std::string(keep) + "/full_screen_bursts_screen.png", second);
  ASSERT_EQ(first.width, kScreenWidth);
  ASSERT_EQ(second.width, kScreenWidth);
  CRect video = window->VideoRect();
  window->ClientToScreen(&video);
  int changed = 0, black = 0, samples = 0;
  for (int y = std::max<int>(video.top, 0); y < std::min<int>(video.bottom, kScreenHeight); y += 2)
    for (int x = std::max<int>(video.left, 0); x < std::min<int>(video.right, kScreenWidth); x += 2) {
      ++samples;
      changed += first.At(x, y) != second.At(x, y);
      black += second.At(x, y) == 0;
    }
  EXPECT_GT(samples, 0);
  EXPECT_GT(changed * 10, samples) << "the picture on the screen does not move";
  EXPECT_LT(black * 10, samples * 6) << "the video area on the screen is mostly black";
}

}  // namespace
