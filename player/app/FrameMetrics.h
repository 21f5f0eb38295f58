// The main window's skinned frame: layout kinds and the widths and heights of
// the frame's pieces, as its bitmaps give them.
#pragma once

// What the frame is laid out for; the compact kind is a single bar.
enum FrameLayoutKind { kLayoutCompact = 0, kLayoutAudio = 1, kLayoutFile = 2, kLayoutVideo = 3 };

struct FrameMetrics {
  int top;          // title bar height
  int bottom;       // control bar height
  int left;         // side border widths
  int right;
  int topLeft;      // title bar corners
  int topRight;
  int bottomLeft;   // control bar's outer pieces
  int bottomRight;
  int innerLeft;    // control bar's inner plate ends
  int innerRight;
};

inline constexpr FrameMetrics kFullFrameMetrics{23, 62, 3, 3, 5, 5, 328, 9, 6, 6};
inline constexpr FrameMetrics kCompactFrameMetrics{23, 32, 3, 3, 5, 5, 41, 302, 6, 6};

// The docked channel window's width, the channel-list strip's width and the
// channel-list button's height.
inline constexpr int kDockedChannelWidth = 241;
inline constexpr int kChannelStripWidth = 15;
inline constexpr int kChannelListButtonHeight = 66;
// The control bar's inner plate is drawn only when this much room is left.
inline constexpr int kInnerPlateMinimum = 56;
