// The main window's frame on the headless display: opened at the skin's size,
// cut to the frame's shape, its bars, buttons and idle background painted
// from the art; the zoom, the maximised mode, the edges, the signal button,
// and the frame kept in the settings.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "JpegImages.h"
#include "SkinButton.h"
#include "display/framebuffer.h"
#include "golden_picture.h"
#include "shell_test_support.h"
#include "skin_art_files.h"

using namespace shell_test;

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr const WCHAR* kFrame = u"Settings\\Frame";
constexpr int W = 341, H = 325;  // 320 x 240 inside the skin

COLORREF ScreenPixel(HWND window, int x, int y) {
  DWORD argb = 0;
  if (!PelkoFramebufferPixel(window, x, y, &argb)) return CLR_INVALID;
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Compares the window's picture with golden/<name>.png; the picture is left
// in the temporary folder for a look.
void ExpectLooksLike(HWND hwnd, const std::string& name) {
  ExpectWindowLikeGolden(hwnd, std::string(APP_GOLDEN) + "/" + name + ".png",
                         (std::filesystem::temp_directory_path() / (name + ".png")).string());
}

class MainWindowFrame : public testing::Test {
 protected:
  void SetUp() override {
    window = StartPlayer();
    ASSERT_NE(window, nullptr);
    KeepPlaylistInHome(window);
    hwnd = window->m_hWnd;
    PumpUntil([] { return false; }, 50);
  }
  void TearDown() override {
    if (App().GetMainWndHandle() != nullptr) ClosePlayer();
    unsetenv("PELKO_SCREEN");
  }
  // Pixels of the art's first frame placed at (x0, y0) that the framebuffer
  // shows otherwise; magenta ones must not show at all.
  // Only rows fromRow up to toRow (all when -1) are compared.
  int Wrong(const ArtPicture& art, int frames, int x0, int y0, int fromRow = 0, int toRow = -1) const {
    int wrong = 0;
    for (int y = fromRow; y < (toRow < 0 ? art.height : toRow); ++y)
      for (int x = 0; x < art.width / frames; ++x) {
        const COLORREF got = ScreenPixel(hwnd, x0 + x, y0 + y);
        wrong += art.At(x, y) == kMagenta ? got == kMagenta : got != art.At(x, y);
      }
    return wrong;
  }
  CMenuWnd* window = nullptr;
  HWND hwnd = nullptr;
};

TEST_F(MainWindowFrame, OpensAtTheSkinsSizeCutToItsShapeWithBarsButtonsAndIdleBackground) {
  const RECT rect = WindowRect(hwnd);
  EXPECT_EQ(rect.right - rect.left, W);
  EXPECT_EQ(rect.bottom - rect.top, H);
  EXPECT_EQ(window->m_nLayoutKind, kLayoutVideo);

  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(hwnd, region), ERROR);
  const ArtPicture topLeft = ReadArt(171);
  for (int x = 0; x < topLeft.width; ++x)
    EXPECT_EQ(PtInRegion(region, x, 0) != FALSE, topLeft.At(x, 0) != kMagenta) << "top-left corner at x " << x;
  EXPECT_TRUE(PtInRegion(region, W / 2, 0));
  EXPECT_TRUE(PtInRegion(region, W / 2, H - 1));
  EXPECT_TRUE(PtInRegion(region, W - 1, H / 2));
  DeleteObject(region);

  // Bars at their places.
  EXPECT_EQ(Wrong(topLeft, 1, 0, 0), 0);
  // The top-right corner above the exit button.
  EXPECT_EQ(Wrong(ReadArt(173), 1, W - 5, 0, 0, 5), 0);
  // The bottom-right piece below the volume slider.
  const ArtPicture bottomRight = ReadArt(356);
  EXPECT_EQ(Wrong(bottomRight, 1, W - 9, H - 62, 4 + 9), 0);
  // Buttons of the video kind at their places, each showing its first frame.
  struct Row {
    unsigned art;
    int frames, x, y, line;
  };
  for (const Row& row : {Row{180, 3, W - 2 - 32 - 26 - 26, 5, __LINE__},  // tray
                         Row{176, 3, W - 2 - 32, 5, __LINE__},            // exit
                         Row{177, 4, W - 2 - 32 - 26, 5, __LINE__},       // maximise
                         Row{367, 3, 23, H - 37, __LINE__},               // live
                         Row{184, 3, 112, H - 41, __LINE__},              // play
                         Row{217, 3, 146, H - 35, __LINE__},              // previous
                         Row{218, 3, 169, H - 35, __LINE__},              // next
                         Row{418, 3, 290, H - 35, __LINE__},              // options
                         Row{327, 1, 6, 7, __LINE__}}) {                  // signal
    EXPECT_EQ(Wrong(ReadArt(row.art), row.frames, row.x, row.y), 0) << "row at line " << row.line;
  }
  // The idle background of the video kind fills the picture's room exactly.
  HBITMAP background = LoadJpegResource(178);
  ASSERT_NE(background, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, background);
  int wrong = 0;
  for (int y = 0; y < 240; y += 3)
    for (int x = 0; x < 320; x += 3) wrong += ScreenPixel(hwnd, 3 + x, 23 + y) != GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(background);
  EXPECT_EQ(wrong, 0);

  ExpectLooksLike(hwnd, "main_window");
}

TEST_F(MainWindowFrame, TheCompactKindIsOneBarCutToItsEnds) {
  // Without a player the video kind stays; the audio kind goes down to the bar.
  window->ToggleCompactLayout();
  EXPECT_EQ(window->m_nLayoutKind, kLayoutVideo);
  window->SetLayoutKind(kLayoutAudio, -1);
  window->ToggleCompactLayout();
  EXPECT_EQ(window->m_nLayoutKind, kLayoutCompact);
  PumpUntil([] { return false; }, 20);
  const RECT rect = WindowRect(hwnd);
  EXPECT_EQ(rect.right - rect.left, W);
  EXPECT_EQ(rect.bottom - rect.top, 32);
  EXPECT_EQ(window->m_strLayoutKindText, CString(u"Audio"));
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(hwnd, region), ERROR);
  const ArtPicture left = ReadArt(397), right = ReadArt(398);
  int wrong = 0;
  for (int y = 0; y < 32; ++y) {
    wrong += (PtInRegion(region, 0, y) != FALSE) != (left.At(0, y) != kMagenta);
    wrong += (PtInRegion(region, W - 1, y) != FALSE) != (right.At(right.width - 1, y) != kMagenta);
  }
  EXPECT_EQ(wrong, 0);
  DeleteObject(region);
  ExpectLooksLike(hwnd, "main_window_compact");
  // Back to the audio kind at its size.
  window->ToggleCompactLayout();
  EXPECT_EQ(window->m_nLayoutKind, kLayoutAudio);
  EXPECT_EQ(WindowRect(hwnd).bottom - WindowRect(hwnd).top, H);
}

TEST_F(MainWindowFrame, ZoomSizesTheWindowForThePictureAndGrowsLeftAtTheRightEdge) {
  window->m_nVideoWidth = 160;
  window->m_nVideoHeight = 90;
  window->SetZoom(1, 1);
  // 160 wide grows to 320, and 90 with it.
  RECT rect = WindowRect(hwnd);
  EXPECT_EQ(rect.right - rect.left, 341);
  EXPECT_EQ(rect.bottom - rect.top, 180 + 85);
  EXPECT_EQ(Text(window->VideoRect()), Text(RECT{3, 23, 323, 203}));
  // Touching the work area's right edge, a larger window keeps that edge.
  ::MoveWindow(hwnd, 1920 - 341, 100, 341, 265, TRUE);
  window->m_nVideoWidth = 320;
  window->m_nVideoHeight = 240;
  window->SetZoom(2, 2);
  EXPECT_EQ(Text(WindowRect(hwnd)), Text(RECT{1920 - 661, 100, 1920, 100 + 565}));
}

TEST_F(MainWindowFrame, MaximisedFillsTheWorkAreaAndComesBack) {
  const RECT before = WindowRect(hwnd);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  window->SetScreenMode(1, 0);
  EXPECT_EQ(window->m_nScreenMode, 1);
  EXPECT_EQ(Text(WindowRect(hwnd)), Text(work));
  // The picture keeps its shape in the room the skin leaves, centred.
  const RECT picture = window->VideoRect();
  const int roomHeight = (work.bottom - work.top) - 85;
  EXPECT_EQ(picture.top, 23);
  EXPECT_EQ(picture.bottom, 23 + roomHeight);
  EXPECT_NEAR((picture.right - picture.left) * 3, (picture.bottom - picture.top) * 4, 4);
  window->SetScreenMode(0, 0);
  EXPECT_EQ(window->m_nScreenMode, 0);
  EXPECT_EQ(Text(WindowRect(hwnd)), Text(before));
  // Full screen needs a picture.
  window->SetScreenMode(2, 0);
  EXPECT_EQ(window->m_nScreenMode, 0);
}

TEST_F(MainWindowFrame, WithoutAPlayerTheEdgesAreNoResizeZones) {
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  SetCursor(wait);
  for (LPARAM at : {MAKELPARAM(2, 2), MAKELPARAM(W - 3, H - 3), MAKELPARAM(W / 2, 1)}) {
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    EXPECT_EQ(GetCursor(), wait);
  }
}

TEST_F(MainWindowFrame, TheSavedFrameBringsTheWindowBackOnAMonitor) {
  CWinApp* app = AfxGetApp();
  struct Row {
    int left, top;
    const char* screens;
    RECT expected;
    int line;
  };
  const RECT centred{(1920 - W) / 2, (1080 - H) / 2, (1920 - W) / 2 + W, (1080 - H) / 2 + H};
  for (const Row& row : {Row{100, 50, "1920x1080", {100, 50, 100 + W, 50 + H}, __LINE__},
                         Row{-1, -1, "1920x1080", centred, __LINE__},
                         Row{-1500, 100, "1920x1080", centred, __LINE__},  // its monitor is gone
                         Row{2000, 100, "1920x1080,1280x720", {2000, 100, 2000 + W, 100 + H}, __LINE__},
                         Row{INT_MAX, INT_MIN, "1920x1080", centred, __LINE__}}) {
    setenv("PELKO_SCREEN", row.screens, 1);
    app->WriteProfileInt(kFrame, u"left", row.left);
    app->WriteProfileInt(kFrame, u"top", row.top);
    window->RestoreWindowFrame();
    EXPECT_EQ(Text(WindowRect(hwnd)), Text(row.expected)) << "row at line " << row.line;
  }
  unsetenv("PELKO_SCREEN");
  // Saved glued to the bottom-right corner it touches.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ::MoveWindow(hwnd, work.right - 400, work.bottom - 300, 400, 300, TRUE);
  window->SaveWindowFrame();
  EXPECT_EQ((int)app->GetProfileInt(kFrame, u"left", 0), work.right - W);
  EXPECT_EQ((int)app->GetProfileInt(kFrame, u"top", 0), work.bottom - H);
  EXPECT_EQ((int)app->GetProfileInt(kFrame, u"right", 0), work.right);
  EXPECT_EQ((int)app->GetProfileInt(kFrame, u"bottom", 0), work.bottom);
  LPBYTE shade = nullptr;
  UINT length = 0;
  EXPECT_TRUE(app->GetProfileBinary(kFrame, u"wshade", &shade, &length));
  EXPECT_EQ(length, 16u);
  delete[] shade;
}

TEST_F(MainWindowFrame, TheSignalButtonShowsTheLevelsPicture) {
  struct Row {
    long level;
    unsigned art;
    int number, line;
  };
  // A level that comes again keeps its picture without loading it again.
  for (const Row& row : {Row{128, 327, 1, __LINE__}, Row{4999, 324, 4, __LINE__}, Row{10000, 320, 6, __LINE__},
                         Row{10000, 320, 6, __LINE__}, Row{4999, 324, 4, __LINE__}}) {
    SendMessageW(hwnd, WM_TUNER_SYNC_LOST, 0, row.level);
    PumpUntil([] { return false; }, 20);
    EXPECT_EQ(window->SignalLevel(), row.number) << "row at line " << row.line;
    EXPECT_EQ(Wrong(ReadArt(row.art), 1, 6, 7), 0) << "row at line " << row.line;
  }
}

}  // namespace
