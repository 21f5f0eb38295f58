// Where the frame's controls go and which of them show, by layout kind, as
// plain geometry: the main window applies the results to its child controls.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <vector>

#include "FrameMetrics.h"

enum FrameControl {
  kSignalButton,
  kChannelListButton,
  kTrayButton,
  kMaximiseButton,
  kExitButton,
  kFullScreenButton,
  kLiveButton,
  kCaptionButton,
  kRecordButton,
  kCaptureButton,
  kTimeShiftButton,
  kOptionsButton,
  kPlayButton,
  kStopButton,
  kPreviousButton,
  kNextButton,
  kCompactChannelsButton,
  kMuteButton,
  kSeekSlider,
  kVolumeSlider,
  kTimeDisplay,
  kStationTitleText,
  kNoPictureText,
  kFrameControlCount
};

// Each control's size: a button's one frame, a slider's or text's own size.
using FrameControlSizes = std::array<SIZE, kFrameControlCount>;
// A rectangle for each control the layout places; the others keep theirs.
using FrameControlRects = std::array<std::optional<RECT>, kFrameControlCount>;

struct FrameLayoutInput {
  int kind;              // FrameLayoutKind
  int width;             // client size
  int height;
  bool docked;           // the channel window is docked on the right
  bool playShown;        // the play button is visible
  bool connecting;       // the play state says "connecting": the time display stays
  FrameMetrics metrics;
  FrameControlSizes sizes;
};

struct FrameLayout {
  FrameControlRects rects;
  // The station-and-title text has room beside the shown play button.
  bool stationTitleFits = false;
};

// Kinds 1-3: the positions of the frame's controls for a client size.
FrameLayout LayoutFrameControlRects(const FrameLayoutInput& input);
// The compact kind: every control of the 32-pixel bar, between its 41-pixel
// left and 302-pixel right pieces.
FrameLayout LayoutCompactControlRects(const FrameLayoutInput& input);

enum class ControlShow { Unchanged, Show, Hide };

struct FrameShowInput {
  int kind;
  int show;              // SW_SHOW (5) or SW_HIDE (0)
  int screenMode;
  int width;             // client width
  bool playWasVisible;
  bool livePlayer;
  bool liveTimeShifting;
  bool hasPicture;       // the player shows a picture
};

struct FrameShow {
  std::array<ControlShow, kFrameControlCount> controls{};
  std::optional<bool> fullScreenEnabled;
};

// Which controls ShowFrameControls shows or hides for a state.
FrameShow FrameControlVisibility(const FrameShowInput& input);

// The signal button's bitmap and level number (1-6) for a signal level.
struct SignalImage {
  UINT bitmapId;
  int level;
};
SignalImage SignalImageForLevel(long level);

// The window region's polygon between the frame's shaped pieces: twelve
// points for kinds 1-3, the middle of the bar for the compact kind.
std::vector<POINT> FrameRegionPolygon(int kind, int width, int height, const FrameMetrics& metrics);
