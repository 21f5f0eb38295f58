// The progress bar: range, position and steps, and its picture.
#include "control_test.h"

namespace {

using Progress = ControlTest;

TEST_F(Progress, RangePositionAndSteps) {
  MakeParent(100, 100, 220, 40);
  HWND bar = MakeControl(PROGRESS_CLASSW, 0, 10, 10, 200, 20);
  EXPECT_EQ(SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 49)), MAKELONG(0, 100));  // the old range
  // PBM_SETPOS answers the previous position, not the new one, so the clamping of 60 shows only in
  // the PBM_GETPOS that follows.
  EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 60, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 49);  // kept in the range
  PBRANGE range{};
  // TRUE asks for the low limit as the answer, here 0, while the struct receives both limits.
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, (LPARAM)&range), 0);
  EXPECT_EQ(range.iHigh, 49);
  SendMessageW(bar, PBM_SETPOS, 40, 0);
  EXPECT_EQ(SendMessageW(bar, PBM_SETSTEP, 5, 0), 10);
  EXPECT_EQ(SendMessageW(bar, PBM_STEPIT, 0, 0), 40);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 45);
  // 45 + 5 is 50, one above the top of 49, so the position becomes 0 instead of stopping at 49 as
  // PBM_SETPOS did.
  SendMessageW(bar, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);  // past the end it starts again
  EXPECT_EQ(SendMessageW(bar, PBM_DELTAPOS, 7, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 7);
}

TEST_F(Progress, PictureInTheClassicLook) {
  MakeParent(100, 100, 220, 60);
  HWND blocks = MakeControl(PROGRESS_CLASSW, 0, 10, 10, 200, 18);
  // No range is set here, so the default 0 to 100 applies and 40 fills two fifths.
  SendMessageW(blocks, PBM_SETPOS, 40, 0);
  HWND smooth = MakeControl(PROGRESS_CLASSW, PBS_SMOOTH, 10, 34, 200, 18, 101);
  SendMessageW(smooth, PBM_SETPOS, 65, 0);
  ExpectPicture(parent, "progress");
}

}  // namespace
