// The real main window playing the simulated tuner's station on the
// headless display: the picture lies inside the skinned frame exactly where
// the video layout puts it, in every screen mode, with keep proportion on
// and off.
#include <gtest/gtest.h>

#include <string>

#include "ChannelLookup.h"
#include "EngineSurface.h"
#include "device/tuner_control.h"
#include "display/framebuffer.h"
#include "engine_test_support.h"
#include "live_main_window.h"
#include "shell_test_support.h"

using namespace shell_test;

namespace {

constexpr DWORD kPatienceMs = 20000;

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

DWORD Pixel(HWND window, int x, int y) {
  DWORD argb = 0;
  PelkoFramebufferPixel(window, x, y, &argb);
  return argb & 0xFFFFFF;
}

// The bands around the picture are black, or the surface's near-black.
bool IsBand(DWORD rgb) { return ((rgb >> 16) & 0xFF) <= 2 && ((rgb >> 8) & 0xFF) <= 2 && (rgb & 0xFF) <= 2; }

// The bounding box of the pixels in area that are not bands, probed along
// nine rows and nine columns spread over it (the picture has black parts of
// its own, never across all of them).
RECT PictureBox(HWND window, const RECT& area) {
  RECT box{area.right, area.bottom, area.left, area.top};
  const int width = area.right - area.left, height = area.bottom - area.top;
  for (int i = 1; i <= 9; ++i) {
    const int y = area.top + height * i / 10;
    for (int x = area.left; x < area.right; ++x)
      if (!IsBand(Pixel(window, x, y))) {
        box.left = std::min<LONG>(box.left, x);
        box.right = std::max<LONG>(box.right, x + 1);
      }
    const int x = area.left + width * i / 10;
    for (int y = area.top; y < area.bottom; ++y)
      if (!IsBand(Pixel(window, x, y))) {
        box.top = std::min<LONG>(box.top, y);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  }
  return box;
}

class MainWindowLive : public live_window::LiveMainWindow {
 protected:
  // Waits for a few more pictures drawn after a change of layout.
  void Settle(DrawnFrames& frames) {
    const int now = frames.Count();
    PumpUntil([&] { return frames.Count() >= now + 4; }, kPatienceMs);
    PumpUntil([] { return false; }, 100);
  }
};

TEST_F(MainWindowLive, ThePictureFillsTheRectangleTheLayoutGivesInEveryScreenMode) {
  CMenuWnd* window = StartWindow();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  const int index = app_test::StationIndex(kStationKHz);
  ASSERT_GE(index, 0);
  DrawnFrames frames;
  window->OnChannelCommand(ID_CHANNEL_FIRST + index);
  ASSERT_NE(window->Player(), nullptr) << "the channel started";
  ASSERT_TRUE(PumpUntil([&] { return frames.Count() >= 8; }, kPatienceMs)) << "pictures";
  PumpUntil([] { return false; }, 200);
  Keep(hwnd, "main_window_live.png");

  // The start handed the surface the captions' fixed style.
  auto* surface = dynamic_cast<CEngineSurface*>(window->Surface());
  ASSERT_NE(surface, nullptr);
  const OsdStyle& captions = surface->Object().CaptionStyle();
  EXPECT_EQ(captions.hide, window->m_bShowCaption ? 0 : 1);
  EXPECT_EQ(captions.fontSize, 16);
  EXPECT_EQ(captions.lineSpacing, 20);
  EXPECT_EQ(captions.topMargin, 5);
  EXPECT_EQ(captions.color, RGB(255, 255, 255));
  EXPECT_EQ(std::u16string(captions.faceName), std::u16string(u"MS PGothic"));

  // While a picture plays, the edges of a normal window are resize zones.
  struct Zone {
    int x, y;
    LPCWSTR cursor;
    int line;
  };
  RECT client{};
  GetClientRect(hwnd, &client);
  const int W = client.right, H = client.bottom;
  for (const Zone& zone : {Zone{2, 2, IDC_SIZENWSE, __LINE__}, Zone{W / 2, 3, IDC_SIZENS, __LINE__},
                           Zone{W - 3, H / 2, IDC_SIZEWE, __LINE__}, Zone{W - 3, H - 3, IDC_SIZENWSE, __LINE__},
                           Zone{W / 2, H - 2, IDC_SIZENS, __LINE__}, Zone{W / 2, H / 2, IDC_ARROW, __LINE__}}) {
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(zone.x, zone.y));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, zone.cursor)) << "zone at line " << zone.line;
  }

  struct Row {
    int mode;
    BOOL keepProportion;
    int line;
  };
  for (const Row& row : {Row{0, TRUE, __LINE__}, Row{1, TRUE, __LINE__}, Row{2, TRUE, __LINE__},
                         Row{2, FALSE, __LINE__}, Row{3, TRUE, __LINE__}, Row{0, FALSE, __LINE__}}) {
    window->m_bProportion = row.keepProportion;
    window->SetScreenMode(row.mode, 0);
    window->RecomputeVideoLayout(1);
    Settle(frames);
    EXPECT_EQ(window->m_nScreenMode, row.mode) << "row at line " << row.line;
    const RECT picture = window->VideoRect();
    RECT client{};
    GetClientRect(hwnd, &client);
    // The whole client in full screen, the frame's room for the picture in a window.
    const RECT area = row.mode >= 2 ? client : RECT(window->PictureArea(false));
    EXPECT_FALSE(IsRectEmpty(&picture)) << "row at line " << row.line;
    // A dark moment of the broadcast can leave a picture edge band-dark in
    // one frame: the union over a few frames is the picture's extent.
    RECT drawn = PictureBox(hwnd, area);
    for (int more = 0; more < 4 && !EqualRect(&drawn, &picture); ++more) {
      Settle(frames);
      const RECT next = PictureBox(hwnd, area);
      UnionRect(&drawn, &drawn, &next);
    }
    EXPECT_EQ(Text(drawn), Text(picture)) << "row at line " << row.line;
    if (row.mode == 1) Keep(hwnd, "main_window_live_maximised.png");
  }
  EXPECT_TRUE(window->m_bProportion == FALSE);
}

// A channel heard in the compact bar: the surface stops drawing there, and
// what the window shows is the bar and its controls, nothing of the surface.
TEST_F(MainWindowLive, InTheCompactBarTheSurfaceDrawsNothing) {
  CMenuWnd* window = StartWindow();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->m_hWnd;
  const int index = app_test::StationIndex(kStationKHz);
  ASSERT_GE(index, 0);
  DrawnFrames frames;
  window->PlayChannel(u"Audio", index, 0);
  ASSERT_NE(window->Player(), nullptr) << "the channel started";
  ASSERT_EQ(window->m_nLayoutKind, kLayoutAudio);
  ASSERT_TRUE(PumpUntil([&] { return frames.Count() >= 4; }, kPatienceMs)) << "pictures";
  window->ToggleCompactLayout();
  ASSERT_EQ(window->m_nLayoutKind, kLayoutCompact);
  auto* surface = dynamic_cast<CEngineSurface*>(window->Surface());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->Object().m_drawEnabled.load(), 0);
  Settle(frames);
  Keep(hwnd, "main_window_live_compact.png");
  RECT client{};
  GetClientRect(hwnd, &client);
  ASSERT_EQ(client.bottom, 32);
  int surfaceColoured = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) surfaceColoured += Pixel(hwnd, x, y) == 0x010000;
  EXPECT_EQ(surfaceColoured, 0) << "the surface's near-black in the bar";
}

}  // namespace
