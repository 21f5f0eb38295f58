/*
 * Computes positions, visibility, the signal picture and the window outline as pure functions of
 * their inputs, without touching a window. A control without a rectangle, or marked Unchanged, is
 * one the caller should leave as it is. Buttons on the control bar are measured from the left and
 * bottom edges, and those of the title bar from the right. The two layout functions cover the full
 * frame and the compact bar, while visibility and outline take the kind as input.
 */
#include "FrameLayout.h"

namespace {

// Right and bottom are exclusive, as GDI expects.
RECT At(int x, int y, SIZE size) { return RECT{x, y, x + size.cx, y + size.cy}; }
RECT At(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

ControlShow ShowOf(bool shown) { return shown ? ControlShow::Show : ControlShow::Hide; }

}  // namespace

FrameLayout LayoutFrameControlRects(const FrameLayoutInput& in) {
  FrameLayout out;
  FrameControlRects& r = out.rects;
  const FrameMetrics& m = in.metrics;
  const auto& s = in.sizes;
  const int W = in.width;
  const int H = in.height;
  const int c = H - 35;  // the row of the small buttons

  r[kSignalButton] = At(6, 7, 20, s[kSignalButton].cy);
  r[kLiveButton] = At(23, H - 37, s[kLiveButton]);
  r[kCaptionButton] = At(57, H - 37, s[kCaptionButton]);
  if (in.kind == kLayoutFile) {
    // A file shows play and stop side by side, so stop moves to 146 and the following buttons move
    // right.
    r[kPlayButton] = At(112, H - 41, s[kPlayButton]);
    r[kStopButton] = At(146, c, s[kStopButton]);
    r[kPreviousButton] = At(172, c, s[kPreviousButton]);
    r[kNextButton] = At(195, c, s[kNextButton]);
    r[kCompactChannelsButton] = At(244, c, s[kCompactChannelsButton]);
    r[kOptionsButton] = At(267, c, s[kOptionsButton]);
  } else {
    const bool video = in.kind == kLayoutVideo;
    r[kPlayButton] = At(112, H - 41, s[kPlayButton]);
    // Play and stop share one place here, because FrameControlVisibility shows one of the two for
    // these kinds.
    r[kStopButton] = At(112, H - 41, s[kStopButton]);
    r[kPreviousButton] = At(146, c, s[kPreviousButton]);
    r[kNextButton] = At(169, c, s[kNextButton]);
    r[kRecordButton] = At(195, c, s[kRecordButton]);
    // Video keeps x = 218 free for the capture button. Audio doesn't show that button, so the
    // time-shift button moves into its place and the next two follow 23 pixels further left.
    r[kTimeShiftButton] = At(video ? 241 : 218, c, s[kTimeShiftButton]);
    r[kCompactChannelsButton] = At(video ? 267 : 244, c, s[kCompactChannelsButton]);
    r[kOptionsButton] = At(video ? 290 : 267, c, s[kOptionsButton]);
  }
  r[kCaptureButton] = At(218, c, s[kCaptureButton]);

  // With the stated metrics this needs W >= 393, the same width from which the inner plate is
  // drawn.
  if (in.playShown && W - m.bottomLeft - m.bottomRight > 55) {
    const int x = m.bottomLeft + 6 + 5;
    // The text ends 20 pixels before the right edge with the stated metrics: at W = 800 it starts
    // at 339 and is 441 wide, so it ends at 780.
    r[kStationTitleText] = At(x, H - 31, W - 6 - m.bottomRight - x - 5, 12);
    out.stationTitleFits = true;
  }
  const int dock = in.docked ? kDockedChannelWidth : 0;
  const int noPictureX = m.left + 10;
  // Ends where the channel strip begins: docked at W = 1000, x = 13 and the width is 1000 - 241 -
  // 15 - 3 - 13 = 728, which reaches 741.
  r[kNoPictureText] = At(noPictureX, H - m.bottom - 20, W - dock - kChannelStripWidth - m.right - noPictureX, 20);

  // The title bar's buttons, right-aligned from the exit button.
  int x = W - s[kExitButton].cx - 2;
  r[kExitButton] = At(x, 5, s[kExitButton]);
  for (FrameControl button : {kMaximiseButton, kTrayButton, kFullScreenButton}) {
    // Each step moves left by the button's own width before placing it, so the order of the list
    // is the order on screen from right to left.
    x -= s[button].cx;
    r[button] = At(x, 5, s[button]);
  }
  r[kChannelListButton] =
      At(W - (in.docked ? 244 : 3) - kChannelStripWidth, (H - m.top - kChannelListButtonHeight) / 2, s[kChannelListButton]);
  // While connecting, the rectangle stays empty and the display keeps its place.
  if (!in.connecting) r[kTimeDisplay] = At(5, H - m.bottom, 96, 14);
  r[kVolumeSlider] = At(W - m.right - 40, H - m.bottom + 4, 38, 9);
  r[kMuteButton] = At(W - 8 - 44, H - m.bottom + 4, s[kMuteButton]);
  // The slider stops 5 pixels short of the mute button: at W = 800 it covers 102 to 743, and the
  // button starts at 748.
  r[kSeekSlider] = At(102, H - m.bottom + 2, W - 8 - 151, s[kSeekSlider].cy);
  return out;
}

FrameLayout LayoutCompactControlRects(const FrameLayoutInput& in) {
  FrameLayout out;
  FrameControlRects& r = out.rects;
  const auto& s = in.sizes;
  const int W = in.width;
  const int right = W - 302;  // the right piece's left edge
  // Bar height 32: a control of height h sits at (32 - h) / 2.
  auto middle = [&](FrameControl control, int x) { r[control] = At(x, (32 - s[control].cy) / 2, s[control]); };

  // Left piece: the signal level.
  r[kSignalButton] = At(12, 11, 20, s[kSignalButton].cy);
  // Middle: the station and title above the seek slider.
  const int textLeft = 41 + 4;
  // Comes to W - 351, so the text fits from W = 352 on. The slider below has the same width.
  const int textWidth = right - 4 - textLeft;
  r[kStationTitleText] = At(textLeft, 5, textWidth, 12);
  r[kSeekSlider] = At(textLeft, 21, textWidth, s[kSeekSlider].cy);
  out.stationTitleFits = textWidth > 0;
  // Right piece, left to right.
  middle(kLiveButton, right + 4);
  middle(kPlayButton, right + 31);
  middle(kStopButton, right + 31);
  middle(kPreviousButton, right + 59);
  middle(kNextButton, right + 84);
  middle(kRecordButton, right + 109);
  middle(kTimeShiftButton, right + 134);
  middle(kCompactChannelsButton, right + 159);
  middle(kOptionsButton, right + 184);
  middle(kMuteButton, right + 209);
  middle(kVolumeSlider, right + 219);
  middle(kTrayButton, right + 255);
  middle(kExitButton, right + 277);
  return out;
}

FrameShow FrameControlVisibility(const FrameShowInput& in) {
  // Value initialisation sets each entry to Unchanged, the first enumerator, so the branches name
  // just what they change.
  FrameShow out;
  auto& v = out.controls;
  const bool shown = in.show != 0;
  const ControlShow S = ShowOf(shown);
  for (FrameControl c : {kSignalButton, kLiveButton, kCaptionButton, kCompactChannelsButton}) v[c] = S;
  if (in.kind != kLayoutCompact) {
    if (in.kind == kLayoutFile) {
      v[kPlayButton] = S;
      v[kStopButton] = S;
    } else {
      if (!shown) {
        v[kPlayButton] = v[kStopButton] = ControlShow::Hide;
      } else {
        // Play stays if it was visible before, so the caller must read that state before it shows
        // or hides anything.
        const bool play = in.playWasVisible || in.liveTimeShifting;
        v[kPlayButton] = ShowOf(play);
        v[kStopButton] = ShowOf(!play);
      }
      v[kRecordButton] = S;
    }
  }
  for (FrameControl c : {kPreviousButton, kNextButton, kOptionsButton}) v[c] = S;
  if (shown) {
    // The time display needs more than 347 pixels of client width; at 347 it hides.
    v[kTimeDisplay] = ShowOf(in.kind != kLayoutCompact && in.width > 347);
    v[kNoPictureText] = ShowOf(in.screenMode <= 1 && in.livePlayer && !in.hasPicture && !in.liveTimeShifting);
    out.fullScreenEnabled = in.screenMode <= 1 && in.hasPicture;
    if (in.livePlayer) v[kTimeShiftButton] = ControlShow::Show;
    // The compact bar has no capture or channel-list button.
    if (in.kind != kLayoutAudio && in.kind != kLayoutCompact) v[kCaptureButton] = ControlShow::Show;
  } else {
    // The station text is hidden here but not shown again here; PlaceStationTitleLabel does that
    // once it knows the text fits.
    for (FrameControl c : {kTimeDisplay, kStationTitleText, kNoPictureText, kTimeShiftButton, kCaptureButton})
      v[c] = ControlShow::Hide;
  }
  for (FrameControl c : {kSeekSlider, kMuteButton, kVolumeSlider}) v[c] = S;
  // Hiding applies in any state, but showing needs screen mode 0 or 1 and a full frame. Otherwise
  // the button is left Unchanged.
  if (!shown || (in.screenMode <= 1 && in.kind != kLayoutCompact)) v[kChannelListButton] = S;
  if (in.kind != kLayoutCompact) v[kFullScreenButton] = v[kMaximiseButton] = S;
  v[kTrayButton] = v[kExitButton] = S;
  return out;
}

SignalImage SignalImageForLevel(long level) {
  // The first match wins: 128 gives level 1, 129 gives 2, 500 gives 3, 1000 gives 4, 5000 gives 5
  // and 10000 gives 6.
  if (level <= 128) return {327, 1};
  if (level < 500) return {326, 2};
  if (level < 1000) return {325, 3};
  if (level <= 4999) return {324, 4};
  if (level <= 9999) return {321, 5};
  return {320, 6};
}

std::vector<POINT> FrameRegionPolygon(int kind, int W, int H, const FrameMetrics& m) {
  if (kind == kLayoutCompact)
    return {{m.bottomLeft, 0}, {W - m.bottomRight, 0}, {W - m.bottomRight, H}, {m.bottomLeft, H}};
  const int T = m.top;
  const int B = m.bottom;
  // Runs clockwise and leaves out the four corners, which the shaped bitmaps fill. At 800 x 600
  // with the stated metrics, the top edge spans 5 to 795, the full width holds from y = 23 to 538,
  // and the bottom edge spans 328 to 791.
  return {{m.topLeft, 0},      {W - m.topRight, 0},   {W - m.topRight, T},    {W, T},
          {W, H - B},          {W - m.bottomRight, H - B}, {W - m.bottomRight, H}, {m.bottomLeft, H},
          {m.bottomLeft, H - B}, {0, H - B},           {0, T},                 {m.topLeft, T}};
}
