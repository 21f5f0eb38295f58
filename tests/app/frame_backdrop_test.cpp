// What the main window shows around the picture and while nothing plays, on
// the headless display, and the monitors a restored window is placed among.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "JpegImages.h"
#include "PictureBackdrop.h"
#include "VideoLayout.h"
#include "WindowFramePlacement.h"
#include "picture_window.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFakePicture = RGB(30, 160, 60);
constexpr COLORREF kBlack = RGB(0, 0, 0);

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// For each screen mode the picture's rectangle of the layout, a fake picture
// in it and black bands around it in the room the mode gives the picture.
TEST(PictureBackdrop, BlackBandsSurroundThePictureInEveryScreenMode) {
  const int W = 640, H = 480;
  struct Row {
    int mode;
    bool keep;
    int pictureWidth, pictureHeight;
    int line;
  };
  for (const Row& row : {Row{1, true, 320, 180, __LINE__}, Row{1, true, 240, 320, __LINE__},
                         Row{2, true, 320, 180, __LINE__}, Row{2, true, 240, 320, __LINE__},
                         Row{2, false, 320, 180, __LINE__}, Row{3, true, 320, 180, __LINE__}}) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    foundation_test::PictureWindow window(W, H, "bands-mode" + std::to_string(row.mode) + "-" +
                                                    std::to_string(row.pictureWidth) + (row.keep ? "" : "-filled"));
    const VideoLayoutInput layout{row.mode, W, H, kFullFrameMetrics, false, false, 60, 1.0f,
                                  row.pictureWidth, row.pictureHeight, row.keep};
    const RECT picture = ComputePictureRect(layout);
    const RECT room = row.mode >= 2 ? RECT{0, 0, W, H} : RECT{3, 23, W - 3 - 15, H - 62};
    Fill(window.Dc(), RECT{0, 0, W, H}, kWhite);
    Fill(window.Dc(), picture, kFakePicture);
    PaintBandsAroundPicture(window.Dc(), room, picture);
    int wrong = 0;
    for (int y = 0; y < H; y += 3) {
      for (int x = 0; x < W; x += 3) {
        const POINT p{x, y};
        const COLORREF want = PtInRect(&picture, p) ? kFakePicture : PtInRect(&room, p) ? kBlack : kWhite;
        wrong += window.Pixel(x, y) != want;
      }
    }
    EXPECT_EQ(wrong, 0);
    // Bands exist exactly where the picture leaves room.
    const bool fills = EqualRect(&picture, &room);
    EXPECT_EQ(window.Pixel(room.left, room.top) == kBlack, !fills);
  }
}

HBITMAP Background() { return LoadJpegResource(424); }

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF pixel = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return pixel;
}

int Distance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

TEST(PictureBackdrop, TheIdleBackgroundSitsCentredAtItsOwnSize) {
  HBITMAP picture = Background();
  ASSERT_NE(picture, nullptr);
  foundation_test::PictureWindow window(460, 400, "idle-centred");
  Fill(window.Dc(), RECT{0, 0, 460, 400}, kWhite);
  const RECT area{3, 23, 442, 338};  // 439 x 315: 59 and 37 pixels left over
  PaintIdleBackground(window.Dc(), area, picture, false);
  const int left = 3 + (439 - 320) / 2, top = 23 + (315 - 240) / 2;
  int wrong = 0;
  for (int y = 0; y < 240; y += 5)
    for (int x = 0; x < 320; x += 5) wrong += window.Pixel(left + x, top + y) != BitmapPixel(picture, x, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(window.Pixel(left - 1, top + 100), kBlack);
  EXPECT_EQ(window.Pixel(left + 320, top + 100), kBlack);
  EXPECT_EQ(window.Pixel(left + 100, top - 1), kBlack);
  EXPECT_EQ(window.Pixel(left + 100, top + 240), kBlack);
  EXPECT_EQ(window.Pixel(2, 100), kWhite);  // outside the area nothing is touched
  window.Save();
  DeleteObject(picture);
}

TEST(PictureBackdrop, TheStretchedIdleBackgroundCoversTheAreaSmoothly) {
  HBITMAP picture = Background();
  ASSERT_NE(picture, nullptr);
  const RECT area{3, 23, 643, 503};  // twice the picture
  foundation_test::PictureWindow halftone(660, 570, "idle-stretched");
  Fill(halftone.Dc(), RECT{0, 0, 660, 570}, kWhite);
  SetStretchBltMode(halftone.Dc(), COLORONCOLOR);
  PaintIdleBackground(halftone.Dc(), area, picture, true);
  EXPECT_EQ(GetStretchBltMode(halftone.Dc()), COLORONCOLOR);  // the DC's mode comes back
  // Corners and middle follow the picture's (smooth) backdrop.
  for (POINT p : {POINT{0, 0}, POINT{319, 0}, POINT{0, 239}, POINT{319, 239}, POINT{160, 120}})
    EXPECT_LE(Distance(halftone.Pixel(area.left + p.x * 2, area.top + p.y * 2), BitmapPixel(picture, p.x, p.y)), 24)
        << p.x << "," << p.y;
  // Halftone blends where nearest-neighbour copies: the two pictures differ.
  foundation_test::PictureWindow nearest(660, 570, "idle-nearest");
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, picture);
  StretchBlt(nearest.Dc(), area.left, area.top, 640, 480, source, 0, 0, 320, 240, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  int differ = 0;
  for (int y = area.top; y < area.bottom; y += 3)
    for (int x = area.left; x < area.right; x += 3) differ += halftone.Pixel(x, y) != nearest.Pixel(x, y);
  EXPECT_GT(differ, 100);
  halftone.Save();
  DeleteObject(picture);
}

class Screens {
 public:
  explicit Screens(const char* setting) { setenv("PELKO_SCREEN", setting, 1); }
  ~Screens() { unsetenv("PELKO_SCREEN"); }
};

TEST(WindowFramePlacement, TheDisplaysMonitorsDecideWhereASavedWindowComesBack) {
  const SIZE size{341, 325};
  {
    Screens one("1920x1080");
    const std::vector<RECT> areas = MonitorWorkAreas();
    ASSERT_EQ(areas.size(), 1u);
    const RECT kept = RestoredWindowRect(100, 50, size, SIZE{1920, 1080}, areas);
    EXPECT_EQ(kept.left, 100);
    const RECT gone = RestoredWindowRect(-1500, 100, size, SIZE{1920, 1080}, areas);
    EXPECT_EQ(gone.left, (1920 - 341) / 2);
    EXPECT_EQ(gone.top, (1080 - 325) / 2);
  }
  {
    Screens two("1920x1080,1280x720");
    const std::vector<RECT> areas = MonitorWorkAreas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].left, 0);
    EXPECT_EQ(areas[1].left, 1920);
    const RECT second = RestoredWindowRect(2000, 100, size, SIZE{3200, 1080}, areas);
    EXPECT_EQ(second.left, 2000);
    const RECT below = RestoredWindowRect(2000, 800, size, SIZE{3200, 1080}, areas);
    EXPECT_EQ(below.left, (1920 - 341) / 2);
  }
}

}  // namespace
