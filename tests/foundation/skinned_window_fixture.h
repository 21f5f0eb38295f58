// What the skinned control tests share: a top-level parent of one colour
// that records what its controls tell it, a message pump on a sped-up
// clock, injected mouse input at a window's client point, and the parent's
// picture (saved as PNG when a test failed).
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "ChannelItem.h"
#include "ScrollStepOwner.h"

namespace foundation_test {

constexpr COLORREF kParentColour = RGB(20, 80, 140);

struct Heard {
  UINT message;
  UINT code;  // the scroll code, the command's notification, the WM_NOTIFY code or the key
  int value;  // the scroll position, the command's id, the splitter's delta
  bool operator==(const Heard&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Heard& h);

// The parent; it is also the grid a scroll bar scrolls.
class RecordingParent : public CScrollStepOwner {
 public:
  std::vector<Heard> heard;
  int clicksOnItself = 0;
  // The skinned lists' messages (the row as value): the last menu point, the reservations.
  POINT menuPoint{};
  std::vector<std::unique_ptr<CChannelItem>> reservations;

  void Make(int width, int height);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class SkinnedWindowTest : public ::testing::Test {
 protected:
  RecordingParent parent;

  void SetUp() override;
  void TearDown() override;

  // Runs the messages waiting, through the windows' PreTranslateMessage.
  static void Pump();
  static void PumpFor(unsigned ms);
  // Everything pending painted, then the parent's pixel at a client point.
  COLORREF Pixel(int x, int y);
  // The pixel as the picture holds it now, with nothing run: timers cannot
  // move anything between the pixels of one scan.
  COLORREF PixelAsIs(int x, int y);
  static POINT OnScreen(HWND window, int x, int y);
  static void MoveTo(HWND window, int x, int y);
  // Waits out the double-click time first: each press is one of its own.
  // Returns the clock's time just before the button went down.
  static uint64_t Press(HWND window, int x, int y);
  // The button goes up where the pointer is; only moves tell a drag.
  static void Release(HWND window, int x, int y);
  static void Tap(UINT key);
  std::vector<Heard> TakeHeard();
};

}  // namespace foundation_test
