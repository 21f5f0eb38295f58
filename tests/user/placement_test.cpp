// Window placement: the show state follows ShowWindow, the normal position
// follows the window, and SetWindowPlacement moves and shows.
#include <gtest/gtest.h>

#include "test_window.h"

namespace {

// Checks the placement reported after ShowWindow and MoveWindow, the effect of SetWindowPlacement
// on a window, and the failures of both placement calls. This helper does the reading for the
// tests that expect success: it sets the length before the call, as a wrong length is refused, and
// needs a live window.
WINDOWPLACEMENT PlacementOf(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  EXPECT_TRUE(GetWindowPlacement(window, &placement));
  return placement;
}

TEST(WindowPlacement, ShowCommandFollowsTheSizeState) {
  HWND window = MakeTestWindow();
  // The normal rectangle becomes 40, 30 to 360, 270, as 30 + 240 = 270.
  MoveWindow(window, 40, 30, 320, 240, FALSE);
  struct Step {
    int command;
    UINT showCmd;
  } steps[] = {
      {SW_HIDE, SW_SHOWNORMAL},  // hidden, neither minimized nor maximized
      {SW_SHOWNORMAL, SW_SHOWNORMAL},       {SW_MINIMIZE, SW_SHOWMINIMIZED}, {SW_RESTORE, SW_SHOWNORMAL},
      {SW_SHOWMINNOACTIVE, SW_SHOWMINIMIZED}, {SW_SHOWNORMAL, SW_SHOWNORMAL}, {SW_MAXIMIZE, SW_SHOWMAXIMIZED},
      {SW_SHOW, SW_SHOWMAXIMIZED},  // plain showing keeps the size state
      {SW_SHOWMINIMIZED, SW_SHOWMINIMIZED}, {SW_SHOWNA, SW_SHOWMINIMIZED},
      {SW_RESTORE, SW_SHOWMAXIMIZED},  // minimised from maximised
      {SW_RESTORE, SW_SHOWNORMAL},
  };
  // One window goes through all the steps, so their order matters. The first of the two final
  // SW_RESTORE commands returns the minimised window to its maximised state, and only the second
  // makes it normal.
  for (const Step& step : steps) {
    ShowWindow(window, step.command);
    const WINDOWPLACEMENT placement = PlacementOf(window);
    EXPECT_EQ(placement.showCmd, step.showCmd) << "after ShowWindow " << step.command;
    // The normal position must stay the same through minimising and maximising, not follow the
    // current state.
    EXPECT_EQ(placement.rcNormalPosition.left, 40);
    EXPECT_EQ(placement.rcNormalPosition.bottom, 270);
    EXPECT_EQ(placement.ptMinPosition.x, -1);
  }
  DestroyWindow(window);
}

TEST(WindowPlacement, ChildPositionIsInParentClientCoordinates) {
  HWND parent = MakeTestWindow();
  MoveWindow(parent, 500, 400, 300, 300, FALSE);
  HWND child = MakeTestWindow(parent, WS_CHILD | WS_VISIBLE);
  MoveWindow(child, 10, 20, 50, 60, FALSE);
  // In screen coordinates the left edge would be about 510; relative to the parent it is 10, and
  // the right edge is 10 + 50 = 60.
  const WINDOWPLACEMENT placement = PlacementOf(child);
  EXPECT_EQ(placement.rcNormalPosition.left, 10);
  EXPECT_EQ(placement.rcNormalPosition.top, 20);
  EXPECT_EQ(placement.rcNormalPosition.right, 60);
  EXPECT_EQ(placement.rcNormalPosition.bottom, 80);
  DestroyWindow(parent);
}

TEST(WindowPlacement, SetMovesThenShows) {
  HWND window = MakeTestWindow();
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  placement.showCmd = SW_SHOWMINIMIZED;
  placement.rcNormalPosition = RECT{100, 50, 740, 530};
  // Empties the log, so that the WM_SIZE count below covers only what SetWindowPlacement causes.
  TestLog().Take();
  ASSERT_TRUE(SetWindowPlacement(window, &placement));
  RECT rect{};
  // The window is already minimised here, yet its rectangle is expected to be the normal position
  // just set.
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(rect.right, 740);
  EXPECT_EQ(rect.bottom, 530);
  EXPECT_TRUE(IsIconic(window));
  EXPECT_TRUE(IsWindowVisible(window));
  // The new size, then the minimised state.
  const std::vector<SeenMessage> sizes = TestLog().Of(WM_SIZE);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].wParam, (WPARAM)SIZE_RESTORED);
  EXPECT_EQ(sizes[1].wParam, (WPARAM)SIZE_MINIMIZED);
  EXPECT_EQ(PlacementOf(window).showCmd, (UINT)SW_SHOWMINIMIZED);

  // Goes straight from minimised to maximised with the same structure; the window must not stay
  // iconic.
  placement.showCmd = SW_SHOWMAXIMIZED;
  ASSERT_TRUE(SetWindowPlacement(window, &placement));
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_FALSE(IsIconic(window));
  DestroyWindow(window);
}

TEST(WindowPlacement, Failures) {
  HWND window = MakeTestWindow();
  WINDOWPLACEMENT placement{};
  // One byte short, on a window that still exists, so the length alone causes these failures.
  placement.length = sizeof placement - 1;
  EXPECT_FALSE(GetWindowPlacement(window, &placement));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(SetWindowPlacement(window, &placement));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetWindowPlacement(window, nullptr));
  DestroyWindow(window);

  // With the length now right, the destroyed window is the only reason left to fail.
  placement.length = sizeof placement;
  EXPECT_FALSE(GetWindowPlacement(window, &placement));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(SetWindowPlacement(window, &placement));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
