// Fifty channel switches and stops of the real main window on the real
// engine, each while the previous channel's threads still deliver: run under
// ThreadSanitizer, it must end without a report, and pictures still come at
// the end.
#include <gtest/gtest.h>

#include "MainWindowCommands.h"
#include "live_main_window.h"

using namespace shell_test;
using namespace live_window;

namespace {

constexpr int kSwitches = 50;
constexpr int kStopEvery = 5;
constexpr DWORD kPictureMs = 20000;
// Long enough for the new graph's threads to deliver, short enough to switch under them.
constexpr DWORD kPlayMs = 150;

TEST_F(LiveMainWindow, FiftyChannelSwitchesAndStopsEndCleanly) {
  CMenuWnd* window = StartWindow();
  ASSERT_NE(window, nullptr);
  int stations[3];
  for (int i = 0; i < 3; ++i) {
    stations[i] = StationIndex(kSampleStationsKHz[i]);
    ASSERT_GE(stations[i], 0);
  }
  DrawnFrames frames;
  for (int i = 0; i < kSwitches; ++i) {
    SCOPED_TRACE(i);
    window->OnChannelCommand(ID_CHANNEL_FIRST + stations[i % 3]);
    ASSERT_NE(window->Player(), nullptr) << "the channel started";
    PumpUntil([] { return false; }, kPlayMs);
    if (i % kStopEvery == kStopEvery - 1) {
      SendMessageW(window->m_hWnd, WM_COMMAND, ID_STOP, 0);
      EXPECT_EQ(window->Player(), nullptr);
    }
  }
  window->OnChannelCommand(ID_CHANNEL_FIRST + stations[0]);
  const int before = frames.Count();
  EXPECT_TRUE(PumpUntil([&] { return frames.Count() >= before + 4; }, kPictureMs)) << "pictures after the switches";
}

}  // namespace
