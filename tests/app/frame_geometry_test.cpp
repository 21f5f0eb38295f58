// The main window frame's geometry: control places by layout kind, which
// controls show, the signal images, the region's outline, the resize zones,
// the picture's place for each screen mode, the zoom, the work-area edges
// and where a saved window comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EdgeZones.h"
#include "FrameLayout.h"
#include "VideoLayout.h"
#include "WindowFramePlacement.h"
#include "res/SkinArt.h"

namespace {

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

SIZE ArtFrame(unsigned id) {
  for (const SkinArt& art : kSkinArt)
    if (art.id == id && art.kind == SkinArtKind::BITMAP) return SIZE{art.width / art.frames, art.height};
  ADD_FAILURE() << "no art " << id;
  return SIZE{};
}

// The sizes the controls take from their pictures in a kind.
FrameControlSizes SizesFor(int kind) {
  FrameControlSizes s{};
  const bool compact = kind == kLayoutCompact;
  s[kSignalButton] = ArtFrame(320);
  s[kChannelListButton] = ArtFrame(332);
  s[kTrayButton] = ArtFrame(compact ? 394 : 180);
  s[kMaximiseButton] = ArtFrame(177);
  s[kExitButton] = ArtFrame(compact ? 395 : 176);
  s[kFullScreenButton] = ArtFrame(352);
  s[kLiveButton] = ArtFrame(compact ? 392 : 367);
  s[kCaptionButton] = ArtFrame(467);
  s[kRecordButton] = ArtFrame(compact ? 402 : 365);
  s[kCaptureButton] = ArtFrame(364);
  s[kTimeShiftButton] = ArtFrame(compact ? 404 : 363);
  s[kOptionsButton] = ArtFrame(compact ? 419 : 418);
  s[kPlayButton] = ArtFrame(compact ? 405 : 184);
  s[kStopButton] = ArtFrame(compact ? 406 : kind == kLayoutFile ? 371 : 183);
  s[kPreviousButton] = ArtFrame(compact ? 400 : 217);
  s[kNextButton] = ArtFrame(compact ? 401 : 218);
  s[kCompactChannelsButton] = ArtFrame(compact ? 456 : 457);
  s[kMuteButton] = ArtFrame(435);
  s[kSeekSlider] = SIZE{0, compact ? 4 : 9};
  s[kVolumeSlider] = compact ? SIZE{34, 7} : SIZE{38, 9};
  s[kTimeDisplay] = SIZE{96, 14};
  return s;
}

FrameLayoutInput LayoutInput(int kind, int width, int height, bool docked) {
  return FrameLayoutInput{kind,  width, height, docked, true, false,
                          kind == kLayoutCompact ? kCompactFrameMetrics : kFullFrameMetrics, SizesFor(kind)};
}

struct PlaceRow {
  int kind, width, height;
  bool docked;
  FrameControl control;
  RECT expected;
  int line;
};
#define ROW(kind, w, h, docked, control, l, t, r, b) PlaceRow{kind, w, h, docked, control, RECT{l, t, r, b}, __LINE__}

TEST(FrameLayout, EachControlOfTheFullKindsSitsWhereTheLayoutPutsIt) {
  const std::vector<PlaceRow> rows = {
      ROW(kLayoutVideo, 640, 480, false, kSignalButton, 6, 7, 26, 17),
      ROW(kLayoutVideo, 640, 480, false, kLiveButton, 23, 443, 51, 470),
      ROW(kLayoutVideo, 640, 480, false, kCaptionButton, 57, 443, 85, 470),
      ROW(kLayoutVideo, 640, 480, false, kPlayButton, 112, 439, 143, 470),
      ROW(kLayoutVideo, 640, 480, false, kStopButton, 112, 439, 143, 470),
      ROW(kLayoutVideo, 640, 480, false, kPreviousButton, 146, 445, 166, 465),
      ROW(kLayoutVideo, 640, 480, false, kNextButton, 169, 445, 189, 465),
      ROW(kLayoutVideo, 640, 480, false, kRecordButton, 195, 445, 215, 465),
      ROW(kLayoutVideo, 640, 480, false, kTimeShiftButton, 241, 445, 261, 465),
      ROW(kLayoutVideo, 640, 480, false, kCompactChannelsButton, 267, 445, 287, 465),
      ROW(kLayoutVideo, 640, 480, false, kOptionsButton, 290, 445, 310, 465),
      ROW(kLayoutVideo, 640, 480, false, kCaptureButton, 218, 445, 238, 465),
      ROW(kLayoutVideo, 640, 480, false, kStationTitleText, 339, 449, 620, 461),
      ROW(kLayoutVideo, 640, 480, false, kNoPictureText, 13, 398, 622, 418),
      ROW(kLayoutVideo, 640, 480, false, kExitButton, 606, 5, 638, 22),
      ROW(kLayoutVideo, 640, 480, false, kMaximiseButton, 580, 5, 606, 22),
      ROW(kLayoutVideo, 640, 480, false, kTrayButton, 554, 5, 580, 22),
      ROW(kLayoutVideo, 640, 480, false, kFullScreenButton, 520, 5, 554, 22),
      ROW(kLayoutVideo, 640, 480, false, kChannelListButton, 622, 195, 637, 261),
      ROW(kLayoutVideo, 640, 480, false, kTimeDisplay, 5, 418, 101, 432),
      ROW(kLayoutVideo, 640, 480, false, kVolumeSlider, 597, 422, 635, 431),
      ROW(kLayoutVideo, 640, 480, false, kMuteButton, 588, 422, 596, 431),
      ROW(kLayoutVideo, 640, 480, false, kSeekSlider, 102, 420, 583, 429),
      ROW(kLayoutFile, 400, 300, true, kSignalButton, 6, 7, 26, 17),
      ROW(kLayoutFile, 400, 300, true, kLiveButton, 23, 263, 51, 290),
      ROW(kLayoutFile, 400, 300, true, kCaptionButton, 57, 263, 85, 290),
      ROW(kLayoutFile, 400, 300, true, kPlayButton, 112, 259, 143, 290),
      ROW(kLayoutFile, 400, 300, true, kStopButton, 146, 265, 166, 285),
      ROW(kLayoutFile, 400, 300, true, kPreviousButton, 172, 265, 192, 285),
      ROW(kLayoutFile, 400, 300, true, kNextButton, 195, 265, 215, 285),
      ROW(kLayoutFile, 400, 300, true, kCompactChannelsButton, 244, 265, 264, 285),
      ROW(kLayoutFile, 400, 300, true, kOptionsButton, 267, 265, 287, 285),
      ROW(kLayoutFile, 400, 300, true, kCaptureButton, 218, 265, 238, 285),
      ROW(kLayoutFile, 400, 300, true, kStationTitleText, 339, 269, 380, 281),
      ROW(kLayoutFile, 400, 300, true, kNoPictureText, 13, 218, 141, 238),
      ROW(kLayoutFile, 400, 300, true, kExitButton, 366, 5, 398, 22),
      ROW(kLayoutFile, 400, 300, true, kMaximiseButton, 340, 5, 366, 22),
      ROW(kLayoutFile, 400, 300, true, kTrayButton, 314, 5, 340, 22),
      ROW(kLayoutFile, 400, 300, true, kFullScreenButton, 280, 5, 314, 22),
      ROW(kLayoutFile, 400, 300, true, kChannelListButton, 141, 105, 156, 171),
      ROW(kLayoutFile, 400, 300, true, kTimeDisplay, 5, 238, 101, 252),
      ROW(kLayoutFile, 400, 300, true, kVolumeSlider, 357, 242, 395, 251),
      ROW(kLayoutFile, 400, 300, true, kMuteButton, 348, 242, 356, 251),
      ROW(kLayoutFile, 400, 300, true, kSeekSlider, 102, 240, 343, 249),
      ROW(kLayoutAudio, 341, 325, false, kSignalButton, 6, 7, 26, 17),
      ROW(kLayoutAudio, 341, 325, false, kLiveButton, 23, 288, 51, 315),
      ROW(kLayoutAudio, 341, 325, false, kCaptionButton, 57, 288, 85, 315),
      ROW(kLayoutAudio, 341, 325, false, kPlayButton, 112, 284, 143, 315),
      ROW(kLayoutAudio, 341, 325, false, kStopButton, 112, 284, 143, 315),
      ROW(kLayoutAudio, 341, 325, false, kPreviousButton, 146, 290, 166, 310),
      ROW(kLayoutAudio, 341, 325, false, kNextButton, 169, 290, 189, 310),
      ROW(kLayoutAudio, 341, 325, false, kRecordButton, 195, 290, 215, 310),
      ROW(kLayoutAudio, 341, 325, false, kTimeShiftButton, 218, 290, 238, 310),
      ROW(kLayoutAudio, 341, 325, false, kCompactChannelsButton, 244, 290, 264, 310),
      ROW(kLayoutAudio, 341, 325, false, kOptionsButton, 267, 290, 287, 310),
      ROW(kLayoutAudio, 341, 325, false, kCaptureButton, 218, 290, 238, 310),
      ROW(kLayoutAudio, 341, 325, false, kNoPictureText, 13, 243, 323, 263),
      ROW(kLayoutAudio, 341, 325, false, kExitButton, 307, 5, 339, 22),
      ROW(kLayoutAudio, 341, 325, false, kMaximiseButton, 281, 5, 307, 22),
      ROW(kLayoutAudio, 341, 325, false, kTrayButton, 255, 5, 281, 22),
      ROW(kLayoutAudio, 341, 325, false, kFullScreenButton, 221, 5, 255, 22),
      ROW(kLayoutAudio, 341, 325, false, kChannelListButton, 323, 118, 338, 184),
      ROW(kLayoutAudio, 341, 325, false, kTimeDisplay, 5, 263, 101, 277),
      ROW(kLayoutAudio, 341, 325, false, kVolumeSlider, 298, 267, 336, 276),
      ROW(kLayoutAudio, 341, 325, false, kMuteButton, 289, 267, 297, 276),
      ROW(kLayoutAudio, 341, 325, false, kSeekSlider, 102, 265, 284, 274),
      ROW(kLayoutVideo, 1000, 700, true, kSignalButton, 6, 7, 26, 17),
      ROW(kLayoutVideo, 1000, 700, true, kLiveButton, 23, 663, 51, 690),
      ROW(kLayoutVideo, 1000, 700, true, kCaptionButton, 57, 663, 85, 690),
      ROW(kLayoutVideo, 1000, 700, true, kPlayButton, 112, 659, 143, 690),
      ROW(kLayoutVideo, 1000, 700, true, kStopButton, 112, 659, 143, 690),
      ROW(kLayoutVideo, 1000, 700, true, kPreviousButton, 146, 665, 166, 685),
      ROW(kLayoutVideo, 1000, 700, true, kNextButton, 169, 665, 189, 685),
      ROW(kLayoutVideo, 1000, 700, true, kRecordButton, 195, 665, 215, 685),
      ROW(kLayoutVideo, 1000, 700, true, kTimeShiftButton, 241, 665, 261, 685),
      ROW(kLayoutVideo, 1000, 700, true, kCompactChannelsButton, 267, 665, 287, 685),
      ROW(kLayoutVideo, 1000, 700, true, kOptionsButton, 290, 665, 310, 685),
      ROW(kLayoutVideo, 1000, 700, true, kCaptureButton, 218, 665, 238, 685),
      ROW(kLayoutVideo, 1000, 700, true, kStationTitleText, 339, 669, 980, 681),
      ROW(kLayoutVideo, 1000, 700, true, kNoPictureText, 13, 618, 741, 638),
      ROW(kLayoutVideo, 1000, 700, true, kExitButton, 966, 5, 998, 22),
      ROW(kLayoutVideo, 1000, 700, true, kMaximiseButton, 940, 5, 966, 22),
      ROW(kLayoutVideo, 1000, 700, true, kTrayButton, 914, 5, 940, 22),
      ROW(kLayoutVideo, 1000, 700, true, kFullScreenButton, 880, 5, 914, 22),
      ROW(kLayoutVideo, 1000, 700, true, kChannelListButton, 741, 305, 756, 371),
      ROW(kLayoutVideo, 1000, 700, true, kTimeDisplay, 5, 638, 101, 652),
      ROW(kLayoutVideo, 1000, 700, true, kVolumeSlider, 957, 642, 995, 651),
      ROW(kLayoutVideo, 1000, 700, true, kMuteButton, 948, 642, 956, 651),
      ROW(kLayoutVideo, 1000, 700, true, kSeekSlider, 102, 640, 943, 649),
  };
  for (const PlaceRow& row : rows) {
    const FrameLayout layout = LayoutFrameControlRects(LayoutInput(row.kind, row.width, row.height, row.docked));
    ASSERT_TRUE(layout.rects[row.control].has_value()) << "row at line " << row.line;
    EXPECT_EQ(Text(*layout.rects[row.control]), Text(row.expected)) << "row at line " << row.line;
  }
}

TEST(FrameLayout, TheFullKindsLeaveTheirAbsentControlsAndNarrowWindowsTheTitleText) {
  // The File kind has no record or time-shift button to place.
  FrameLayout file = LayoutFrameControlRects(LayoutInput(kLayoutFile, 640, 480, false));
  EXPECT_FALSE(file.rects[kRecordButton].has_value());
  EXPECT_FALSE(file.rects[kTimeShiftButton].has_value());
  // The title text needs more than 55 pixels beside the two bar pieces (328 + 9).
  EXPECT_FALSE(LayoutFrameControlRects(LayoutInput(kLayoutVideo, 392, 300, false)).stationTitleFits);
  EXPECT_TRUE(LayoutFrameControlRects(LayoutInput(kLayoutVideo, 393, 300, false)).stationTitleFits);
  FrameLayoutInput hidden = LayoutInput(kLayoutVideo, 640, 480, false);
  hidden.playShown = false;
  EXPECT_FALSE(LayoutFrameControlRects(hidden).stationTitleFits);
  // While connecting the time display keeps its place.
  FrameLayoutInput connecting = LayoutInput(kLayoutVideo, 640, 480, false);
  connecting.connecting = true;
  EXPECT_FALSE(LayoutFrameControlRects(connecting).rects[kTimeDisplay].has_value());
}

bool Inside(const RECT& r, const RECT& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

TEST(FrameLayout, TheCompactBarHoldsEveryControlSideBySide) {
  for (int width : {420, 640, 1280}) {
    SCOPED_TRACE(width);
    const FrameLayout layout = LayoutCompactControlRects(LayoutInput(kLayoutCompact, width, 32, false));
    const RECT leftPiece{0, 0, 41, 32};
    const RECT middle{41, 0, width - 302, 32};
    const RECT rightPiece{width - 302, 0, width, 32};
    std::vector<RECT> placed;
    for (FrameControl c : {kSignalButton, kLiveButton, kPlayButton, kPreviousButton, kNextButton, kRecordButton,
                           kTimeShiftButton, kCompactChannelsButton, kOptionsButton, kMuteButton, kVolumeSlider,
                           kTrayButton, kExitButton, kStationTitleText, kSeekSlider}) {
      ASSERT_TRUE(layout.rects[c].has_value()) << c;
      const RECT r = *layout.rects[c];
      const RECT& home = (c == kStationTitleText || c == kSeekSlider) ? middle
                         : c == kSignalButton                          ? leftPiece
                                                                       : rightPiece;
      EXPECT_TRUE(Inside(r, home)) << "control " << c << " leaves its piece: " << Text(r);
      for (const RECT& other : placed) {
        RECT overlap{};
        EXPECT_FALSE(IntersectRect(&overlap, &r, &other)) << "control " << c << " overlaps " << Text(other);
      }
      placed.push_back(r);
    }
    // Play and stop take turns in one place.
    EXPECT_EQ(Text(*layout.rects[kPlayButton]), Text(*layout.rects[kStopButton]));
    // The written-down places of the right piece's ends.
    EXPECT_EQ(Text(*layout.rects[kLiveButton]), Text(RECT{width - 298, 5, width - 273, 27}));
    EXPECT_EQ(Text(*layout.rects[kExitButton]), Text(RECT{width - 25, 7, width - 6, 24}));
  }
}

bool Shown(const FrameShow& show, FrameControl c) { return show.controls[c] == ControlShow::Show; }
bool Hidden(const FrameShow& show, FrameControl c) { return show.controls[c] == ControlShow::Hide; }

TEST(FrameVisibility, TheFileKindShowsPlayAndStopTheOthersExactlyOne) {
  const FrameShow file = FrameControlVisibility(FrameShowInput{kLayoutFile, SW_SHOW, 0, 640, false, false, false, true});
  EXPECT_TRUE(Shown(file, kPlayButton) && Shown(file, kStopButton));
  for (int kind : {kLayoutVideo, kLayoutAudio}) {
    for (bool playWasVisible : {false, true}) {
      for (bool timeShifting : {false, true}) {
        const FrameShow show =
            FrameControlVisibility(FrameShowInput{kind, SW_SHOW, 0, 640, playWasVisible, true, timeShifting, true});
        EXPECT_NE(Shown(show, kPlayButton), Shown(show, kStopButton));
        EXPECT_EQ(Shown(show, kPlayButton), playWasVisible || timeShifting);
        EXPECT_TRUE(Shown(show, kRecordButton));
      }
    }
  }
  const FrameShow hide = FrameControlVisibility(FrameShowInput{kLayoutVideo, SW_HIDE, 2, 640, true, true, false, true});
  EXPECT_TRUE(Hidden(hide, kPlayButton) && Hidden(hide, kStopButton));
  // The compact bar's play and stop buttons are left as they are.
  const FrameShow compact =
      FrameControlVisibility(FrameShowInput{kLayoutCompact, SW_SHOW, 0, 640, true, true, false, true});
  EXPECT_EQ(compact.controls[kPlayButton], ControlShow::Unchanged);
  EXPECT_EQ(compact.controls[kRecordButton], ControlShow::Unchanged);
}

TEST(FrameVisibility, StateDecidesTheTimeDisplayNoPictureTextAndFullScreenButton) {
  struct Row {
    FrameShowInput in;
    bool time, noPicture, fullScreen, timeShift, capture, channelList;
    int line;
  };
  const std::vector<Row> rows = {
      // kind, show, mode, width, play visible, live, time-shifting, picture
      {{kLayoutVideo, SW_SHOW, 0, 348, false, true, false, true}, true, false, true, true, true, true, __LINE__},
      {{kLayoutVideo, SW_SHOW, 0, 347, false, true, false, true}, false, false, true, true, true, true, __LINE__},
      {{kLayoutVideo, SW_SHOW, 0, 640, false, true, false, false}, true, true, false, true, true, true, __LINE__},
      {{kLayoutVideo, SW_SHOW, 1, 640, false, true, true, false}, true, false, false, true, true, true, __LINE__},
      {{kLayoutVideo, SW_SHOW, 2, 640, false, true, false, false}, true, false, false, true, true, false, __LINE__},
      {{kLayoutAudio, SW_SHOW, 0, 640, false, false, false, false}, true, false, false, false, false, true, __LINE__},
      {{kLayoutCompact, SW_SHOW, 0, 640, false, true, false, true}, false, false, true, true, false, false, __LINE__},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    const FrameShow show = FrameControlVisibility(row.in);
    EXPECT_EQ(Shown(show, kTimeDisplay), row.time);
    EXPECT_EQ(Shown(show, kNoPictureText), row.noPicture);
    ASSERT_TRUE(show.fullScreenEnabled.has_value());
    EXPECT_EQ(*show.fullScreenEnabled, row.fullScreen);
    EXPECT_EQ(Shown(show, kTimeShiftButton), row.timeShift);
    EXPECT_EQ(Shown(show, kCaptureButton), row.capture);
    EXPECT_EQ(Shown(show, kChannelListButton), row.channelList);
    EXPECT_EQ(Shown(show, kMaximiseButton), row.in.kind != kLayoutCompact);
  }
  // Hiding takes every control away and leaves the full-screen button's state.
  const FrameShow hide = FrameControlVisibility(FrameShowInput{kLayoutVideo, SW_HIDE, 2, 640, true, true, false, true});
  for (int c = 0; c < kFrameControlCount; ++c) EXPECT_TRUE(Hidden(hide, FrameControl(c))) << "control " << c;
  EXPECT_FALSE(hide.fullScreenEnabled.has_value());
}

TEST(SignalImage, LevelsChooseTheirPictures) {
  struct Row {
    long level;
    UINT bitmap;
    int number;
  };
  for (const Row& row : std::vector<Row>{{128, 327, 1},
                                        {129, 326, 2},
                                        {499, 326, 2},
                                        {500, 325, 3},
                                        {999, 325, 3},
                                        {1000, 324, 4},
                                        {4999, 324, 4},
                                        {5000, 321, 5},
                                        {9999, 321, 5},
                                        {10000, 320, 6}}) {
    const SignalImage image = SignalImageForLevel(row.level);
    EXPECT_EQ(image.bitmapId, row.bitmap) << row.level;
    EXPECT_EQ(image.level, row.number) << row.level;
  }
}

TEST(EdgeZones, ThePointerFindsItsZoneAndCursor) {
  const RECT w{100, 200, 500, 500};
  struct Row {
    int kind, x, y, zone;
    int line;
  };
  const std::vector<Row> rows = {
      {3, 110, 210, kZoneTopLeft, __LINE__},  // 10 inside the corner
      {3, 114, 214, kZoneTopLeft, __LINE__},
      {3, 490, 210, kZoneTopRight, __LINE__},
      {3, 115, 203, kZoneTop, __LINE__},  // 15 inside along the top
      {3, 103, 203, kZoneTopLeft, __LINE__},
      {3, 300, 207, kZoneTop, __LINE__},
      {3, 300, 208, kZoneNone, __LINE__},
      {3, 117, 483, kZoneBottomLeft, __LINE__},  // 17.5-pixel corners below
      {3, 118, 483, kZoneNone, __LINE__},
      {3, 483, 490, kZoneBottomRight, __LINE__},
      {3, 300, 493, kZoneBottom, __LINE__},
      {3, 300, 492, kZoneNone, __LINE__},
      {3, 104, 300, kZoneLeft, __LINE__},
      {3, 496, 300, kZoneRight, __LINE__},
      {3, 300, 300, kZoneNone, __LINE__},
      {0, 115, 203, kZoneNone, __LINE__},  // compact: only the sides are zones
      {0, 110, 210, kZoneNone, __LINE__},
      {0, 300, 495, kZoneNone, __LINE__},
      {0, 104, 300, kZoneLeft, __LINE__},
      {0, 496, 300, kZoneRight, __LINE__},
  };
  for (const Row& row : rows)
    EXPECT_EQ(EdgeZoneAt(POINT{row.x, row.y}, w, row.kind), row.zone) << "row at line " << row.line;
  EXPECT_EQ(EdgeZoneCursor(kZoneLeft), IDC_SIZEWE);
  EXPECT_EQ(EdgeZoneCursor(kZoneBottomRight), IDC_SIZENWSE);
  EXPECT_EQ(EdgeZoneCursor(kZoneTopRight), IDC_SIZENESW);
  EXPECT_EQ(EdgeZoneCursor(kZoneBottom), IDC_SIZENS);
  EXPECT_EQ(EdgeZoneCursor(kZoneNone), IDC_ARROW);
}

TEST(EdgeZones, DraggingMovesTheZonesEdgesButNeverTheTopAboveTheScreen) {
  const RECT start{100, 50, 500, 400};
  RECT moved{};
  int edge = 0;
  ASSERT_TRUE(DragEdgeZone(kZoneTopLeft, start, -10, -20, &moved, &edge));
  EXPECT_EQ(Text(moved), Text(RECT{90, 30, 500, 400}));
  EXPECT_EQ(edge, WMSZ_TOPLEFT);
  ASSERT_TRUE(DragEdgeZone(kZoneBottomRight, start, 7, 9, &moved, &edge));
  EXPECT_EQ(Text(moved), Text(RECT{100, 50, 507, 409}));
  EXPECT_EQ(edge, WMSZ_BOTTOMRIGHT);
  ASSERT_TRUE(DragEdgeZone(kZoneTop, start, 0, -50, &moved, &edge));
  EXPECT_EQ(moved.top, 0);
  EXPECT_FALSE(DragEdgeZone(kZoneTop, start, 0, -51, &moved, &edge));
}

VideoLayoutInput Layout(int mode, int w, int h, int pw, int ph, bool keep) {
  return VideoLayoutInput{mode, w, h, kFullFrameMetrics, false, false, 60, 1.0f, pw, ph, keep};
}

TEST(VideoLayout, ThePictureFitsTheRoomLeftByTheFrameOrTheScreen) {
  struct Row {
    VideoLayoutInput in;
    RECT expected;
    int line;
  };
  VideoLayoutInput docked = Layout(0, 582, 325, 320, 240, true);
  docked.channelListShown = true;
  VideoLayoutInput captions = Layout(0, 341, 385, 320, 240, true);
  captions.captionsOn = true;
  VideoLayoutInput captionsHalf = captions;
  captionsHalf.scale = 0.5f;
  const std::vector<Row> rows = {
      // A normal window for 320 x 240: 3 + 320 + 15 + 3 wide, 23 + 240 + 62 high.
      {Layout(0, 341, 325, 320, 240, true), {3, 23, 323, 263}, __LINE__},
      {Layout(0, 341, 325, 320, 240, false), {3, 23, 323, 263}, __LINE__},
      // A wide picture in the same room: bands above and below, or stretched.
      {Layout(0, 341, 325, 320, 180, true), {3, 53, 323, 233}, __LINE__},
      {Layout(0, 341, 325, 320, 180, false), {3, 23, 323, 263}, __LINE__},
      {Layout(1, 1920, 1080, 320, 240, true), {289, 23, 1615, 1018}, __LINE__},
      {docked, {3, 23, 323, 263}, __LINE__},
      // The caption strip under the picture (60 x scale).
      {captions, {3, 23, 323, 263}, __LINE__},
      {captionsHalf, {3, 38, 323, 278}, __LINE__},
      // Full screen fitted (mode 2) and filled (mode 3).
      {Layout(2, 1920, 1080, 320, 240, true), {240, 0, 1680, 1080}, __LINE__},
      {Layout(2, 1920, 1080, 320, 240, false), {0, 0, 1920, 1080}, __LINE__},
      {Layout(3, 1920, 1080, 320, 240, true), {0, 0, 1920, 1080}, __LINE__},
      // No picture size yet: nothing to fit and nothing divided by zero.
      {Layout(0, 341, 325, 0, 240, true), {0, 0, 0, 0}, __LINE__},
      {Layout(1, 1920, 1080, 320, 0, true), {0, 0, 0, 0}, __LINE__},
      {Layout(2, 1920, 1080, 0, 0, true), {0, 0, 0, 0}, __LINE__},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Text(ComputePictureRect(row.in)), Text(row.expected)) << "row at line " << row.line;
}

// With captions on, the picture and the caption strip under it (60 x scale)
// lie in the room the window leaves them, in each screen mode as the player
// sizes the window for a one-segment picture, on each screen's shape: the
// caption lines are drawn in that strip.
TEST(VideoLayout, TheCaptionStripLiesUnderThePictureInTheRoomOfEachModeOnEachScreen) {
  enum Mode { kNormal, kDoubleSize, kMaximised, kMaximisedOverAPanel, kFullScreen };
  constexpr int kPictureWidth = 320, kPictureHeight = 180, kStrip = 60, kPanelHeight = 40;
  struct Row {
    Mode mode;
    const char* name;
    int line;
  };
  const Row rows[] = {
      {kNormal, "normal", __LINE__},
      {kDoubleSize, "double size", __LINE__},
      {kMaximised, "maximised", __LINE__},
      {kMaximisedOverAPanel, "maximised over a panel", __LINE__},
      {kFullScreen, "full screen", __LINE__},
  };
  const SIZE screens[] = {{1280, 800}, {1024, 768}, {800, 600}, {1920, 1080}};
  const FrameMetrics& m = kFullFrameMetrics;
  const SIZE extra = SkinExtraSize(m, false);
  for (const Row& row : rows)
    for (const SIZE& screen : screens) {
      SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.name << " on " << screen.cx << "x"
                                      << screen.cy);
      VideoLayoutInput in{0, 0, 0, m, false, true, kStrip, 1.0f, kPictureWidth, kPictureHeight, true};
      if (row.mode == kNormal || row.mode == kDoubleSize) {
        in.scale = row.mode == kNormal ? 1.0f : 2.0f;
        const SIZE area = ZoomPictureArea(kPictureWidth, kPictureHeight, in.scale, in.scale, true, true, true);
        in.width = area.cx + extra.cx;
        in.height = area.cy + extra.cy;
      } else {
        in.screenMode = row.mode == kFullScreen ? 2 : 1;
        in.width = screen.cx;
        in.height = screen.cy - (row.mode == kMaximisedOverAPanel ? kPanelHeight : 0);
        in.scale = FitScale(in.height, m, kStrip, kPictureHeight, 1.0f);
      }
      ASSERT_LE(in.width, screen.cx);
      ASSERT_LE(in.height, screen.cy);
      const RECT room = in.screenMode == 2
                            ? RECT{0, 0, in.width, in.height}
                            : RECT{m.left, m.top, in.width - m.right - kChannelStripWidth, in.height - m.bottom};
      const RECT picture = ComputePictureRect(in);
      ASSERT_FALSE(IsRectEmpty(&picture));
      const RECT pictureAndStrip{picture.left, picture.top, picture.right,
                                 picture.bottom + static_cast<int>(kStrip * in.scale)};
      RECT inside{};
      IntersectRect(&inside, &pictureAndStrip, &room);
      EXPECT_EQ(Text(inside), Text(pictureAndStrip)) << "the room is " << Text(room);
    }
}

TEST(VideoLayout, TheBandsAroundThePictureCoverTheRestOfTheArea) {
  const RECT area{3, 23, 323, 263};
  for (const RECT& picture : {RECT{3, 53, 323, 233}, RECT{50, 23, 270, 263}, RECT{3, 23, 323, 263}, RECT{},
                              RECT{100, 100, 200, 150}}) {
    SCOPED_TRACE(Text(picture));
    const std::array<RECT, 4> bands = BandsAroundPicture(area, picture);
    int covered = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        const POINT p{x, y};
        int hits = PtInRect(&picture, p) ? 1 : 0;
        for (const RECT& band : bands) hits += PtInRect(&band, p) ? 1 : 0;
        covered += hits == 1;
      }
    }
    EXPECT_EQ(covered, (area.right - area.left) * (area.bottom - area.top));
  }
}

TEST(VideoLayout, ScalesFitTheHeightAndStayWithoutAPicture) {
  EXPECT_FLOAT_EQ(FitScale(1080, kFullFrameMetrics, 0, 240, 1.0f), (1080.0f - 85) / 240);
  EXPECT_FLOAT_EQ(FitScale(1080, kFullFrameMetrics, 60, 240, 1.0f), (1080.0f - 85) / 300);
  EXPECT_FLOAT_EQ(FitScale(1080, kFullFrameMetrics, 60, 0, 1.5f), 1.5f);
  EXPECT_FLOAT_EQ(FitScale(1080, kFullFrameMetrics, 0, 0, 2.0f), 2.0f);
}

TEST(VideoLayout, ZoomKeepsAtLeast320PixelsAndTheSkinAddsItsRoom) {
  struct Row {
    int pw, ph;
    float x, y;
    bool keep, natural, video;
    SIZE expected;
    int line;
  };
  const std::vector<Row> rows = {
      {160, 90, 1, 1, true, true, true, {320, 180}, __LINE__},  // the minimum width scales the height too
      {320, 240, 2, 2, true, true, true, {640, 480}, __LINE__},
      {320, 240, 0, 0, true, true, true, {320, 240}, __LINE__},  // 0 counts as 1
      {320, 240, 3, 2, true, true, true, {640, 480}, __LINE__},  // x follows y
      {320, 240, 3, 2, false, true, true, {960, 480}, __LINE__},
      {320, 240, 3, 2, true, false, true, {960, 480}, __LINE__},
      {0, 0, 1, 1, true, true, false, {320, 240}, __LINE__},  // no picture, no video
      {0, 0, 1, 1, true, true, true, {0, 0}, __LINE__},       // video before its size
  };
  for (const Row& row : rows) {
    const SIZE got = ZoomPictureArea(row.pw, row.ph, row.x, row.y, row.keep, row.natural, row.video);
    EXPECT_EQ(got.cx, row.expected.cx) << "row at line " << row.line;
    EXPECT_EQ(got.cy, row.expected.cy) << "row at line " << row.line;
  }
  const SIZE extra = SkinExtraSize(kFullFrameMetrics, false);
  EXPECT_EQ(extra.cx, 21);
  EXPECT_EQ(extra.cy, 85);
  EXPECT_EQ(SkinExtraSize(kFullFrameMetrics, true).cx, 262);
  // The zoomed window's picture rectangle is the zoomed area.
  const SIZE area = ZoomPictureArea(160, 90, 1, 1, true, true, true);
  EXPECT_EQ(Text(ComputePictureRect(Layout(0, area.cx + extra.cx, area.cy + extra.cy, 160, 90, true))),
            Text(RECT{3, 23, 323, 203}));
}

TEST(VideoLayout, EdgesTouchedKeepTheWindowGluedAsItGrows) {
  const RECT work{0, 0, 1920, 1080};
  EXPECT_EQ(TouchedWorkAreaEdges(RECT{0, 0, 341, 325}, work), 1 | 2);
  EXPECT_EQ(TouchedWorkAreaEdges(RECT{1579, 755, 1920, 1080}, work), 4 | 8);
  EXPECT_EQ(TouchedWorkAreaEdges(RECT{100, 100, 441, 425}, work), 0);
  EXPECT_EQ(TouchedWorkAreaEdges(RECT{0, 0, 1920, 1080}, work), 15);
  // Within 10 pixels of the work area the rectangle still counts, beyond not.
  EXPECT_EQ(TouchedWorkAreaEdges(RECT{1929, 0, 2270, 325}, work), 1);
  EXPECT_EQ(TouchedWorkAreaEdges(RECT{1930, 0, 2270, 325}, work), 0);
  // Growing at the right edge grows to the left; at the bottom upwards.
  const RECT right{1579, 100, 1920, 425};
  EXPECT_EQ(Text(ResizeKeepingEdges(right, SIZE{582, 325}, TouchedWorkAreaEdges(right, work))),
            Text(RECT{1338, 100, 1920, 425}));
  const RECT corner{1579, 755, 1920, 1080};
  EXPECT_EQ(Text(ResizeKeepingEdges(corner, SIZE{661, 565}, TouchedWorkAreaEdges(corner, work))),
            Text(RECT{1259, 515, 1920, 1080}));
  EXPECT_EQ(Text(ResizeKeepingEdges(RECT{100, 100, 441, 425}, SIZE{661, 565}, 0)), Text(RECT{100, 100, 761, 665}));
}

TEST(WindowFramePlacement, SavedPositionsComeBackOnAScreenOrCentred) {
  const SIZE size{341, 325};
  const std::vector<RECT> one{{0, 0, 1920, 1080}};
  const std::vector<RECT> two{{0, 0, 1920, 1080}, {1920, 0, 3200, 720}};
  struct Row {
    long long left, top;
    const std::vector<RECT>* areas;
    RECT expected;
    int line;
  };
  const RECT centred{789, 377, 1130, 702};
  const std::vector<Row> rows = {
      {100, 50, &one, {100, 50, 441, 375}, __LINE__},
      {-1, -1, &one, centred, __LINE__},                  // nothing saved
      {2000, 100, &one, {-1, 100, 340, 425}, __LINE__},   // beyond the screen: left unknown
      {2000, 1200, &one, centred, __LINE__},
      {-1500, 100, &one, centred, __LINE__},              // a monitor left of the primary is gone
      {2000, 100, &two, {2000, 100, 2341, 425}, __LINE__},
      {2000, 800, &two, centred, __LINE__},               // below the smaller second monitor
      {-2147483648LL, -2147483648LL, &one, centred, __LINE__},
      {2147483647LL, 2147483647LL, &one, centred, __LINE__},
  };
  for (const Row& row : rows) {
    RECT screen{};
    for (const RECT& area : *row.areas) UnionRect(&screen, &screen, &area);
    const RECT got =
        RestoredWindowRect(row.left, row.top, size, SIZE{screen.right - screen.left, screen.bottom - screen.top}, *row.areas);
    EXPECT_EQ(Text(got), Text(row.expected)) << "row at line " << row.line;
  }
}

TEST(WindowFramePlacement, ASavedFrameStaysGluedToTheEdgesItTouched) {
  const RECT work{0, 0, 1920, 1080};
  const SIZE size{341, 325};
  EXPECT_EQ(Text(GluedFrameRect(RECT{0, 0, 700, 500}, work, size)), Text(RECT{0, 0, 341, 325}));
  EXPECT_EQ(Text(GluedFrameRect(RECT{1200, 500, 1920, 1080}, work, size)), Text(RECT{1579, 755, 1920, 1080}));
  EXPECT_EQ(Text(GluedFrameRect(RECT{100, 100, 700, 500}, work, size)), Text(RECT{100, 100, 700, 500}));
}

}  // namespace
